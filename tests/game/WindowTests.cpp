// The game window in-process on the X display (run under Xvfb): how it opens,
// its size limits, that only one exists, its keys and its closing.

#include "EasterEggWindow.h"
#include "GameTestSupport.h"
#include "LCD_Simulator.h"

#include <gtest/gtest.h>

namespace
{
using juce::KeyPress;

// Counts the desktop's top-level components that carry the game window's name, so a test can tell
// whether a second open made a new one.
int windowsNamedOstrilon()
{
    int count = 0;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (desktop.getComponent (i)->getName() == "Ostrilon")
            ++count;
    return count;
}

class WindowTest : public ::testing::Test
{
protected:
    // No game window may be left over: openOrBringToFront would otherwise return that one instead
    // of opening a new window.
    void SetUp() override
    {
        Tetris = CTetris();
        ASSERT_EQ (EasterEggWindow::getOpenWindow(), nullptr);
    }

    // Deleting whatever window is open closes it, whatever the test did, and a null pointer
    // deletes nothing. The short pump gives the message loop a turn before the game state is
    // reset.
    void TearDown() override
    {
        delete EasterEggWindow::getOpenWindow();
        pump (20);
        Tetris = CTetris();
    }

    // A key as the window system delivers it: to the focused component.
    static bool deliverKey (EasterEggWindow& window, const KeyPress& key)
    {
        // Going through the peer, as the window system does, lets the key reach the focused
        // component rather than one the test picks.
        return window.getPeer()->handleKeyPress (key);
    }
};
} // namespace

TEST_F (WindowTest, OpensCentredOnTopAt640By480)
{
    auto* window = EasterEggWindow::openOrBringToFront();
    ASSERT_NE (window, nullptr);
    // The pump lets the window show and the view take focus before the checks.
    pump (100);

    EXPECT_EQ (window, EasterEggWindow::getOpenWindow());
    EXPECT_EQ (window->getName(), "Ostrilon");
    EXPECT_TRUE (window->isOnDesktop());
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (window->isAlwaysOnTop());
    EXPECT_EQ (window->getBackgroundColour(), juce::Colours::black);
    EXPECT_FALSE (window->isUsingNativeTitleBar());
    EXPECT_NE (window->getCloseButton(), nullptr);
    EXPECT_EQ (window->getMinimiseButton(), nullptr);
    EXPECT_EQ (window->getMaximiseButton(), nullptr);
    EXPECT_TRUE (window->isResizable());
    EXPECT_EQ (static_cast<juce::Component*> (window)->getDesktopScaleFactor(), juce::Desktop::getInstance().getGlobalScaleFactor());

    EXPECT_EQ (window->getWidth(), 640);
    EXPECT_EQ (window->getHeight(), 480);
    // Centred to within a pixel on the primary display's usable area, which allows for odd sizes
    // that halve unevenly.
    const auto display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    EXPECT_LE (std::abs (window->getBounds().getCentreX() - display.getCentreX()), 1);
    EXPECT_LE (std::abs (window->getBounds().getCentreY() - display.getCentreY()), 1);

    // The view fills the content area, under the title bar.
    auto* view = window->getView();
    ASSERT_NE (view, nullptr);
    EXPECT_EQ (window->getContentComponent(), view);
    EXPECT_EQ (view->getBounds(), window->getContentComponentBorder().subtractedFrom (window->getLocalBounds()));
    // More than 10 pixels down shows the window draws its own title bar above the view, since the
    // native one is off.
    EXPECT_GT (view->getY(), 10);
    EXPECT_TRUE (lcdShowsSplash());
    EXPECT_FALSE (Tetris.running);
}

