// The segmented level meter: colours, the level scale and which segments
// light, read from the pixels it paints.

#include "vuMeter.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace widget_test;

namespace
{
// Compared by exact equality with getSegmentColour, so these must match the meter's own colours
// bit for bit.
const juce::Colour green { 0xFF48A448 };
const juce::Colour yellow { 0xFFFFFF48 };
const juce::Colour red { 0xFFFF0000 };
// Background the editor gives its meters; unlit segments and the outlines between segments show
// this colour.
const juce::Colour editorBackground { 0xFF202020 };

// A meter as the editor sets one up: 18 x 96, dark grey, 10 + 4 + 2 segments.
struct EditorMeter
{
    // The default height of 96 gives 16 segments of exactly 6 rows each, so no rows are left over
    // at the top.
    EditorMeter (int height = 96)
    {
        meter.backgroundColour = editorBackground;
        meter.setSpecs (10, 4, 2);
        meter.setSize (18, height);
    }

    vuMeter meter;
};

// Expected colour of a partly lit segment: interpolatedWith goes from under at opacity 0 to over
// at opacity 1, so at 2/3 the colour is two thirds of the way from the background to the segment's
// own colour.
juce::Colour blend (juce::Colour over, float opacity, juce::Colour under)
{
    return under.interpolatedWith (over, opacity);
}

// The colour inside segment i (counted from the bottom) of a meter whose
// segments are segmentHeight pixels high.
juce::Colour segmentInside (const juce::Image& image, int segment, int segmentHeight)
{
    // Segments stack upward from the bottom row, so segment i starts (i + 1) segment heights above
    // the bottom. For a 96-row meter with 6-row segments, segment 0 starts at row 90 and is
    // sampled at column 9, row 93, clear of its outline.
    const int top = image.getHeight() - (segment + 1) * segmentHeight;
    return image.getPixelAt (image.getWidth() / 2, top + segmentHeight / 2);
}
} // namespace

TEST (LevelMeter, NewMeterIsBlackWithTenSegmentsAndNothingLit)
{
    vuMeter meter;
    ASSERT_EQ (meter.getNumSegments(), 10);
    // Ten segments by default: 0 to 6 are green, 7 and 8 yellow, 9 red.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (meter.getSegmentColour (i), green) << i;
    EXPECT_EQ (meter.getSegmentColour (7), yellow);
    EXPECT_EQ (meter.getSegmentColour (8), yellow);
    EXPECT_EQ (meter.getSegmentColour (9), red);
    EXPECT_EQ (meter.backgroundColour, juce::Colour (0xFF000000));
    EXPECT_EQ (meter.getLevel(), 0.0f);

    // 100 rows over 10 segments gives exactly 10 rows each, the height passed to segmentInside
    // below.
    meter.setSize (18, 100);
    const auto image = snapshot (meter);
    EXPECT_EQ (image.getPixelAt (0, 50), juce::Colour (0xFF484848)); // frame: black brightened
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (segmentInside (image, i, 10), juce::Colour (0xFF000000)) << i;
}

