// The embedded pictures: decoded through the framework's image cache as the
// editor does, then checked for size, channels and what their frames show.

#include "EditorKnobLayout.h"

#include <OstrilonArtwork.h>

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace
{
// The expected facts about one embedded picture. The role labels failures, and the data and size
// go to the decoder. The width and height are the decoded pixel size. The alpha flag selects both
// the PNG colour type and the JUCE image format that the first test demands.
struct Picture
{
    const char* role;
    const char* data;
    int size;
    int width, height;
    bool alpha;
};

const std::vector<Picture>& pictures()
{
    using namespace OstrilonArtwork;
    // Built once, on the first call. Later tests index it by position, so entry 1 is the small
    // knob strip and entry 2 the big one. Each knob strip stacks 97 frames: 6790 / 97 = 70 and
    // 9700 / 97 = 100 rows, which match their widths.
    static const std::vector<Picture> table = {
        { "BackgroundImage", BackgroundImage_png, BackgroundImage_pngSize, 800, 430, false },
        { "SmallKnobStrip", SmallKnobStrip_png, SmallKnobStrip_pngSize, 70, 6790, true },
        { "BigKnobStrip", BigKnobStrip_png, BigKnobStrip_pngSize, 100, 9700, true },
        { "RoutingLedStrip", RoutingLedStrip_png, RoutingLedStrip_pngSize, 29, 300, false },
        { "RoutingButtonStrip", RoutingButtonStrip_png, RoutingButtonStrip_pngSize, 37, 200, false },
        { "HitMePadStrip", HitMePadStrip_png, HitMePadStrip_pngSize, 260, 390, false },
        { "PrevButtonStrip", PrevButtonStrip_png, PrevButtonStrip_pngSize, 60, 40, false },
        { "NextButtonStrip", NextButtonStrip_png, NextButtonStrip_pngSize, 60, 40, false },
        { "WriteButtonStrip", WriteButtonStrip_png, WriteButtonStrip_pngSize, 60, 40, false },
        { "FileButtonStrip", FileButtonStrip_png, FileButtonStrip_pngSize, 60, 40, false },
        { "AboutScreenImage", AboutScreenImage_png, AboutScreenImage_pngSize, 800, 430, true },
        { "BMP_Tetris", BMP_Tetris_png, BMP_Tetris_pngSize, 320, 240, false },
    };
    return table;
}

juce::Image decode (const char* data, int size)
{
    // Returns an invalid image when the bytes do not decode, which each test checks with isValid
    // before reading pixels.
    return juce::ImageCache::getFromMemory (data, size);
}

float luminance (juce::Colour c)
{
    // A weighted sum of the channels on a 0..255 scale using the common luma weights, so white
    // gives 255 and black 0. The thresholds used below (70, 90, 100, 110, 150, 180) are on this
    // scale.
    return 0.299f * c.getFloatRed() * 255.0f + 0.587f * c.getFloatGreen() * 255.0f + 0.114f * c.getFloatBlue() * 255.0f;
}

// Share of pixels that differ noticeably between two equal-sized areas of a strip.
double differingShare (const juce::Image& strip, juce::Rectangle<int> a, juce::Rectangle<int> b)
{
    // Rectangle a sets the compared size, so b must be at least as large and both must lie inside
    // the image.
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = strip.getPixelAt (a.getX() + x, a.getY() + y);
            const auto q = strip.getPixelAt (b.getX() + x, b.getY() + y);
            const int d = std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen())
                        + std::abs (p.getBlue() - q.getBlue()) + std::abs (p.getAlpha() - q.getAlpha());
            // A pixel counts when its summed channel differences exceed 24. For example, 10 in
            // each of red, green and blue with equal alpha gives 30 and counts, while 6 in all
            // four channels gives 24 and does not.
            differing += d > 24 ? 1 : 0;
        }
    // Normalised by a's area, so the result lies in 0..1; an empty area would divide by zero.
    return static_cast<double> (differing) / static_cast<double> (a.getWidth() * a.getHeight());
}