TEST_F (WindowTest, ResizesOnlyBetween640By480And1280By960At4To3)
{
    auto* window = EasterEggWindow::openOrBringToFront();
    pump (50);

    auto* constrainer = window->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 640);
    EXPECT_EQ (constrainer->getMinimumHeight(), 480);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1280);
    EXPECT_EQ (constrainer->getMaximumHeight(), 960);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 4.0 / 3.0);

    struct Case { int width, height; };
    // Each case goes through the constrainer: above the maximum, below the minimum, off the ratio
    // in each direction, and in range.
    for (const auto& wanted : { Case { 2000, 2000 }, Case { 100, 100 }, Case { 1000, 700 }, Case { 700, 1000 }, Case { 1280, 500 }, Case { 800, 600 } })
    {
        window->setBoundsConstrained ({ 10, 10, wanted.width, wanted.height });
        pump (10);
        SCOPED_TRACE (std::to_string (wanted.width) + "x" + std::to_string (wanted.height) + " gave " + window->getBounds().toString().toStdString());
        EXPECT_GE (window->getWidth(), 640);
        EXPECT_LE (window->getWidth(), 1280);
        EXPECT_GE (window->getHeight(), 480);
        EXPECT_LE (window->getHeight(), 960);
        // |w × 3 − h × 4| ≤ 4 allows for rounding: 800 by 600 gives 0, and a width one pixel off
        // gives 3.
        EXPECT_LE (std::abs (window->getWidth() * 3 - window->getHeight() * 4), 4);

        auto* view = window->getView();
        // The view must follow every resize and fill the content area again.
        EXPECT_EQ (view->getBounds(), window->getContentComponentBorder().subtractedFrom (window->getLocalBounds()));
    }

    // The extremes land exactly on the limits: 2000 by 2000 becomes 1280 by 960, and 100 by 100
    // becomes 640 by 480.
    window->setBoundsConstrained ({ 10, 10, 2000, 2000 });
    EXPECT_EQ (window->getBounds().getWidth(), 1280);
    EXPECT_EQ (window->getBounds().getHeight(), 960);
    window->setBoundsConstrained ({ 10, 10, 100, 100 });
    EXPECT_EQ (window->getBounds().getWidth(), 640);
    EXPECT_EQ (window->getBounds().getHeight(), 480);
}

TEST_F (WindowTest, ASecondOpenBringsTheOpenWindowToTheFront)
{
    // The count is taken before opening, so the test checks only the growth.
    const int before = windowsNamedOstrilon();
    auto* first = EasterEggWindow::openOrBringToFront();
    pump (50);
    deliverKey (*first, KeyPress (KeyPress::spaceKey));
    ASSERT_TRUE (Tetris.running);

    auto* second = EasterEggWindow::openOrBringToFront();
    pump (50);
    EXPECT_EQ (second, first);
    // Two opens add exactly one window.
    EXPECT_EQ (windowsNamedOstrilon(), before + 1);
    EXPECT_TRUE (Tetris.running); // the game goes on
    EXPECT_TRUE (first->isVisible());

    // The keys still reach the game.
    const int x = Tetris.blockX;
    // A right key moves the piece one column, so the key path to the game survives the second
    // open.
    deliverKey (*first, KeyPress (KeyPress::rightKey));
    EXPECT_EQ (Tetris.blockX, x + 1);
}

