#pragma once
// Screen grabs under X: what the X server shows, every window included (the
// hosted editor draws in an X window of its own, so its pixels are read from
// the screen, not from the component).
//
// Threads: the message thread; the loop keeps running while grabbing.

#include <juce_graphics/juce_graphics.h>

namespace screengrab
{
// Folder the grabs are written to: the build tree's artefact folder.
juce::File artefactFolder();

// Grabs the whole screen into artefactFolder()/name (a .png) and returns it
// (a null image when the grab failed).
juce::Image grabScreen (const juce::String& name);

// Writes an image into artefactFolder()/name (a .png).
void save (const juce::Image& image, const juce::String& name);

// The part of a grab inside area (screen pixels).
juce::Image crop (const juce::Image& screen, juce::Rectangle<int> area);

// Whether two colours differ by more than tolerance in any of red, green and blue.
bool coloursDiffer (juce::Colour a, juce::Colour b, int tolerance);

// Pixels of two equally sized images that differ by more than tolerance in
// any channel.
int countDifferentPixels (const juce::Image& a, const juce::Image& b, int tolerance = 8);

// Mean colour of an area of an image.
juce::Colour meanColour (const juce::Image& image, juce::Rectangle<int> area);
} // namespace screengrab