juce::Rectangle<int> frameArea (const juce::Image& strip, int frameCount, int frame)
{
    // Integer division, so a height that is not a multiple of frameCount leaves its last rows
    // outside every frame. The strips here divide evenly, e.g. 390 / 3 = 130 rows for the pad.
    const int frameHeight = strip.getHeight() / frameCount;
    return { 0, frame * frameHeight, strip.getWidth(), frameHeight };
}

// Direction of a knob frame's pointer, degrees clockwise from twelve o'clock:
// the centroid of the near-white opaque pixels seen from the frame's centre.
bool pointerAngle (const juce::Image& strip, int frame, double& degrees)
{
    // The frame count is fixed at 97, so this suits only the knob strips.
    const auto area = frameArea (strip, 97, frame);
    const double cx = area.getX() + 0.5 * area.getWidth(), cy = area.getY() + 0.5 * area.getHeight();
    double sx = 0.0, sy = 0.0;
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = strip.getPixelAt (x, y);
            // Only nearly opaque, nearly white pixels count, and blue may be a little lower than
            // red and green.
            if (p.getAlpha() > 220 && p.getRed() > 215 && p.getGreen() > 215 && p.getBlue() > 200)
            {
                sx += x + 0.5 - cx;
                sy += y + 0.5 - cy;
                ++count;
            }
        }
    // Fewer than ten such pixels is treated as a frame with no visible pointer.
    if (count < 10)
        return false;
    // Screen y grows downward, so the y sum is negated. A pointer straight up has sx near 0 and sy
    // negative, giving atan2(0, positive) = 0 degrees; pointing right gives +90 and pointing left
    // -90.
    degrees = juce::radiansToDegrees (std::atan2 (sx, -sy));
    return true;
}

int knobSize (const KnobPlacement& knob)
{
    // Matches the strip widths: 100 for the big strip and 70 for every other strip.
    return knob.strip == EditorPictures::BigKnobStrip ? 100 : 70;
}

// The brightest pixel of the background straight above a knob's body: the
// top tick of its scale, in its section's colour.
juce::Colour topTickOfScale (const juce::Image& background, const KnobPlacement& knob)
{
    const int size = knobSize (knob);
    const int cx = knob.x + size / 2, cy = knob.y + size / 2;
    // A default Colour is transparent black with luminance 0, which is what comes back if no
    // scanned pixel is brighter.
    juce::Colour brightest;
    // Scans the single column through the knob's centre, from one row below the top of its square
    // down to 30 percent of its size above the centre. For a 70-pixel knob that is rows cy - 34 to
    // cy - 22; for a 100-pixel knob, cy - 49 to cy - 31.
    for (int y = cy - size / 2 + 1; y < cy - size * 3 / 10; ++y)
        if (luminance (background.getPixelAt (cx, y)) > luminance (brightest))
            brightest = background.getPixelAt (cx, y);
    return brightest;
}

bool similar (juce::Colour a, juce::Colour b, int tolerance)
{
    // Alpha is ignored, and the tolerance bounds the sum of the three colour differences, not each
    // one.
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
         + std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}
} // namespace

TEST (Artwork, EveryPictureDecodesWithItsSizeAndChannels)
{
    for (const auto& picture : pictures())
    {
        SCOPED_TRACE (picture.role);
        ASSERT_NE (picture.data, nullptr);
        // A PNG's 8-byte signature plus its IHDR chunk (length, type, 13 data bytes, CRC) take 33
        // bytes, so anything shorter cannot hold the byte at offset 25 read below.
        ASSERT_GT (picture.size, 33);
        const auto* bytes = reinterpret_cast<const unsigned char*> (picture.data);
        // The second byte of the PNG signature is 'P'.
        EXPECT_EQ (bytes[1], 'P');
        // The PNG header's colour type: 2 is RGB, 6 is RGB with alpha.
        EXPECT_EQ (bytes[25], picture.alpha ? 6 : 2);

        const auto image = decode (picture.data, picture.size);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), picture.width);
        EXPECT_EQ (image.getHeight(), picture.height);
        // The decoded format must follow the file's colour type, so an RGB picture must not come
        // back with an alpha channel.
        EXPECT_EQ (image.getFormat(), picture.alpha ? juce::Image::ARGB : juce::Image::RGB);
    }
}

