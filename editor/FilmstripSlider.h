#pragma once
// A slider drawn from a filmstrip: one picture holding every knob position
// as equally sized frames stacked from the top. The frame shown follows the
// slider's value; everything else is juce::Slider's own behaviour.
//
// Threads: message thread only, like every component.

#include <juce_gui_basics/juce_gui_basics.h>

class FilmstripSlider : public juce::Slider
{
public:
    explicit FilmstripSlider (const juce::String& name = {});
    ~FilmstripSlider() override;

    // Takes a shared reference to the strip. A valid strip sets the frame
    // count and size (frame height = strip height / numFrames, truncated);
    // a null strip leaves nothing to draw. Repaints.
    void setFilmStrip (juce::Image strip, int numFrames);

    // Frame for the current value: (numFrames - 1) x the value's proportion
    // of the range, truncated toward zero.
    int getFrameIndex() const;
    int getNumFrames() const noexcept { return numFrames; }
    int getFrameWidth() const noexcept { return frameWidth; }
    int getFrameHeight() const noexcept { return frameHeight; }

    void paint (juce::Graphics& g) override;

    // The value popup and text box show the suffix alone (the editor keeps it
    // equal to the parameter's readout); the value is not shown.
    juce::String getTextFromValue (double value) override;

private:
    juce::Image filmStrip;
    int32_t numFrames = 0;
    bool isHorizontal = true; // only stacked frames are drawn; every setter clears it
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilmstripSlider)
};
