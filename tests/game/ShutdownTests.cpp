// The game window must not outlive the framework. Each test runs a whole
// JUCE life, as the plug-in's instances give one (the framework starts with
// the first and shuts down with the last): it opens the game window, starts
// a game, and ends without closing the window.

#include "../ApplicationLife.h"
#include "EasterEggWindow.h"
#include "GameTestSupport.h"
#include "LCD_Simulator.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
struct Seen
{
    bool windowOpened = false;
    bool splashShown = false;
    bool gameRan = false;
};

Seen seen;

// Opens the game window, starts a game and returns with the window still
// open; the application then quits.
int openTheGameAndStartPlaying()
{
    auto* window = EasterEggWindow::openOrBringToFront();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    seen.windowOpened = window != nullptr && window->isShowing();
    seen.splashShown = LCD != nullptr && lcdShowsSplash();
    if (! seen.windowOpened)
        return 0;

    window->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::spaceKey));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    seen.gameRan = Tetris.running && Tetris.frameCounter > 0;
    return 0;
}

void runOneFrameworkLife()
{
    seen = {};
    applicationlife::run (&openTheGameAndStartPlaying);
}
} // namespace

TEST (FrameworkShutdown, DeletesTheOpenGameWindow)
{
    runOneFrameworkLife();
    ASSERT_TRUE (seen.windowOpened);
    EXPECT_TRUE (seen.splashShown);
    EXPECT_TRUE (seen.gameRan);

    // The framework is gone: so are the window, its view and the picture.
    EXPECT_EQ (EasterEggWindow::getOpenWindow(), nullptr);
    EXPECT_EQ (LCD, nullptr);
    EXPECT_FALSE (Tetris.running);
}

TEST (FrameworkShutdown, TheNextLifeOpensTheGameOnItsSplashAgain)
{
    runOneFrameworkLife();
    runOneFrameworkLife();
    EXPECT_TRUE (seen.windowOpened);
    EXPECT_TRUE (seen.splashShown);
    EXPECT_TRUE (seen.gameRan);
    EXPECT_EQ (EasterEggWindow::getOpenWindow(), nullptr);
    EXPECT_EQ (LCD, nullptr);
}