TEST_F (WindowTest, KeysReachTheGameAndEscapeDoesNothing)
{
    auto* window = EasterEggWindow::openOrBringToFront();
    pump (200);
    auto* view = window->getView();
    // After 200 ms the view, not the window, holds the focus.
    EXPECT_TRUE (view->hasKeyboardFocus (false));

    // Escape and keys with modifiers are still reported as used, yet none of them closes the
    // window or starts a game.
    EXPECT_TRUE (deliverKey (*window, KeyPress (KeyPress::escapeKey)));
    EXPECT_TRUE (deliverKey (*window, KeyPress (KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (deliverKey (*window, KeyPress (KeyPress::spaceKey, juce::ModifierKeys::commandModifier, 0)));
    pump (50);
    EXPECT_EQ (EasterEggWindow::getOpenWindow(), window);
    EXPECT_TRUE (window->isVisible());
    EXPECT_FALSE (Tetris.running);

    EXPECT_TRUE (deliverKey (*window, KeyPress (KeyPress::upKey)));
    EXPECT_TRUE (Tetris.running);

    // Focus that lands on the window passes on to the game.
    window->grabKeyboardFocus();
    EXPECT_TRUE (view->hasKeyboardFocus (false));

    // Escape straight to the window does nothing either.
    static_cast<juce::Component*> (window)->keyPressed (KeyPress (KeyPress::escapeKey));
    pump (50);
    EXPECT_EQ (EasterEggWindow::getOpenWindow(), window);
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (Tetris.running);
}

TEST_F (WindowTest, TheTimerRunsTheGameAbout30TimesASecond)
{
    auto* window = EasterEggWindow::openOrBringToFront();
    pump (50);
    deliverKey (*window, KeyPress (KeyPress::spaceKey));
    ASSERT_TRUE (Tetris.running);

    // The first fall step comes after 25 frames: 825 ms at 33 ms a frame.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    // Polls in 5 ms steps until the piece leaves its spawn row above the board, giving up after 5
    // s.
    while (Tetris.blockY < 0 && juce::Time::getMillisecondCounterHiRes() - start < 5000)
        pump (5);
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
    EXPECT_EQ (Tetris.blockY, 0);
    // 25 × 33 = 825 ms, less 40 ms for timer jitter, so at least 785 ms must pass.
    EXPECT_GE (elapsed, 25 * 33 - 40);
    EXPECT_LT (elapsed, 2500); // generous for a loaded machine
}

TEST_F (WindowTest, ClosingDeletesItAndReopeningShowsTheSplashAgain)
{
    auto* window = EasterEggWindow::openOrBringToFront();
    pump (50);
    deliverKey (*window, KeyPress (KeyPress::spaceKey));
    // 300 ms of play, so the game has run for some frames before it is closed.
    pump (300);
    ASSERT_TRUE (Tetris.running);
    const int score = Tetris.score;

    // A SafePointer becomes null when its component is deleted, so it shows the click deleted the
    // window rather than hiding it.
    juce::Component::SafePointer<juce::Component> watch (window);
    window->getCloseButton()->triggerClick();
    pump (100);
    EXPECT_EQ (watch.getComponent(), nullptr);
    EXPECT_EQ (EasterEggWindow::getOpenWindow(), nullptr);
    EXPECT_EQ (LCD, nullptr);
    EXPECT_FALSE (Tetris.running);
    EXPECT_EQ (Tetris.score, score); // the rest waits for the next game

    window = EasterEggWindow::openOrBringToFront();
    pump (50);
    EXPECT_TRUE (lcdShowsSplash());
    EXPECT_FALSE (Tetris.running);
    deliverKey (*window, KeyPress (KeyPress::upKey));
    EXPECT_TRUE (Tetris.running);
    // A piece back at SpawnY shows the reopened game started anew.
    EXPECT_EQ (Tetris.blockY, SpawnY);

    // The window system's close command ends the same way.
    window->userTriedToCloseWindow();
    pump (50);
    EXPECT_EQ (EasterEggWindow::getOpenWindow(), nullptr);
    EXPECT_EQ (LCD, nullptr);
}

TEST_F (WindowTest, AnotherActiveWindowKeepsItsKeyboardFocus)
{
    auto* window = EasterEggWindow::openOrBringToFront();
    pump (200);
    ASSERT_TRUE (window->getView()->hasKeyboardFocus (false));

    // A second window with no title-bar buttons, put on the desktop at once.
    juce::DocumentWindow other ("Other", juce::Colours::grey, 0, true);
    other.setBounds (20, 20, 200, 150);
    other.setVisible (true);
    other.toFront (true);
    pump (100);
    // The other window must hold focus before the game window's frames run.
    ASSERT_TRUE (other.getPeer()->isFocused());

    pump (300); // about ten paints of the game view
    // The game's repaints must not pull the focus back to its own window.
    EXPECT_TRUE (other.getPeer()->isFocused());
    EXPECT_FALSE (window->getPeer()->isFocused());

    // Back to the game window: its view takes the keys again.
    window->toFront (true);
    pump (200);
    EXPECT_TRUE (window->getView()->hasKeyboardFocus (false));
}
