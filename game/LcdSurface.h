#pragma once

// The simulated 320×240 LCD that the hidden game draws on: the picture, its
// colours, the text settings and the text renderer.
//
// Message thread only. LCD_Simulator creates and deletes the picture; the game
// (CTetris) draws into it; the view reads it when it paints. While no view
// exists LCD is null and every drawing call here does nothing.

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

constexpr int LcdWidth = 320;
constexpr int LcdHeight = 240;

const juce::Colour LcdBackground { 0xFF084438 }; // the LCD's ground
const juce::Colour LcdWhite { 0xFFF8FCF8 };      // walls, floor, texts, bevel highlight
const juce::Colour BevelShade { 0xFF888888 };    // bevel shadow

// Colours of the LCD as 16-bit RGB565 values (in the low bits of an int32).
constexpr int32_t toRgb565 (uint32_t rgb)
{
    return static_cast<int32_t> (((rgb >> 8) & 0xF800u) | ((rgb >> 5) & 0x07E0u) | ((rgb >> 3) & 0x001Fu));
}

inline juce::Colour fromRgb565 (int32_t value)
{
    const auto v = static_cast<uint32_t> (value);
    return juce::Colour (0xFF000000u | ((v << 8) & 0xF80000u) | ((v << 5) & 0x00FC00u) | ((v & 0x1Fu) << 3));
}

extern juce::Image* LCD;           // the picture, ARGB; null while no view exists
extern juce::Colour LCD_TextColor; // colour of the next printAt
extern int LCD_TextFont;           // font height in pixels of the next printAt

// Counts the drawing calls that reached the picture, so a reader can tell
// whether it changed since it last looked.
extern uint32_t lcdChangeCount;

// Fills a rectangle of the picture; the parts outside it are clipped.
void fillLcdRect (int x, int y, int width, int height, juce::Colour colour);

// One line of text in LCD_TextColor, in the default monospaced font of height
// LCD_TextFont, starting at x with its baseline at y + height - 2.
void printAt (const char* text, unsigned short x, unsigned short y);
