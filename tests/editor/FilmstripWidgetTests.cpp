// Filmstrip widgets: which frame each state shows, where it is drawn, and
// widgets without a usable strip.

#include "FilmstripButton.h"
#include "FilmstripSlider.h"
#include "ThreeStatePushButton.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

using namespace widget_test;

namespace
{
// Frames are kept tiny (4 x 2 pixels) so each snapshot is cheap, and tests that draw at exactly
// one frame's size compare pixels one to one without any scaling.
constexpr int frameWidth = 4;
constexpr int frameHeight = 2;

// A knob as the editor sets it up: range 0..1, no text box, one frame in size.
void setUpKnob (FilmstripSlider& slider, int numFrames)
{
    // With no text box the slider's whole bounds are the frame area. Sizing it to a single frame
    // means pixel (0, 0) of a snapshot is always inside the drawn frame. The range of 0..1 makes
    // the value equal to its proportion of the range.
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setRange (0.0, 1.0);
    slider.setFilmStrip (makeStrip (frameWidth, frameHeight, numFrames), numFrames);
    slider.setSize (frameWidth, frameHeight);
}

// The frame a snapshot shows, read from the colour of its top-left pixel.
int shownFrame (juce::Component& widget)
{
    // The result is compared directly with frame numbers in the tests below, so each frame of a
    // strip from makeStrip is expected to be told apart by its top-left pixel's red channel.
    const auto image = snapshot (widget);
    const auto pixel = image.getPixelAt (0, 0);
    // A pixel that is not fully opaque means nothing was drawn there. Returning -1 keeps an empty
    // widget from ever matching a frame number.
    if (pixel.getAlpha() != 255)
        return -1;
    return pixel.getRed();
}

// A juce::ImageCache lookup on bytes that no format can decode yields a null image. The tests use
// this to get a null picture by a route other than a default-constructed Image. The sizeof
// includes the closing NUL.
juce::Image undecodablePicture()
{
    const char garbage[] = "this is not a picture";
    return juce::ImageCache::getFromMemory (garbage, sizeof (garbage));
}
} // namespace

// The expected frame is the value's proportion of the range times (numFrames - 1), truncated. For
// example, 97 frames at 0.0105 gives 0.0105 * 96 = 1.008, so frame 1, while 0.01 gives 0.96, so
// frame 0. With 3 frames, 0.999 * 2 = 1.998 gives frame 1. A single-frame strip always shows frame
// 0.
TEST (FilmstripSlider, ShowsTheFrameOfItsValue)
{
    struct Case
    {
        int numFrames;
        double value;
        int frame;
    };
    const Case cases[] = {
        { 97, 0.0, 0 },   { 97, 0.5, 48 },  { 97, 0.999, 95 }, // 95.904 truncated
        { 97, 1.0, 96 },  { 97, 0.01, 0 },  { 97, 0.0105, 1 },
        { 3, 0.0, 0 },    { 3, 0.5, 1 },    { 3, 0.999, 1 },   { 3, 1.0, 2 },
        { 1, 0.7, 0 },
    };

    for (const auto& c : cases)
    {
        // Tags each failure with its case, so a mismatch inside the loop can be told apart from
        // the others.
        SCOPED_TRACE (juce::String (c.numFrames) + " frames, value " + juce::String (c.value));
        FilmstripSlider slider;
        setUpKnob (slider, c.numFrames);
        slider.setValue (c.value, juce::dontSendNotification);
        // Checking both getFrameIndex and the drawn pixel catches a strip that computes the right
        // index but draws a different frame.
        EXPECT_EQ (slider.getFrameIndex(), c.frame);
        EXPECT_EQ (shownFrame (slider), c.frame);
    }
}

// With the range 0..2 and a step of 1, position 1 is half of the range and shows frame 1. The
// index therefore comes from the proportion of the range; a raw value of 2 would point past the
// last frame.
TEST (FilmstripSlider, FrameFollowsTheRangeNotJustZeroToOne)
{
    FilmstripSlider slider;
    setUpKnob (slider, 3);
    slider.setRange (0.0, 2.0, 1.0); // the routing lamps' integer positions
    for (int position = 0; position <= 2; ++position)
    {
        slider.setValue (position, juce::dontSendNotification);
        EXPECT_EQ (shownFrame (slider), position);
    }
}

// Truncation gives 100 / 3 = 33 rows per frame, so three frames cover rows 0..98 and the extra row
// is never part of any frame. At value 1.0, frame 2 must fill the whole 6 x 33 snapshot. ASSERT_EQ
// stops at the first wrong pixel instead of reporting thousands.
TEST (FilmstripSlider, FrameHeightTruncatesAndRowsBelowTheLastFrameNeverShow)
{
    // 100 rows, 3 frames: frames of 33 rows; row 99 is magenta.
    FilmstripSlider slider;
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setRange (0.0, 1.0);
    slider.setFilmStrip (makeStrip (6, 33, 3, 1), 3);
    EXPECT_EQ (slider.getNumFrames(), 3);
    EXPECT_EQ (slider.getFrameWidth(), 6);
    EXPECT_EQ (slider.getFrameHeight(), 33);

    slider.setSize (6, 33);
    slider.setValue (1.0, juce::dontSendNotification);
    const auto image = snapshot (slider);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ASSERT_EQ (image.getPixelAt (x, y), frameColour (2)) << x << ", " << y;
}

