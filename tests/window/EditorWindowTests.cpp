// Ostrilon's window as a musician uses it: the built bundle's editor hosted
// through JUCE's VST3 hosting in a real window under X, worked with the real
// pointer, checked from the host's side (parameters, the plug-in's state,
// the sound) and on screen grabs, which stay in the build tree.

#include "HostedEditorFixture.h"
#include "MessageLoop.h"
#include "PluginState.h"
#include "ScreenGrab.h"
#include "XInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace
{
// Places in the editor, in its own pixels.
const juce::Rectangle<int> springDecayKnob { 228, 70, 100, 100 };
const juce::Rectangle<int> preDelayKnob { 436, 197, 70, 70 };
const juce::Rectangle<int> routingButton { 355, 313, 37, 100 };
const juce::Rectangle<int> routingLamps { 408, 313, 29, 100 };
const juce::Rectangle<int> kickPad { 540, 300, 260, 130 };
const juce::Rectangle<int> springMeter { 36, 315, 18, 96 };

// A sound that is no sound: what silence through the reverbs gives.
constexpr float silence = 1.0e-4f;

// The built bundle, its audio running, its editor open at (100, 100).
class HostedEditor : public HostedEditorFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE (HostedEditorFixture::SetUp());
        ASSERT_EQ (window->screenBounds(), juce::Rectangle<int> (100, 100, 800, 430));
    }

    // A grab of the whole screen, kept as name.
    juce::Image grab (const juce::String& name) { return screengrab::grabScreen (name); }
};
} // namespace

TEST_F (HostedEditor, OpensAsAnUndecoratedPanelOfItsOwnSize)
{
    const auto screen = grab ("window-opened.png");
    const auto windows = xinput::mappedTopLevelWindows();
    EXPECT_TRUE (std::any_of (windows.begin(), windows.end(),
                              [] (const auto& w) { return w.bounds == juce::Rectangle<int> (100, 100, 800, 430); }));

    // The panel is drawn: not the host window's black, and not one colour.
    const auto panel = part (screen, { 0, 0, 800, 430 });
    std::set<juce::uint32> colours;
    for (int y = 0; y < panel.getHeight(); y += 3)
        for (int x = 0; x < panel.getWidth(); x += 3)
            colours.insert (panel.getPixelAt (x, y).getARGB());
    EXPECT_GT (colours.size(), 500u);
    screengrab::save (panel, "panel.png");
}

TEST_F (HostedEditor, DraggingAKnobTurnsItAndSetsItsParameter)
{
    auto* decay = pluginstate::hostParameter (*instance, "Spring Decay");
    ASSERT_NE (decay, nullptr);
    const float before = decay->getValue();
    ASSERT_NEAR (before, 64.0f / 127.0f, 1.0e-6f);
    const auto knobBefore = part (grab ("knob-before.png"), springDecayKnob);

    // Up 40 pixels: 40/128 of the range; the readout bubble shows while the button is held.
    const auto start = at (springDecayKnob);
    xinput::moveTo (start);
    xinput::press();
    for (int dy = 4; dy <= 40; dy += 4)
        xinput::moveTo (start - juce::Point<int> (0, dy));
    messageloop::pump (150);
    const auto held = grab ("knob-drag-bubble.png");
    xinput::release();
    messageloop::pump (300);

    const float expected = before + 40.0f / 128.0f;
    EXPECT_NEAR (decay->getValue(), expected, 1.0e-4f);
    EXPECT_EQ (pluginstate::integerValueOf (*instance, "Spr_Dcy"), (int) (127.0f * expected));

    const auto knobAfter = part (grab ("knob-after.png"), springDecayKnob);
    EXPECT_GT (screengrab::countDifferentPixels (knobBefore, knobAfter), 100);
    EXPECT_GT (screengrab::countDifferentPixels (knobBefore, part (held, springDecayKnob)), 100);

    // Far down: the knob stops at its lowest value.
    xinput::drag (start, start + juce::Point<int> (0, 200), 10);
    messageloop::pump (200);
    EXPECT_EQ (decay->getValue(), 0.0f);
    EXPECT_EQ (pluginstate::integerValueOf (*instance, "Spr_Dcy"), 0);
}