TEST (Artwork, KnobPointersSweepFromSevenToFiveOClock)
{
    const Picture* strips[] = { &pictures()[1], &pictures()[2] };
    for (const auto* picture : strips)
    {
        SCOPED_TRACE (picture->role);
        const auto strip = decode (picture->data, picture->size);
        ASSERT_TRUE (strip.isValid());

        // Starts below any atan2 result, so frame 0 passes the increasing check whatever its
        // angle.
        double previous = -360.0;
        for (int frame = 0; frame < 97; ++frame)
        {
            double angle = 0.0;
            ASSERT_TRUE (pointerAngle (strip, frame, angle)) << "frame " << frame << " shows no pointer";
            // Angles must rise strictly frame by frame, so the pointer cannot cross the bottom,
            // where atan2 wraps from +180 to -180.
            EXPECT_GT (angle, previous) << "frame " << frame << " does not turn further than the one before";
            previous = angle;
            if (frame == 0)
            {
                EXPECT_NEAR (angle, -135.0, 10.0);
            }
            else if (frame == 48)
            {
                // Frame 48 is the middle of frames 0..96.
                EXPECT_NEAR (angle, 0.0, 5.0) << "the middle frame points up";
            }
            else if (frame == 96)
            {
                EXPECT_NEAR (angle, 135.0, 10.0);
            }
        }
        // Besides the angle checks, the first and last frames must differ in more than 2 percent
        // of their pixels.
        EXPECT_GT (differingShare (strip, frameArea (strip, 97, 0), frameArea (strip, 97, 96)), 0.02);

        // The panel shows round the knob: every frame's corners are transparent.
        for (int frame = 0; frame < 97; ++frame)
        {
            const auto area = frameArea (strip, 97, frame);
            // Checks the top-left and bottom-right pixels of each 70- or 100-row frame.
            EXPECT_EQ (strip.getPixelAt (area.getX(), area.getY()).getAlpha(), 0);
            EXPECT_EQ (strip.getPixelAt (area.getRight() - 1, area.getBottom() - 1).getAlpha(), 0);
        }
    }
}

TEST (Artwork, EachLampFrameLightsItsOwnRow)
{
    const auto strip = decode (OstrilonArtwork::RoutingLedStrip_png, OstrilonArtwork::RoutingLedStrip_pngSize);
    ASSERT_TRUE (strip.isValid());
    // Rows of the three lamps within a 100-row frame (300 / 3); column 14 is the middle of the
    // 29-pixel width.
    const int lampY[] = { 17, 50, 83 };
    for (int frame = 0; frame < 3; ++frame)
        for (int row = 0; row < 3; ++row)
        {
            // Frame f starts at row f * 100, so frame 1's second lamp is read at row 150.
            const float brightness = luminance (strip.getPixelAt (14, frame * 100 + lampY[row]));
            if (row == frame)
                EXPECT_GT (brightness, 180.0f) << "frame " << frame << ": its lamp is not lit";
            else
                EXPECT_LT (brightness, 90.0f) << "frame " << frame << ": lamp " << row << " is lit too";
        }
}