TEST (FilmstripSlider, WithTheTextBoxBelowTheFrameIsScaledIntoTheAreaAboveIt)
{
    // 100 x 120 component, text box 20 high: the frame goes into 80 x 100 at the top-left.
    FilmstripSlider slider;
    slider.setRange (0.0, 1.0);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, true, 60, 20);
    slider.setFilmStrip (makeStrip (100, 100, 3), 3);
    slider.setBounds (0, 0, 100, 120);
    slider.setValue (0.5, juce::dontSendNotification);

    // The isNear tolerance of 2 allows for the filtering that scaling adds. The transparent pixel
    // at x = 82 next to the opaque one at x = 77 marks the right edge of the scaled frame.
    const auto image = snapshot (slider);
    EXPECT_TRUE (isNear (image.getPixelAt (2, 2), frameColour (1), 2));
    EXPECT_TRUE (isNear (image.getPixelAt (77, 50), frameColour (1), 2));
    EXPECT_TRUE (isNear (image.getPixelAt (40, 97), frameColour (1), 2));
    EXPECT_EQ (image.getPixelAt (82, 50).getAlpha(), 0); // right of the scaled frame
    EXPECT_EQ (image.getPixelAt (95, 10).getAlpha(), 0);
}

// The text ignores the value completely. It is empty until a suffix is set, and even a value
// outside the range, such as -3, yields just the suffix.
TEST (FilmstripSlider, TextFromValueIsTheSuffixAlone)
{
    FilmstripSlider slider;
    slider.setRange (0.0, 1.0);
    EXPECT_EQ (slider.getTextFromValue (0.25), juce::String());

    slider.setTextValueSuffix ("120 ms");
    for (const double value : { 0.0, 0.25, 1.0, -3.0 })
        EXPECT_EQ (slider.getTextFromValue (value), "120 ms");
}

// Only buttonDown shows frame 1. Hovering keeps frame 0, and returning to buttonNormal goes back
// to frame 0.
TEST (FilmstripButton, ShowsFrameZeroUpOrUnderTheMouseAndFrameOneWhileDown)
{
    FilmstripButton button;
    button.setFilmStrip (makeStrip (frameWidth, frameHeight, 2));
    EXPECT_EQ (button.getNumFrames(), 2);
    EXPECT_EQ (button.getFrameHeight(), frameHeight);
    button.setSize (frameWidth, frameHeight);

    EXPECT_EQ (shownFrame (button), 0);
    button.setState (juce::Button::buttonOver);
    EXPECT_EQ (shownFrame (button), 0);
    button.setState (juce::Button::buttonDown);
    EXPECT_EQ (shownFrame (button), 1);
    button.setState (juce::Button::buttonNormal);
    EXPECT_EQ (shownFrame (button), 0);
}

// A 10 x 8 button with 4 x 2 frames draws the frame unscaled at its top-left and leaves the rest
// transparent. The corner checks test both edges of the frame and the far corner. The click
// counter stays at 0 while the button is held and reaches 1 only after release.
TEST (FilmstripButton, DrawsTheFrameAtItsOwnSizeAndClicksOnRelease)
{
    FilmstripButton button;
    button.setFilmStrip (makeStrip (frameWidth, frameHeight, 2));
    button.setSize (10, 8);
    button.setVisible (true);
    int clicks = 0;
    button.onClick = [&clicks] { ++clicks; };

    mouseEnter (button);
    mouseDown (button);
    EXPECT_EQ (clicks, 0);
    {
        const auto image = snapshot (button);
        EXPECT_EQ (image.getPixelAt (frameWidth - 1, frameHeight - 1), frameColour (1));
        EXPECT_EQ (image.getPixelAt (frameWidth, 0).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (0, frameHeight).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (9, 7).getAlpha(), 0);
    }
    mouseUp (button);
    EXPECT_EQ (clicks, 1);
}

// Three frames map to idle (0), hover (1) and pressed (2). Leaving the button returns to frame 0
// even though no release was sent.
TEST (ThreeStatePushButton, ShowsIdleHoverAndPressedFrames)
{
    ThreeStatePushButton pad;
    pad.setFilmStrip (makeStrip (frameWidth, frameHeight, 3));
    EXPECT_EQ (pad.getFrameHeight(), frameHeight);
    pad.setSize (frameWidth, frameHeight);
    pad.setVisible (true);

    EXPECT_EQ (shownFrame (pad), 0);
    mouseEnter (pad);
    EXPECT_EQ (shownFrame (pad), 1);
    mouseDown (pad);
    EXPECT_EQ (shownFrame (pad), 2);
    mouseExit (pad);
    EXPECT_EQ (shownFrame (pad), 0);
}

