#pragma once
// Helpers for the widget tests: pictures built in memory, snapshots, mouse
// events handed straight to a component.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace widget_test
{
// A recognisable opaque colour for frame k of a test strip.
inline juce::Colour frameColour (int frame)
{
    return juce::Colour (static_cast<juce::uint8> (frame), 200, static_cast<juce::uint8> (255 - frame));
}

// A strip of numFrames stacked frames, each width x frameHeight, frame k
// filled with frameColour (k); extraRows rows of magenta below the last frame.
inline juce::Image makeStrip (int width, int frameHeight, int numFrames, int extraRows = 0)
{
    juce::Image strip (juce::Image::ARGB, width, frameHeight * numFrames + extraRows, true);
    juce::Graphics g (strip);
    for (int k = 0; k < numFrames; ++k)
    {
        g.setColour (frameColour (k));
        g.fillRect (0, k * frameHeight, width, frameHeight);
    }
    g.setColour (juce::Colours::magenta);
    g.fillRect (0, frameHeight * numFrames, width, extraRows);
    return strip;
}

// What the component paints (children included) on a transparent picture.
inline juce::Image snapshot (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

inline bool isTransparent (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;
    return true;
}

// Colours equal channel by channel within a tolerance.
inline bool isNear (juce::Colour actual, juce::Colour expected, int tolerance = 0)
{
    const auto near = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };
    return near (actual.getAlpha(), expected.getAlpha()) && near (actual.getRed(), expected.getRed())
        && near (actual.getGreen(), expected.getGreen()) && near (actual.getBlue(), expected.getBlue());
}

inline juce::MouseEvent mouseEvent (juce::Component& component, bool buttonDown)
{
    const auto position = component.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position,
                             buttonDown ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now, 1, false);
}

// The pointer's steps, handed to the component as its peer would.
inline void mouseEnter (juce::Component& c) { c.mouseEnter (mouseEvent (c, false)); }
inline void mouseExit (juce::Component& c) { c.mouseExit (mouseEvent (c, false)); }
inline void mouseDown (juce::Component& c) { c.mouseDown (mouseEvent (c, true)); }
inline void mouseUp (juce::Component& c) { c.mouseUp (mouseEvent (c, false)); }

inline void click (juce::Component& c)
{
    mouseEnter (c);
    mouseDown (c);
    mouseUp (c);
}
} // namespace widget_test
