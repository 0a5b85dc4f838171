/*
 * Paints the splash on the LCD ground in layers: a fixed arrangement of coloured grid cells, then
 * the title, two accent bars and the key hints over it. Cells sit on a 12-pixel grid and are drawn
 * by drawCell, whose own cell size must agree with the cell constant used here.
 */
#include "SplashArtist.h"

#include "ArtworkStyle.h"

juce::Image SplashArtist::drawSplash()
{
    constexpr int width = 320, height = 240, cell = 12;
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (ArtworkStyle::lcdGround);

    // The game's piece colours, as the LCD shows them.
    const juce::Colour cyan (0xFF00F0F0), blue (0xFF0000F0), orange (0xFFF0A000), yellow (0xFFF0F000),
        green (0xFF00F000), purple (0xFFA000F0), red (0xFFF00000);

    // A settled stack along the floor, with one piece still falling.
    struct Placed { int cx, cy; juce::Colour colour; };
    // Cells are (column, row) on a 26 x 20 grid; column 18 of the floor row is left empty, and the
    // row-2 cells are the falling piece.
    const Placed stack[] = {
        { 0, 19, orange }, { 1, 19, orange }, { 2, 19, orange }, { 2, 18, orange },
        { 3, 19, cyan }, { 4, 19, cyan }, { 5, 19, cyan }, { 6, 19, cyan },
        { 7, 19, purple }, { 8, 19, purple }, { 9, 19, purple }, { 8, 18, purple },
        { 10, 19, yellow }, { 11, 19, yellow }, { 10, 18, yellow }, { 11, 18, yellow },
        { 12, 19, green }, { 13, 19, green }, { 13, 18, green }, { 14, 18, green },
        { 15, 19, red }, { 16, 19, red }, { 16, 18, red }, { 17, 18, red },
        { 19, 19, blue }, { 20, 19, blue }, { 21, 19, blue }, { 19, 18, blue },
        { 22, 19, cyan }, { 23, 19, cyan }, { 24, 19, cyan }, { 25, 19, cyan },
        { 0, 18, green }, { 0, 17, green }, { 1, 18, green }, { 1, 17, yellow },
        { 24, 18, orange }, { 25, 18, orange }, { 25, 17, orange }, { 25, 16, orange },
        { 22, 2, purple }, { 23, 2, purple }, { 24, 2, purple }, { 23, 3, purple },
    };
    // The 4-pixel offset centres the 312-pixel-wide grid on the 320-pixel image; row 19 maps to y
    // 228, so its cells end on the bottom edge.
    for (const auto& p : stack)
        drawCell (g, p.cx * cell + 4, p.cy * cell, p.colour);

    // Title.
    ArtworkStyle::drawLettering (g, "OSTRILON", { 0.0f, 36.0f, 320.0f, 16.0f }, 14.0f, true,
                                 ArtworkStyle::lcdWhite, juce::Justification::centred, 0.4f);
    ArtworkStyle::drawLettering (g, "BLOCKS", { 0.0f, 54.0f, 320.0f, 50.0f }, 50.0f, true,
                                 ArtworkStyle::lcdWhite, juce::Justification::centred, 0.14f);
    // The two bars, 110 to 158 and 162 to 210, meet round x 160 with a 4-pixel gap, centred under
    // the title.
    g.setColour (ArtworkStyle::springAccent);
    g.fillRect (110, 108, 48, 3);
    g.setColour (ArtworkStyle::digitalAccent);
    g.fillRect (162, 108, 48, 3);

    ArtworkStyle::drawLettering (g, "PRESS SPACE TO START", { 0.0f, 130.0f, 320.0f, 16.0f }, 13.0f, true,
                                 ArtworkStyle::lcdWhite, juce::Justification::centred, 0.12f);
    const juce::Colour hint = ArtworkStyle::lcdWhite.withAlpha (0.7f);
    // The key symbols are written as UTF-8 bytes and wrapped in CharPointer_UTF8 so they are read
    // as UTF-8.
    ArtworkStyle::drawLettering (g, juce::CharPointer_UTF8 ("\xe2\x86\x90 \xe2\x86\x92 MOVE    \xe2\x86\x91 ROTATE    \xe2\x86\x93 DROP"),
                                 { 0.0f, 156.0f, 320.0f, 14.0f }, 11.0f, false, hint, juce::Justification::centred, 0.06f);
    return image;
}

void SplashArtist::drawCell (juce::Graphics& g, int x, int y, juce::Colour colour)
{
    constexpr int cell = 12;
    g.setColour (colour);
    g.fillRect (x, y, cell, cell);
    // The bevel edges are drawn after the fill, and the shade goes last, so it wins at the
    // top-right and bottom-left corner pixels.
    g.setColour (ArtworkStyle::lcdWhite);
    g.fillRect (x, y, cell, 1);
    g.fillRect (x, y, 1, cell);
    g.setColour (ArtworkStyle::lcdBevelShade);
    g.fillRect (x, y + cell - 1, cell, 1);
    g.fillRect (x + cell - 1, y, 1, cell);
}
