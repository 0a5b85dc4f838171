// The plug-in unloaded after it went with its game window open, through
// JUCE's VST3 hosting. That hosting keeps every module it opened until the
// host's own framework shuts down (its module cache is one of the objects
// deleted then, which releases the factory, calls the module's exit function
// and closes the library); deleting the instances alone leaves the module
// loaded. So each test here is a whole life of a host application, as a host
// lives: the framework starts, the plug-in is loaded, its editor opened, the
// game opened through the about screen and a game started; then the editor
// closes, the plug-in is deleted with the game still open, and the
// application ends. After the life the test checks what is left.

#include "HostedEditorFixture.h"
#include "HostedGame.h"
#include "MessageLoop.h"
#include "ScreenGrab.h"
#include "XInput.h"

#include "ApplicationLife.h"
#include "FreshTestHome.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

using namespace hostedgame;

namespace
{
// What one life saw.
struct Seen
{
    bool gameOpened = false;
    bool splashShown = false;
    bool gameStayedWithoutEditor = false;
    bool gameWentWithThePlugIn = false;
    bool moduleLoadedAtTheEnd = false;
};

Seen seen;

int threadsOfThisProcess()
{
    return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories);
}

// One life of the host: the plug-in loaded, its editor opened, the game
// opened and started, the editor closed, the plug-in deleted with the game
// still open. The application then quits; its framework shuts down after that.
void liveOneHostLife()
{
    HostedEditorSession host (editorTopLeft, restingPointer);
    host.open();
    if (! host.isOpen())
        return;

    const auto game = openTheGame (*host.window, "game-unload-01-splash.png");
    seen.gameOpened = ! game.window.isEmpty();
    if (! seen.gameOpened)
        return;
    const auto lcd = game.lcd;
    seen.splashShown = screengrab::countDifferentPixels (screengrab::crop (game.splash, lcd),
                                                         juce::Image (juce::Image::ARGB, lcd.getWidth(), lcd.getHeight(), true))
                       > lcd.getWidth() * lcd.getHeight() / 2;

    xinput::key ("space");
    messageloop::pump (1500);
    host.window.reset();
    messageloop::pump (500);
    seen.gameStayedWithoutEditor = gameWindows().size() == 1;
    screengrab::grabScreen ("game-unload-02-editor-closed.png");

    host.audio.reset();
    host.instance.reset();
    seen.gameWentWithThePlugIn = messageloop::pumpUntil ([] { return gameWindows().empty(); }, 3000);
    screengrab::grabScreen ("game-unload-03-plug-in-deleted.png");
    seen.moduleLoadedAtTheEnd = moduleIsLoaded();
}

void runOneHostLife()
{
    seen = {};
    applicationlife::run ([] { liveOneHostLife(); return 0; });
}
} // namespace

TEST (GameUnload, TheHostReleasesTheModuleAfterThePlugInWentWithItsGameOpen)
{
    const int threadsBefore = threadsOfThisProcess();
    ASSERT_FALSE (moduleIsLoaded());

    runOneHostLife();
    ASSERT_TRUE (seen.gameOpened);
    EXPECT_TRUE (seen.splashShown);
    EXPECT_TRUE (seen.gameStayedWithoutEditor);
    EXPECT_TRUE (seen.gameWentWithThePlugIn) << "no game window stays mapped";
    EXPECT_TRUE (seen.moduleLoadedAtTheEnd) << "deleting the instance leaves the module loaded";

    // The host's framework has shut down and released the module: no thread
    // of the plug-in (its message thread, its timers, the update check) and
    // none of the host's is left running.
    EXPECT_EQ (threadsOfThisProcess(), threadsBefore);
    EXPECT_TRUE (gameWindows().empty());
    std::cout << "[ module   ] after the release the library is "
              << (moduleIsLoaded() ? "still mapped (the dynamic loader keeps it)" : "unmapped") << std::endl;
}

TEST (GameUnload, AfterTheReleaseTheModuleLoadsAgainAndTheGameOpensOnItsSplash)
{
    runOneHostLife();
    ASSERT_TRUE (seen.gameOpened);
    runOneHostLife();
    EXPECT_TRUE (seen.gameOpened);
    EXPECT_TRUE (seen.splashShown);
    EXPECT_TRUE (seen.gameStayedWithoutEditor);
    EXPECT_TRUE (seen.gameWentWithThePlugIn);
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    if (GTEST_FLAG_GET (list_tests))
        return RUN_ALL_TESTS();

    // A fresh HOME for the plug-in's data folder, and an update check that
    // asks a loopback port where nothing listens.
    const auto home = testhome::makeFreshHome ("ostrilon-unload-home");
    if (home.empty())
        return 2;

    const int result = RUN_ALL_TESTS();
    juce::File (home.c_str()).deleteRecursively();
    return result;
}