TEST (Artwork, EveryStateOfAButtonOrThePadLooksDifferent)
{
    struct Strip { const char* role; const char* data; int size; int frames; };
    const Strip strips[] = {
        { "RoutingButtonStrip", OstrilonArtwork::RoutingButtonStrip_png, OstrilonArtwork::RoutingButtonStrip_pngSize, 2 },
        { "PrevButtonStrip", OstrilonArtwork::PrevButtonStrip_png, OstrilonArtwork::PrevButtonStrip_pngSize, 2 },
        { "NextButtonStrip", OstrilonArtwork::NextButtonStrip_png, OstrilonArtwork::NextButtonStrip_pngSize, 2 },
        { "WriteButtonStrip", OstrilonArtwork::WriteButtonStrip_png, OstrilonArtwork::WriteButtonStrip_pngSize, 2 },
        { "FileButtonStrip", OstrilonArtwork::FileButtonStrip_png, OstrilonArtwork::FileButtonStrip_pngSize, 2 },
        { "HitMePadStrip", OstrilonArtwork::HitMePadStrip_png, OstrilonArtwork::HitMePadStrip_pngSize, 3 },
    };
    for (const auto& s : strips)
    {
        SCOPED_TRACE (s.role);
        const auto strip = decode (s.data, s.size);
        ASSERT_TRUE (strip.isValid());
        // Every pair of frames is compared, so the pad's three faces give pairs (0,1), (0,2) and
        // (1,2), and each button gives one pair.
        for (int a = 0; a < s.frames; ++a)
            for (int b = a + 1; b < s.frames; ++b)
                EXPECT_GT (differingShare (strip, frameArea (strip, s.frames, a), frameArea (strip, s.frames, b)), 0.05)
                    << "frames " << a << " and " << b;
    }

    // The four program buttons carry different marks.
    const auto prev = decode (OstrilonArtwork::PrevButtonStrip_png, OstrilonArtwork::PrevButtonStrip_pngSize);
    const auto next = decode (OstrilonArtwork::NextButtonStrip_png, OstrilonArtwork::NextButtonStrip_pngSize);
    const auto write = decode (OstrilonArtwork::WriteButtonStrip_png, OstrilonArtwork::WriteButtonStrip_pngSize);
    // The image starts cleared. Each 60 x 40 strip is drawn 20 rows below the previous one and
    // covers its lower half. Rows 0-19 then hold the prev strip's first frame, rows 20-39 next's
    // and rows 40-59 write's.
    juce::Image both (juce::Image::RGB, 60, 60, true);
    {
        // The Graphics lives in its own block so it is destroyed before the image is read.
        juce::Graphics g (both);
        g.drawImageAt (prev, 0, 0);
        g.drawImageAt (next, 0, 20);
        g.drawImageAt (write, 0, 40);
    }
    // Prev is compared against next and against write; next and write are not compared with each
    // other.
    EXPECT_GT (differingShare (both, { 0, 0, 60, 20 }, { 0, 20, 60, 20 }), 0.03);
    EXPECT_GT (differingShare (both, { 0, 0, 60, 20 }, { 0, 40, 60, 20 }), 0.03);
}

// At every knob the editor places (its own layout, so the picture cannot
// drift away from the controls drawn over it).
TEST (Artwork, BackgroundCarriesACaptionUnderEveryKnob)
{
    const auto background = decode (OstrilonArtwork::BackgroundImage_png, OstrilonArtwork::BackgroundImage_pngSize);
    ASSERT_TRUE (background.isValid());
    int knobsChecked = 0;
    for (const auto& knob : EditorKnobLayout)
    {
        // Lamp placements share the layout with the knobs but carry no caption, so they are
        // skipped and not counted.
        if (knob.strip == EditorPictures::RoutingLedStrip)
            continue;
        ++knobsChecked;
        SCOPED_TRACE (juce::String (knob.x) + "," + juce::String (knob.y));
        const int size = knobSize (knob);
        const int cx = knob.x + size / 2, cy = knob.y + size / 2;
        int lettering = 0;
        // The caption window is 13 rows starting 37 below the centre and 60 columns wide, 780
        // pixels in all. More than 20 of them must be brighter than 150.
        for (int y = cy + 37; y < cy + 50; ++y)
            for (int x = cx - 30; x < cx + 30; ++x)
                lettering += luminance (background.getPixelAt (x, y)) > 150.0f ? 1 : 0;
        EXPECT_GT (lettering, 20) << "no caption under the knob";

        // The top tick of the scale stands out from the panel just outside the knob's body.
        EXPECT_GT (luminance (topTickOfScale (background, knob)), 110.0f) << "no scale above the knob";
    }
    // Pins the number of knob placements, so adding or dropping a knob in the layout fails here
    // until this count changes.
    EXPECT_EQ (knobsChecked, 19);
}

