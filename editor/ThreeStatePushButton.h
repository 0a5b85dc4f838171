#pragma once
// A pad drawn from a three-frame filmstrip: frame 0 idle, 1 under the mouse,
// 2 pressed. Its click (onClick and listeners) fires when the mouse button
// goes down, not when it is released.
//
// Threads: message thread only, like every component.

#include <juce_gui_basics/juce_gui_basics.h>

class ThreeStatePushButton : public juce::Button
{
public:
    ThreeStatePushButton();
    ~ThreeStatePushButton() override;

    // Takes a shared reference to a strip of three stacked frames (frame
    // height = strip height / 3, truncated). A null strip draws nothing and
    // keeps the frame size. Repaints.
    void setFilmStrip (juce::Image strip);

    int getFrameWidth() const noexcept { return frameWidth; }
    int getFrameHeight() const noexcept { return frameHeight; }

protected:
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    juce::Image filmStrip;
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThreeStatePushButton)
};
