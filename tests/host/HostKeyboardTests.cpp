// The keyboard and the X errors with the editor embedded the way a GTK host
// (Ardour) embeds it: the built bundle hosted through the VST3 interfaces
// alone, in a host window that takes the keys in a child window of its own
// and honours WM_TAKE_FOCUS, with no window manager, worked through the real
// pointer and keys (xdotool). After clicks in the editor the host keeps its
// keys; a program rename takes the typed keys into the name, also when a
// click in the editor had handed the keys back to the host before; and while
// another program makes, focuses and destroys windows without pause, pointer
// moves over the editor and its tips cause no X error, which a GTK host's
// handler answers by ending the process.

#include "../RenameEnds.h"
#include "DirectHost.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <memory>
#include <string>

extern char** environ;

namespace
{
using directhost::DirectHost;

// Places in the editor, in its own pixels.
struct Place
{
    int x;
    int y;
};
const Place preDelayKnob { 471, 232 };
const Place springDecayKnob { 278, 120 };
const Place barePanel { 200, 380 };
const Place programName { 400, 27 };
const Place nextProgramButton { 591, 15 };
const Place outsideTheEditor { 5, 5 }; // on the screen

// XTest input through xdotool: the events wait at the X server until the
// host's loop hands them to the plug-in.
void xdotool (const std::string& arguments)
{
    ASSERT_EQ (std::system (("xdotool " + arguments).c_str()), 0) << arguments;
}

std::string onScreen (Place place)
{
    return std::to_string (DirectHost::viewOriginX + place.x) + " " + std::to_string (DirectHost::viewOriginY + place.y);
}

class DirectHostKeyboard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        xdotool ("mousemove " + std::to_string (outsideTheEditor.x) + " " + std::to_string (outsideTheEditor.y));
        host = std::make_unique<DirectHost> (OSTRILON_BUNDLE_PATH);
        ASSERT_TRUE (host->loaded()) << host->loadError;
        ASSERT_TRUE (host->openView());
        host->pump (500);
        directhost::clearXErrors();
        ASSERT_TRUE (spaceReachesTheHost()) << "the host has the keyboard before any click";
    }

    void TearDown() override
    {
        if (host != nullptr)
            host->pump (100);
        host.reset();
        EXPECT_TRUE (directhost::xErrors().empty()) << directhost::xErrors().front();
    }

    // Pressed and released as a person does: the editor reads the buttons
    // held at the moment it handles the press.
    void click (Place place, int button = 1)
    {
        xdotool ("mousemove " + onScreen (place) + " mousedown " + std::to_string (button));
        host->pump (250);
        xdotool ("mouseup " + std::to_string (button));
        host->pump (300);
    }

    void keys (const std::string& arguments)
    {
        xdotool (arguments);
        host->pump (300);
    }

    bool spaceReachesTheHost()
    {
        const int before = host->spacesAtHost;
        keys ("key space");
        return host->spacesAtHost == before + 1;
    }

    std::unique_ptr<DirectHost> host;
};

TEST_F (DirectHostKeyboard, TheHostKeepsItsKeysAfterClicks)
{
    for (const auto place : { preDelayKnob, barePanel, nextProgramButton, springDecayKnob })
    {
        click (place);
        EXPECT_TRUE (spaceReachesTheHost()) << "after a click at " << place.x << "," << place.y;
        EXPECT_TRUE (spaceReachesTheHost()) << "and keeps them";
    }
}

class DirectHostRename : public DirectHostKeyboard, public ::testing::WithParamInterface<renameends::RenameEnd>
{
};

// As a person works: a knob turned and the space bar for the host first, so
// the keys went back to the host after a press before the rename begins.
TEST_P (DirectHostRename, TypedKeysGoToTheNameThenTheHostHasItsKeysAgain)
{
    const auto nameBefore = host->savedProgramName();
    ASSERT_FALSE (nameBefore.empty());
    ASSERT_NE (nameBefore, "Night Plate");
    click (preDelayKnob);
    ASSERT_TRUE (spaceReachesTheHost());
    click (barePanel);
    const int pressesBefore = host->keyPressesAtHost;

    click (programName, 3);
    keys ("key ctrl+a");
    keys ("type 'Night Plate'");
    keys (std::string ("key ") + GetParam().key);

    EXPECT_EQ (host->keyPressesAtHost, pressesBefore) << "no typed key reached the host";
    EXPECT_EQ (host->savedProgramName(), GetParam().keepsTheTypedName ? std::string ("Night Plate") : nameBefore);
    EXPECT_TRUE (spaceReachesTheHost()) << "the rename has ended";
}

INSTANTIATE_TEST_SUITE_P (Ends, DirectHostRename, renameends::all(), renameends::testName);

// Another program's windows, each focused and destroyed at once.
class WindowChurn
{
public:
    explicit WindowChurn (double seconds)
    {
        const std::string program = OSTRILON_WINDOW_CHURN_PATH;
        const std::string duration = std::to_string (seconds);
        char* arguments[] = { const_cast<char*> (program.c_str()), const_cast<char*> (duration.c_str()), nullptr };
        if (posix_spawn (&pid, program.c_str(), nullptr, nullptr, arguments, environ) != 0)
            pid = 0;
    }

    ~WindowChurn()
    {
        if (pid != 0)
            waitpid (pid, nullptr, 0);
    }

    bool started() const { return pid != 0; }

    bool running()
    {
        if (pid != 0 && waitpid (pid, nullptr, WNOHANG) == pid)
            pid = 0;
        return pid != 0;
    }

private:
    pid_t pid = 0;
};

TEST_F (DirectHostKeyboard, PointerMovesOverTheEditorCauseNoXErrorWhileWindowsComeAndGo)
{
    // The pointer enters the editor, rests on knobs and the name (their tips
    // poll the focus), leaves and comes back, while the focus moves to
    // windows that are gone a moment later.
    WindowChurn churn (3.0);
    ASSERT_TRUE (churn.started());
    int moves = 0;
    for (; churn.running(); ++moves)
        for (const auto place : { preDelayKnob, springDecayKnob, programName, barePanel })
        {
            xdotool ("mousemove " + onScreen (place));
            host->pump (300);
            xdotool ("mousemove " + std::to_string (outsideTheEditor.x) + " " + std::to_string (outsideTheEditor.y));
            host->pump (50);
        }
    EXPECT_GT (moves, 0);
    EXPECT_TRUE (directhost::xErrors().empty()) << directhost::xErrors().size() << " X errors, the first: " << directhost::xErrors().front();
    directhost::clearXErrors();
}
} // namespace
