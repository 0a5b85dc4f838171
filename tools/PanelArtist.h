#pragma once
// Draws the editor's background: the ground, the product and maker marks,
// the program display's recess, the section frames with their titles, a
// scale and caption for every knob, seats and captions for the meters and
// the routing diagram beside the lamps. Single-threaded.

#include "PanelLayout.h"

#include <juce_graphics/juce_graphics.h>

class PanelArtist
{
public:
    // 800 x 430 RGB.
    static juce::Image drawBackground();

    // Accent colour of a section (scales, titles).
    static juce::Colour accentFor (PanelLayout::Section section);

private:
    static void drawHeader (juce::Graphics& g);
    static void drawSection (juce::Graphics& g, juce::Rectangle<int> frame, const juce::String& title, juce::Colour accent);
    static void drawKnobScale (juce::Graphics& g, const PanelLayout::KnobSpot& spot);
    static void drawMeterSeats (juce::Graphics& g);
    static void drawRoutingDiagram (juce::Graphics& g);
};