// Unlike FilmstripButton, the click happens on the press; releasing adds nothing. A second press
// clicks again, so each press counts exactly once.
TEST (ThreeStatePushButton, ClickFiresWhenTheMouseButtonGoesDown)
{
    ThreeStatePushButton pad;
    pad.setFilmStrip (makeStrip (frameWidth, frameHeight, 3));
    pad.setSize (frameWidth, frameHeight);
    pad.setVisible (true);
    int clicks = 0;
    pad.onClick = [&clicks] { ++clicks; };

    mouseEnter (pad);
    EXPECT_EQ (clicks, 0);
    mouseDown (pad);
    EXPECT_EQ (clicks, 1);
    mouseUp (pad);
    EXPECT_EQ (clicks, 1);

    mouseDown (pad);
    EXPECT_EQ (clicks, 2);
    mouseUp (pad);
    EXPECT_EQ (clicks, 2);
}

TEST (FilmstripWidgets, WithoutAUsableStripNothingIsDrawnAndTheControlStillWorks)
{
    for (const bool undecodable : { false, true })
    {
        SCOPED_TRACE (undecodable ? "undecodable picture" : "null picture");
        const auto strip = undecodable ? undecodablePicture() : juce::Image();
        // This guards the premise of the test: both routes must really produce a null image, or
        // the checks below would prove nothing.
        ASSERT_TRUE (strip.isNull());

        FilmstripSlider slider;
        slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        slider.setRange (0.0, 1.0);
        // A frame count of 97 is passed with a null strip, yet getNumFrames reports 0, so the
        // count given is not taken on trust.
        slider.setFilmStrip (strip, 97);
        slider.setSize (20, 20);
        EXPECT_EQ (slider.getNumFrames(), 0);
        slider.setValue (0.7);
        EXPECT_DOUBLE_EQ (slider.getValue(), 0.7);
        EXPECT_TRUE (isTransparent (snapshot (slider)));

        FilmstripButton button;
        button.setFilmStrip (strip);
        button.setSize (20, 20);
        button.setVisible (true);
        // One counter is shared by the button and the pad, which is why it reads 2 after the pad's
        // press.
        int clicks = 0;
        button.onClick = [&clicks] { ++clicks; };
        click (button);
        EXPECT_EQ (clicks, 1);
        EXPECT_TRUE (isTransparent (snapshot (button)));
        button.setState (juce::Button::buttonDown);
        EXPECT_TRUE (isTransparent (snapshot (button)));

        ThreeStatePushButton pad;
        pad.setFilmStrip (strip);
        pad.setSize (20, 20);
        pad.setVisible (true);
        pad.onClick = [&clicks] { ++clicks; };
        mouseEnter (pad);
        mouseDown (pad);
        EXPECT_EQ (clicks, 2);
        EXPECT_TRUE (isTransparent (snapshot (pad)));
    }
}

// Setting a null strip over a good one clears the frame count, so nothing is drawn. The frame
// sizes from the earlier strip are left as they were.
TEST (FilmstripWidgets, ANullStripReplacingAGoodOneStopsTheDrawing)
{
    FilmstripSlider slider;
    setUpKnob (slider, 3);
    slider.setFilmStrip ({}, 3);
    EXPECT_EQ (slider.getNumFrames(), 0);
    EXPECT_EQ (slider.getFrameHeight(), frameHeight); // kept, but unused
    EXPECT_TRUE (isTransparent (snapshot (slider)));

    FilmstripButton button;
    button.setFilmStrip (makeStrip (frameWidth, frameHeight, 2));
    button.setFilmStrip ({});
    button.setSize (frameWidth, frameHeight);
    EXPECT_EQ (button.getNumFrames(), 0);
    EXPECT_TRUE (isTransparent (snapshot (button)));

    ThreeStatePushButton pad;
    pad.setFilmStrip (makeStrip (frameWidth, frameHeight, 3));
    pad.setFilmStrip ({});
    pad.setSize (frameWidth, frameHeight);
    EXPECT_EQ (pad.getFrameWidth(), frameWidth); // the frame size stays
    EXPECT_EQ (pad.getFrameHeight(), frameHeight);
    EXPECT_TRUE (isTransparent (snapshot (pad)));
}

// juce::Image shares its pixel data by reference count. The count is 2 while both the local
// variable and the button hold the strip. When the button takes a new strip it drops its
// reference, leaving only the local one.
TEST (FilmstripWidgets, SettingANewStripReleasesTheOldOne)
{
    auto first = makeStrip (frameWidth, frameHeight, 2);
    FilmstripButton button;
    button.setFilmStrip (first);
    EXPECT_EQ (first.getReferenceCount(), 2);
    button.setFilmStrip (makeStrip (frameWidth, frameHeight, 2));
    EXPECT_EQ (first.getReferenceCount(), 1);
}