// Under every meter the editor places: a caption centred on the meter (so it
// cannot be read as a neighbour's) in the colour of the scale of the knob
// that sets the level the meter shows.
TEST (Artwork, BackgroundCaptionsEveryMeterInItsLevelKnobsColour)
{
    const auto background = decode (OstrilonArtwork::BackgroundImage_png, OstrilonArtwork::BackgroundImage_pngSize);
    ASSERT_TRUE (background.isValid());
    for (const auto& meter : EditorMeterLayout)
    {
        SCOPED_TRACE (juce::String (meter.x) + "," + juce::String (meter.y));
        // The caption colour comes from the knob whose parameter index equals the meter's level
        // parameter; if no such knob exists, the test stops.
        const auto* knob = std::find_if (std::begin (EditorKnobLayout), std::end (EditorKnobLayout),
                                         [&] (const auto& k) { return k.paramIndex == meter.levelParamIndex; });
        ASSERT_NE (knob, std::end (EditorKnobLayout));
        const auto colour = topTickOfScale (background, *knob);

        // Between the meter's seat and the lower edge of its frame.
        const int centre = meter.x + meter.width / 2, top = meter.y + meter.height + 2;
        int lettering = 0;
        double sumX = 0.0;
        for (int y = top; y < top + 10; ++y)
            for (int x = centre - 30; x < centre + 30; ++x)
                if (similar (background.getPixelAt (x, y), colour, 40))
                {
                    ++lettering;
                    // Pixel centres are summed so the mean compares directly with the meter's
                    // exact centre. A meter at x 36 and 18 wide must have its caption's mean
                    // within 3 of 45.
                    sumX += x + 0.5;
                }
        ASSERT_GT (lettering, 15) << "no caption in the colour of " << knob->x << "," << knob->y << " under the meter";
        EXPECT_NEAR (sumX / lettering, meter.x + 0.5 * meter.width, 3.0) << "the caption is not centred on the meter";
    }
}

TEST (Artwork, AboutScreenKeepsTheVersionBandCalmAndMarksTheCorner)
{
    const auto about = decode (OstrilonArtwork::AboutScreenImage_png, OstrilonArtwork::AboutScreenImage_pngSize);
    ASSERT_TRUE (about.isValid());

    // White version text must read over the band: dark and nearly opaque there.
    for (int y = 380; y < 404; y += 3)
        for (int x = 45; x < 755; x += 5)
        {
            // Samples every third row and fifth column across the band; ASSERT stops at the first
            // failing pixel instead of reporting hundreds.
            const auto p = about.getPixelAt (x, y);
            ASSERT_LT (luminance (p), 70.0f) << x << "," << y;
            ASSERT_GT (p.getAlpha(), 200) << x << "," << y;
        }

    // The block icon stands in the corner that opens the game.
    int icon = 0;
    // The bottom-right 19 x 19 square holds 361 pixels, of which more than 40 must be brighter
    // than 100.
    for (int y = 411; y < 430; ++y)
        for (int x = 781; x < 800; ++x)
            icon += luminance (about.getPixelAt (x, y)) > 100.0f ? 1 : 0;
    EXPECT_GT (icon, 40);
}

TEST (Artwork, SplashStandsOnTheLcdGround)
{
    const auto splash = decode (OstrilonArtwork::BMP_Tetris_png, OstrilonArtwork::BMP_Tetris_pngSize);
    ASSERT_TRUE (splash.isValid());
    // Compared exactly, so a pixel off by one in any channel does not count as ground.
    const juce::Colour ground (0xFF084438);
    int groundPixels = 0;
    for (int y = 0; y < splash.getHeight(); ++y)
        for (int x = 0; x < splash.getWidth(); ++x)
            groundPixels += splash.getPixelAt (x, y) == ground ? 1 : 0;
    EXPECT_EQ (splash.getPixelAt (0, 0), ground);
    // The 320 x 240 splash has 76800 pixels; ground must cover more than 38400 and fewer than
    // 72960 (19/20).
    EXPECT_GT (groundPixels, splash.getWidth() * splash.getHeight() / 2);
    EXPECT_LT (groundPixels, splash.getWidth() * splash.getHeight() * 19 / 20) << "the splash shows next to nothing";
}
