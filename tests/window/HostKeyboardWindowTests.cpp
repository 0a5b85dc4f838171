// The keyboard while a person works the hosted window. The host's window has
// the keyboard, as after a window manager activated it; the host counts the
// key presses that reach it. After a click anywhere in the plug-in's window
// the host still gets its keys (its shortcuts, such as a space bar for play).
// A program rename takes the typed keys into the name, and when the rename
// ends the host gets its keys again. The knobs' tips show while the host's
// window is active.

#include "HostedEditorFixture.h"
#include "MessageLoop.h"
#include "PluginState.h"
#include "../RenameEnds.h"
#include "XInput.h"

#include <gtest/gtest.h>

namespace
{
// Places in the editor, in its own pixels.
const juce::Rectangle<int> springDecayKnob { 228, 70, 100, 100 };
const juce::Rectangle<int> programLabel { 305, 10, 190, 35 };
const juce::Rectangle<int> nextProgramButton { 561, 5, 60, 20 };
const juce::Rectangle<int> bareBackground { 235, 10, 20, 20 }; // beside the about screen's hidden spot

// The key presses that reach the host's window.
struct KeysAtTheHost : juce::KeyListener
{
    bool keyPressed (const juce::KeyPress& key, juce::Component*) override
    {
        ++presses;
        if (key.getKeyCode() == juce::KeyPress::spaceKey)
            ++spaces;
        return true;
    }

    int presses = 0;
    int spaces = 0;
};

class HostKeyboardWindow : public HostedEditorFixture
{
protected:
    void SetUp() override
    {
        HostedEditorFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The host keeps the keyboard in a window of its own beside the
        // plug-in's, as Ardour does: its own window takes the focus here
        // (JUCE's hosting would hand it to the plug-in's window when its
        // embedding component had the focus).
        auto& host = window->hostWindow();
        host.addKeyListener (&keysAtTheHost);
        host.setWantsKeyboardFocus (true);
        host.toFront (true);
        messageloop::pump (200);
        ASSERT_TRUE (spaceReachesTheHost()) << "the host has the keyboard before any click";
    }

    void TearDown() override
    {
        if (window != nullptr)
            window->hostWindow().removeKeyListener (&keysAtTheHost);
        HostedEditorFixture::TearDown();
    }

    // Presses the space bar, the pointer still over the plug-in's window.
    bool spaceReachesTheHost()
    {
        const int before = keysAtTheHost.spaces;
        xinput::key ("space");
        messageloop::pump (200);
        return keysAtTheHost.spaces == before + 1;
    }

    KeysAtTheHost keysAtTheHost;
};

TEST_F (HostKeyboardWindow, AKnobShowsItsTipWhileTheHostIsActive)
{
    // JUCE counts the plug-in as in the foreground only while a window of
    // its own has the keyboard, which is now seldom.
    const auto before = xinput::mappedTopLevelWindows();
    xinput::moveTo (at (springDecayKnob));
    EXPECT_TRUE (messageloop::pumpUntil ([&before] { return xinput::mappedTopLevelWindows().size() > before.size(); }, 4000))
        << "a tip window opened";
}

struct ClickedPlace
{
    const char* name;
    juce::Rectangle<int> area;
};

void PrintTo (const ClickedPlace& place, std::ostream* out)
{
    *out << place.name;
}

class HostKeyboardAfterAClick : public HostKeyboardWindow, public ::testing::WithParamInterface<ClickedPlace>
{
};

TEST_P (HostKeyboardAfterAClick, TheHostKeepsItsKeys)
{
    xinput::click (at (GetParam().area));
    messageloop::pump (300);
    EXPECT_TRUE (spaceReachesTheHost());
    EXPECT_TRUE (spaceReachesTheHost()) << "and keeps them";
}

INSTANTIATE_TEST_SUITE_P (Places, HostKeyboardAfterAClick,
                          ::testing::Values (ClickedPlace { "Knob", springDecayKnob },
                                             ClickedPlace { "BareBackground", bareBackground },
                                             ClickedPlace { "NextProgramButton", nextProgramButton }),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

class HostKeyboardWhileRenaming : public HostKeyboardWindow, public ::testing::WithParamInterface<renameends::RenameEnd>
{
};

TEST_P (HostKeyboardWhileRenaming, TypedKeysGoToTheNameThenTheHostHasItsKeysAgain)
{
    const auto nameBefore = pluginstate::programNameOf (*instance);
    ASSERT_NE (nameBefore, "Night Plate");
    const int pressesBefore = keysAtTheHost.presses;

    xinput::click (at (programLabel), xinput::MouseButton::right);
    messageloop::pump (300);
    xinput::key ("ctrl+a");
    xinput::type ("Night Plate");
    xinput::key (GetParam().key);
    messageloop::pump (300);

    EXPECT_EQ (keysAtTheHost.presses, pressesBefore) << "no typed key reached the host";
    EXPECT_EQ (pluginstate::programNameOf (*instance), GetParam().keepsTheTypedName ? juce::String ("Night Plate") : nameBefore);
    EXPECT_TRUE (spaceReachesTheHost()) << "the rename has ended";
}

INSTANTIATE_TEST_SUITE_P (Ends, HostKeyboardWhileRenaming, renameends::all(), renameends::testName);
} // namespace
