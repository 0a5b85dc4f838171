// The trap around X requests that name other programs' windows: an error of
// such a request stays in the trap, never reaching the host's handler (GTK's
// ends the process on any), while the errors of earlier requests and of other
// connections still reach the host's handler, which is in force again after.

#include <gtest/gtest.h>

// After GoogleTest, whose names X's macros would replace.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "XErrorTrap.h"

#include <vector>

namespace
{
using juce::X11Symbols;

constexpr int getWindowAttributesRequest = 3; // X_GetWindowAttributes

// The request codes of the errors the host's handler saw.
std::vector<int> errorsAtTheHost;

int hostHandler (::Display*, XErrorEvent* error)
{
    errorsAtTheHost.push_back (error->request_code);
    return 0;
}

class XErrorTrapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto* windowSystem = juce::XWindowSystem::getInstance();
        ASSERT_TRUE (windowSystem->isX11Available());
        display = windowSystem->getDisplay();
        ASSERT_NE (display, nullptr);
        errorsAtTheHost.clear();
        handlerBefore = x->xSetErrorHandler (hostHandler);
    }

    void TearDown() override { x->xSetErrorHandler (handlerBefore); }

    // The id of a window that was made and destroyed.
    ::Window goneWindow (::Display* on)
    {
        XSetWindowAttributes attributes {};
        const auto window = x->xCreateWindow (on, x->xDefaultRootWindow (on), 0, 0, 10, 10, 0, CopyFromParent, InputOutput,
                                              nullptr, 0, &attributes);
        x->xDestroyWindow (on, window);
        x->xSync (on, False);
        return window;
    }

    // A request that names window; fails when it is gone. (Not a tree
    // query: JUCE's may go through a trap of its own.)
    void askAbout (::Display* on, ::Window window)
    {
        XWindowAttributes attributes {};
        x->xGetWindowAttributes (on, window, &attributes);
    }

    X11Symbols* x = X11Symbols::getInstance();
    ::Display* display = nullptr;
    XErrorHandler handlerBefore = nullptr;
};

TEST_F (XErrorTrapTest, ARequestOnAGoneWindowFailsInTheTrapAndTheHostNeverHearsOfIt)
{
    const auto gone = goneWindow (display);
    {
        XErrorTrap trap (display);
        askAbout (display, gone);
        EXPECT_TRUE (trap.failed());
        askAbout (display, gone); // not waited for: the trap syncs before it goes
    }
    x->xSync (display, False);
    EXPECT_TRUE (errorsAtTheHost.empty());
    EXPECT_EQ (x->xSetErrorHandler (hostHandler), &hostHandler) << "the host's handler is back";
}

TEST_F (XErrorTrapTest, JucesOwnWindowTreeQueriesAreTrapped)
{
    // As on every focus change: is the focused window, gone by now, inside ours?
    XErrorTrap::trapJuceWindowTreeQueries();
    auto* windowSystem = juce::XWindowSystem::getInstance();
    EXPECT_FALSE (windowSystem->isParentWindowOf (x->xDefaultRootWindow (display), goneWindow (display)));
    x->xSync (display, False);
    EXPECT_TRUE (errorsAtTheHost.empty());
}

TEST_F (XErrorTrapTest, ATrapMadeInsideAnotherSharesIt)
{
    const auto gone = goneWindow (display);
    {
        XErrorTrap outer (display);
        {
            XErrorTrap inner (display);
            askAbout (display, gone);
            EXPECT_TRUE (inner.failed());
        }
        EXPECT_TRUE (outer.failed());
    }
    EXPECT_TRUE (errorsAtTheHost.empty());
    EXPECT_EQ (x->xSetErrorHandler (hostHandler), &hostHandler) << "the host's handler is back";
}

TEST_F (XErrorTrapTest, RequestsThatSucceedLeaveTheTrapClean)
{
    XErrorTrap trap (display);
    askAbout (display, x->xDefaultRootWindow (display));
    EXPECT_FALSE (trap.failed());
}

TEST_F (XErrorTrapTest, ErrorsOfEarlierRequestsAndOtherConnectionsStillReachTheHost)
{
    auto* other = x->xOpenDisplay (nullptr);
    ASSERT_NE (other, nullptr);
    const auto goneHere = goneWindow (display);
    const auto goneThere = goneWindow (other);

    askAbout (display, goneHere); // before the trap, not yet answered
    {
        XErrorTrap trap (display);
        askAbout (other, goneThere);
        x->xSync (other, False);
        EXPECT_FALSE (trap.failed());
    }
    EXPECT_EQ (errorsAtTheHost, (std::vector<int> { getWindowAttributesRequest, getWindowAttributesRequest }));
    x->xCloseDisplay (other);
}
} // namespace
