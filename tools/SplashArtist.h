#pragma once
// Draws the splash picture of the hidden game (320 x 240 RGB) on the LCD's
// ground, with the game's own bevelled cells. Single-threaded.

#include <juce_graphics/juce_graphics.h>

class SplashArtist
{
public:
    static juce::Image drawSplash();

private:
    // One 12 x 12 cell with the game's bevel (light top and left, grey bottom and right).
    static void drawCell (juce::Graphics& g, int x, int y, juce::Colour colour);
};
