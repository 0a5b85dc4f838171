#pragma once
// Draws the about screen (800 x 430 ARGB): product and maker names over a
// veil that dims the panel, the version line's band left calm, and the small
// block icon over the corner that opens the game. Single-threaded.

#include <juce_graphics/juce_graphics.h>

class AboutArtist
{
public:
    static juce::Image drawAboutScreen();

private:
    static void drawSpring (juce::Graphics& g, juce::Rectangle<float> area);
    static void drawBlockIcon (juce::Graphics& g, juce::Rectangle<float> corner);
};
