/*
 * Holds the simulated LCD's globals and its two drawing calls. Each call does nothing while LCD is
 * null, and raises lcdChangeCount only once it is about to draw.
 */
#include "LcdSurface.h"

juce::Image* LCD = nullptr;
juce::Colour LCD_TextColor;
int LCD_TextFont = 0;
uint32_t lcdChangeCount = 0;

void fillLcdRect (int x, int y, int width, int height, juce::Colour colour)
{
    if (LCD == nullptr)
        return;

    // The rectangle is clipped to the picture: x -5 with width 10 fills columns 0 to 4. A
    // rectangle wholly outside returns without counting a change.
    const auto area = juce::Rectangle<int> (x, y, width, height).getIntersection (LCD->getBounds());
    if (area.isEmpty())
        return;

    ++lcdChangeCount;
    const juce::Image::BitmapData pixels (*LCD, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                          juce::Image::BitmapData::writeOnly);
    const juce::PixelARGB fill (colour.getPixelARGB());

    for (int row = 0; row < area.getHeight(); ++row)
    {
        auto* line = pixels.getLinePointer (row);
        for (int column = 0; column < area.getWidth(); ++column)
            reinterpret_cast<juce::PixelARGB*> (line + column * pixels.pixelStride)->set (fill);
    }
}

void printAt (const char* text, unsigned short x, unsigned short y)
{
    if (LCD == nullptr)
        return;

    ++lcdChangeCount;
    const juce::Font font (juce::Font::getDefaultMonospacedFontName(), static_cast<float> (LCD_TextFont),
                           juce::Font::plain);
    juce::Graphics g (*LCD);
    g.setColour (LCD_TextColor);
    g.setFont (font);
    // The baseline sits at y + font height - 2. With LCD_TextFont 16 and y 10, that is 24.
    g.drawSingleLineText (juce::String::fromUTF8 (text), x, static_cast<int> (y + font.getHeight() - 2.0f));
}