TEST_F (HostedEditor, RoutingButtonStepsTheRoutingAndItsLampsWithoutTellingTheHost)
{
    auto* routing = pluginstate::hostParameter (*instance, "Effect Routing");
    ASSERT_NE (routing, nullptr);
    const float hostValue = routing->getValue();
    const int first = pluginstate::integerValueOf (*instance, "Routing");
    ASSERT_GE (first, 0);
    ASSERT_LE (first, 2);

    std::vector<juce::Image> lamps { part (grab ("routing-" + juce::String (first) + ".png"), routingLamps) };
    for (int press = 1; press <= 3; ++press)
    {
        SCOPED_TRACE (press);
        xinput::click (at (routingButton));
        messageloop::pump (200); // the lamps follow on the UI timer's next tick
        const int expected = (first + press) % 3;
        EXPECT_EQ (pluginstate::integerValueOf (*instance, "Routing"), expected);
        EXPECT_EQ (routing->getValue(), hostValue) << "the host was told";
        lamps.push_back (part (grab ("routing-" + juce::String (expected) + (press == 3 ? "-again" : "") + ".png"), routingLamps));
    }

    // Three different lamps, and the same one again after a full cycle.
    EXPECT_GT (screengrab::countDifferentPixels (lamps[0], lamps[1]), 50);
    EXPECT_GT (screengrab::countDifferentPixels (lamps[1], lamps[2]), 50);
    EXPECT_GT (screengrab::countDifferentPixels (lamps[0], lamps[2]), 50);
    EXPECT_LE (screengrab::countDifferentPixels (lamps[0], lamps[3]), 5);
}

TEST_F (HostedEditor, KickPadKicksTheSpringHardestAtItsCentre)
{
    // Silence in, silence out.
    messageloop::pump (300);
    audio->resetPeak();
    messageloop::pump (300);
    ASSERT_GT (audio->blocksProcessed(), 10);
    ASSERT_LT (audio->peakOutput(), silence);
    const auto idle = grab ("pad-idle.png");

    // A press in the pad's corner sends velocity 0, which kicks nothing.
    xinput::click (at (kickPad.getX(), kickPad.getY()));
    messageloop::pump (400);
    EXPECT_LT (audio->peakOutput(), silence);

    // Under the pointer the pad lights; pressed it shows its third face.
    xinput::moveTo (at (kickPad));
    messageloop::pump (100);
    const auto hovered = grab ("pad-hover.png");
    xinput::press();
    messageloop::pump (100);
    const auto pressed = grab ("pad-pressed.png");
    xinput::release();

    EXPECT_GT (screengrab::countDifferentPixels (part (idle, kickPad), part (hovered, kickPad)), 200);
    EXPECT_GT (screengrab::countDifferentPixels (part (hovered, kickPad), part (pressed, kickPad)), 200);

    // The press at the centre rings the springs, and the spring meter shows it.
    EXPECT_TRUE (messageloop::pumpUntil ([this] { return audio->peakOutput() > 1.0e-3f; }, 2000))
        << "peak " << audio->peakOutput();
    messageloop::pump (100);
    const auto ringing = grab ("pad-kicked-meters.png");
    EXPECT_GT (screengrab::countDifferentPixels (part (idle, springMeter), part (ringing, springMeter)), 20);
}

TEST_F (HostedEditor, HoveringAKnobShowsItsHelpInAYellowTip)
{
    // A click on the panel's background makes the window the active one.
    xinput::click (at (20, 420));
    const auto before = xinput::mappedTopLevelWindows();
    xinput::moveTo (at (preDelayKnob));
    const bool tipShown = messageloop::pumpUntil ([&before]
    {
        return xinput::mappedTopLevelWindows().size() > before.size();
    }, 4000);
    const auto screen = grab ("tooltip.png");
    ASSERT_TRUE (tipShown);

    const auto windows = xinput::mappedTopLevelWindows();
    const auto tip = std::find_if (windows.begin(), windows.end(), [&before] (const auto& w)
    {
        return std::none_of (before.begin(), before.end(), [&w] (const auto& b) { return b.bounds == w.bounds; });
    });
    ASSERT_NE (tip, windows.end());
    EXPECT_TRUE (tip->bounds.expanded (40).contains (at (preDelayKnob))) << tip->bounds.toString(); // beside the pointer
    // The tip's own look: a yellow box with dark text.
    const auto colour = screengrab::meanColour (screen, tip->bounds.reduced (2));
    EXPECT_GT (colour.getRed(), 150);
    EXPECT_GT (colour.getGreen(), 150);
    EXPECT_LT (colour.getBlue(), 120);
}
