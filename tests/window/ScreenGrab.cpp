/*
 * Grabs the whole X screen by running the import command through the message loop's program
 * runner, so the loop keeps running while it works, then saves the grab as a PNG in the artefact
 * folder and reloads it as ARGB. The remaining functions crop grabs and compare them by colour,
 * with a per-channel tolerance, to count changed pixels or average an area.
 */
#include "ScreenGrab.h"

#include "MessageLoop.h"

#include <gtest/gtest.h>

namespace screengrab
{
juce::File artefactFolder()
{
    const juce::File folder (OSTRILON_WINDOW_ARTEFACTS);
    // The folder is created on each call, so no setup step has to run first; an existing folder is
    // left as it is.
    folder.createDirectory();
    return folder;
}

juce::Image grabScreen (const juce::String& name)
{
    const auto file = artefactFolder().getChildFile (name);
    // The old file is deleted first, so a failed grab cannot reload a stale picture from an
    // earlier run and instead yields the null image that the check below reports.
    file.deleteFile();
    const int result = messageloop::runProgram ({ "import", "-window", "root", file.getFullPathName() });
    EXPECT_EQ (result, 0) << "import -window root " << file.getFullPathName();
    const auto image = juce::ImageFileFormat::loadFrom (file);
    EXPECT_TRUE (image.isValid()) << file.getFullPathName();
    return image.convertedToFormat (juce::Image::ARGB);
}

void save (const juce::Image& image, const juce::String& name)
{
    const auto file = artefactFolder().getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream stream (file);
    EXPECT_TRUE (stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream)) << file.getFullPathName();
}

juce::Image crop (const juce::Image& screen, juce::Rectangle<int> area)
{
    // createCopy gives the crop its own pixels rather than a view into the full grab.
    return screen.getClippedImage (area).createCopy();
}

bool coloursDiffer (juce::Colour a, juce::Colour b, int tolerance)
{
    // Alpha is ignored; with tolerance 8, red values of 100 and 109 differ (9 > 8), while 100 and
    // 108 do not.
    return std::abs ((int) a.getRed() - (int) b.getRed()) > tolerance
           || std::abs ((int) a.getGreen() - (int) b.getGreen()) > tolerance
           || std::abs ((int) a.getBlue() - (int) b.getBlue()) > tolerance;
}

int countDifferentPixels (const juce::Image& a, const juce::Image& b, int tolerance)
{
    // Images of different sizes count as wholly different, so any "fewer than" check on them
    // fails.
    if (a.getBounds() != b.getBounds())
        return a.getWidth() * a.getHeight();
    int count = 0;
    const juce::Image::BitmapData pixelsA (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pixelsB (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (coloursDiffer (pixelsA.getPixelColour (x, y), pixelsB.getPixelColour (x, y), tolerance))
                ++count;
    return count;
}

juce::Colour meanColour (const juce::Image& image, juce::Rectangle<int> area)
{
    // An area reaching past the image is clipped, and an area wholly outside it gives a default
    // colour.
    area = area.getIntersection (image.getBounds());
    if (area.isEmpty())
        return {};
    double r = 0, g = 0, b = 0;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = pixels.getPixelColour (x, y);
            r += p.getRed();
            g += p.getGreen();
            b += p.getBlue();
        }
    const double n = (double) area.getWidth() * area.getHeight();
    // Each channel's mean is truncated, not rounded.
    return juce::Colour ((juce::uint8) (r / n), (juce::uint8) (g / n), (juce::uint8) (b / n));
}
} // namespace screengrab
