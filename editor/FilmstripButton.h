#pragma once
// A push button drawn from a two-frame filmstrip: frame 0 up, frame 1 held
// down. The frame is drawn at its own size at the top-left corner. Clicks,
// repeat and listeners are juce::Button's own.
//
// Threads: message thread only, like every component.

#include <juce_gui_basics/juce_gui_basics.h>

class FilmstripButton : public juce::Button
{
public:
    FilmstripButton();
    ~FilmstripButton() override;

    // Takes a shared reference to a strip of two stacked frames (frame
    // height = strip height / 2, truncated). A null strip draws nothing.
    // Repaints.
    void setFilmStrip (juce::Image strip);

    int getNumFrames() const noexcept { return numFrames; }
    int getFrameWidth() const noexcept { return frameWidth; }
    int getFrameHeight() const noexcept { return frameHeight; }

protected:
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    juce::Image filmStrip;
    int32_t numFrames = 0;
    bool isHorizontal = true; // only stacked frames are drawn; the setter clears it
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilmstripButton)
};
