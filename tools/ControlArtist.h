#pragma once
// Draws the strips of the push controls: the four program buttons, the
// routing push button and its three lamps, and the kick pad. All are RGB
// (opaque): each frame paints its own seat, as large as the control's place in
// PanelLayout. Single-threaded.

#include <juce_graphics/juce_graphics.h>

class ControlArtist
{
public:
    // 60 x 40: frame 0 up, frame 1 down, marked with label.
    static juce::Image drawProgramButtonStrip (const juce::String& label);

    // 37 x 200: frame 0 up, frame 1 down.
    static juce::Image drawRoutingButtonStrip();

    // 29 x 300: frame k has lamp k lit (top, middle, bottom).
    static juce::Image drawRoutingLampStrip();

    // 260 x 390: idle, under the mouse, pressed.
    static juce::Image drawKickPadStrip();

private:
    static void drawProgramButton (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& label, bool down);
    static void drawRoutingButton (juce::Graphics& g, juce::Rectangle<float> area, bool down);
    static void drawLamp (juce::Graphics& g, juce::Point<float> centre, bool lit);
    static void drawPad (juce::Graphics& g, juce::Rectangle<float> area, int state);
};