TEST (LevelMeter, SetSpecsReplacesTheColours)
{
    vuMeter meter;
    // The arguments count green, yellow and red segments in that order. 10 + 4 + 2 gives 16
    // segments: green on 0..9, yellow on 10..13, red on 14 and 15.
    meter.setSpecs (10, 4, 2);
    ASSERT_EQ (meter.getNumSegments(), 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (meter.getSegmentColour (i), i < 10 ? green : i < 14 ? yellow : red) << i;

    // A second call rebuilds the colours rather than adding to them: 1 + 2 + 3 gives 6 segments.
    meter.setSpecs (1, 2, 3);
    ASSERT_EQ (meter.getNumSegments(), 6);
    EXPECT_EQ (meter.getSegmentColour (0), green);
    EXPECT_EQ (meter.getSegmentColour (2), yellow);
    EXPECT_EQ (meter.getSegmentColour (3), red);
    EXPECT_EQ (meter.getSegmentColour (5), red);
}

TEST (LevelMeter, AmplitudeBecomesALevelOnTheDecibelScale)
{
    struct Case
    {
        float amplitude;
        float level;
    };
    // The expected values follow a 60 dB scale: level = (20 log10(amplitude) + 60) / 60, clamped
    // to 0..1. So 0.01 (-40 dB) gives 1/3, and 0.5 (-6.02 dB) gives 53.98 / 60 = 0.89966. Anything
    // at or below 0.001, any negative amplitude and NaN give 0, while infinity gives 1.
    const Case cases[] = {
        { 0.0f, 0.0f },         { 0.0005f, 0.0f },      { 0.001f, 0.0f },
        { 0.01f, 1.0f / 3.0f }, { 0.1f, 2.0f / 3.0f },  { 0.5f, 0.89966f },
        { 1.0f, 1.0f },         { 1.5f, 1.0f },         { -0.3f, 0.0f },
        { std::numeric_limits<float>::quiet_NaN(), 0.0f },
        { std::numeric_limits<float>::infinity(), 1.0f },
    };

    for (const auto& c : cases)
    {
        // A fresh meter for each case, so no earlier level carries over.
        vuMeter meter;
        meter.setLevel (c.amplitude);
        EXPECT_NEAR (meter.getLevel(), c.level, 1.0e-4f) << "amplitude " << c.amplitude;
    }
}

TEST (LevelMeter, LightsWholeSegmentsFromTheBottomAndTheNextOnePartly)
{
    struct Case
    {
        float amplitude;
        int fullSegments;
        float partOfNext; // opacity of segment fullSegments
    };
    // The level times 16 segments splits into whole lit segments plus the opacity of the next one.
    // 0.1 gives 2/3 × 16 = 10.667, so 10 full and 0.667; 0.5 gives 0.89966 × 16 = 14.395, so 14
    // full and about 0.395.
    const Case cases[] = {
        { 0.0f, 0, 0.0f },
        { -0.3f, 0, 0.0f },
        { 0.0009f, 0, 0.0f },
        { 0.1f, 10, 2.0f / 3.0f },    // -20 dB: all green, the first yellow at 2/3
        { 0.5f, 14, 0.3946f },        // about -6 dB: green and yellow, the first red at ~0.40
        { 1.0f, 16, 0.0f },
        { 1.5f, 16, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("amplitude " + juce::String (c.amplitude));
        EditorMeter m;
        m.meter.setLevel (c.amplitude);
        const auto image = snapshot (m.meter);

        for (int i = 0; i < 16; ++i)
        {
            const auto colour = m.meter.getSegmentColour (i);
            // Below the boundary a segment shows its full colour, at the boundary the blend, and
            // above it only the background.
            const auto expected = i < c.fullSegments ? colour
                                : i == c.fullSegments ? blend (colour, c.partOfNext, editorBackground)
                                                      : editorBackground;
            // isNear allows a difference of up to 2, as the blended expectation and the painted
            // pixel need not agree exactly.
            EXPECT_TRUE (isNear (segmentInside (image, i, 6), expected, 2))
                << "segment " << i << ": " << segmentInside (image, i, 6).toDisplayString (true)
                << " expected " << expected.toDisplayString (true);
        }
    }
}

TEST (LevelMeter, SegmentsAreSixPixelsWithDarkOutlinesInsideABrightenedFrame)
{
    EditorMeter m;
    m.meter.setLevel (1.0f);
    const auto image = snapshot (m.meter);
    // Column 9 is the middle of the 18-pixel width, away from the frame on the left and right.
    const int x = 9;

    // Segment 0 covers rows 90..95, segment 1 rows 84..89: each outlined in the
    // background colour, lit inside.
    EXPECT_EQ (image.getPixelAt (x, 95), juce::Colour (0xFF5F5F5F)); // frame row
    // Each segment's top and bottom rows carry the outline; row 95, the bottom row of segment 0,
    // is taken by the frame instead.
    EXPECT_EQ (image.getPixelAt (x, 90), editorBackground);
    for (int y = 91; y <= 94; ++y)
        EXPECT_EQ (image.getPixelAt (x, y), green) << y;
    EXPECT_EQ (image.getPixelAt (x, 89), editorBackground);
    EXPECT_EQ (image.getPixelAt (x, 84), editorBackground);
    EXPECT_EQ (image.getPixelAt (x, 86), green);

    // The frame on all four sides, the top segment (15) reaching row 0.
    EXPECT_EQ (image.getPixelAt (0, 40), juce::Colour (0xFF5F5F5F));
    EXPECT_EQ (image.getPixelAt (17, 40), juce::Colour (0xFF5F5F5F));
    EXPECT_EQ (image.getPixelAt (x, 0), juce::Colour (0xFF5F5F5F));
    // Row 3 lies inside segment 15 (rows 0..5), which is red.
    EXPECT_EQ (image.getPixelAt (x, 3), red);
}

TEST (LevelMeter, RowsLeftOverAtTheTopAreNeverLit)
{
    // 100 rows, 16 segments: 6-pixel segments fill rows 4..99; rows 1..3 stay dark.
    EditorMeter m (100);
    m.meter.setLevel (1.0f);
    const auto image = snapshot (m.meter);
    // Full level lights every segment, yet these rows still show the background.
    for (int y = 1; y <= 3; ++y)
        EXPECT_EQ (image.getPixelAt (9, y), editorBackground) << y;
    // Row 6 is inside segment 15, which covers rows 4..9 and lights red at full level.
    EXPECT_EQ (image.getPixelAt (9, 6), red);
}

TEST (LevelMeter, AFallingLevelDarkensTheSegmentsAgain)
{
    EditorMeter m;
    m.meter.setLevel (1.0f);
    // The painted image follows the latest setLevel at once: a drop from full to zero leaves
    // nothing lit, with no hold or fall-off.
    m.meter.setLevel (0.0f);
    const auto image = snapshot (m.meter);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (segmentInside (image, i, 6), editorBackground) << i;
}
