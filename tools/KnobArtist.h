#pragma once
// Draws the knob strips (97 frames, transparent round the knob so the
// panel's scale shows through) and knows the knob's geometry, which the
// background's scales follow. Single-threaded.

#include <juce_graphics/juce_graphics.h>

class KnobArtist
{
public:
    // Pointer angle of a frame, radians clockwise from twelve o'clock:
    // frame 0 at -135 degrees (about 7 o'clock), the last at +135 (about 5 o'clock).
    static float angleForFrame (int frame, int frameCount) noexcept;

    static float bodyRadius (int size) noexcept { return 0.31f * static_cast<float> (size); }
    static float scaleInnerRadius (int size) noexcept { return 0.395f * static_cast<float> (size); }
    static float scaleOuterRadius (int size) noexcept { return 0.46f * static_cast<float> (size); }

    // A size x (size * frameCount) ARGB strip, frame k at y = k * size.
    static juce::Image drawStrip (int size, int frameCount);

    // One knob centred in area, pointer at angle.
    static void drawKnob (juce::Graphics& g, juce::Rectangle<float> area, float angle);
};
