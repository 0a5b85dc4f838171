/*
 * Builds the splash picture's RGB byte table once. decodeSplash first fills every pixel with the
 * LCD ground colour, then overwrites it row by row from the embedded PNG, but only when that PNG
 * decodes to exactly the LCD's size. BMP_Tetris keeps the result in a function-local static.
 */
#include "BMP_Tetris.h"

#include "LcdSurface.h"

#include <OstrilonArtwork.h>

namespace
{
std::array<uint8_t, BMP_TetrisBytes> decodeSplash()
{
    std::array<uint8_t, BMP_TetrisBytes> table {};

    for (size_t i = 0; i < table.size(); i += 3)
    {
        table[i] = LcdBackground.getRed();
        table[i + 1] = LcdBackground.getGreen();
        table[i + 2] = LcdBackground.getBlue();
    }

    const auto picture = juce::ImageFileFormat::loadFrom (OstrilonArtwork::BMP_Tetris_png,
                                                          static_cast<size_t> (OstrilonArtwork::BMP_Tetris_pngSize));
    if (picture.getWidth() != LcdWidth || picture.getHeight() != LcdHeight)
        return table;

    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);
    // i advances three bytes per pixel, so after the last row it has reached LcdWidth × LcdHeight
    // × 3.
    size_t i = 0;

    for (int y = 0; y < LcdHeight; ++y)
    {
        for (int x = 0; x < LcdWidth; ++x)
        {
            const auto colour = pixels.getPixelColour (x, y);
            table[i++] = colour.getRed();
            table[i++] = colour.getGreen();
            table[i++] = colour.getBlue();
        }
    }

    return table;
}
} // namespace

const std::array<uint8_t, BMP_TetrisBytes>& BMP_Tetris()
{
    // The first call decodes the artwork; every later call returns the same table without decoding
    // again.
    static const auto table = decodeSplash();
    return table;
}
