// The game window as a person uses it: real key presses and pointer drags
// through the X server's test extension (xdotool) while the message loop
// runs, and what the screen shows read back from screenshots, which are kept
// in the build tree (tests/game/screenshots).

#include "EasterEggWindow.h"
#include "GameTestSupport.h"
#include "LCD_Simulator.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// Runs a tool to its end while the message loop goes on.
bool run (const juce::StringArray& command)
{
    juce::ChildProcess process;
    if (! process.start (command, 0))
        return false;
    while (process.isRunning())
        pump (5);
    pump (60); // let the window react to what the tool sent
    return process.getExitCode() == 0;
}

// The screen as the X server shows it, with the game held still: the loop
// runs until the window has shown the latest picture, then waits for the
// grab without dispatching, so the picture cannot move on meanwhile.

bool xdotool (const juce::String& arguments)
{
    return run (juce::StringArray::fromTokens ("xdotool " + arguments, false));
}

juce::Image screenshot (const juce::String& name)
{
    const auto folder = juce::File (OSTRILON_GAME_SCREENSHOTS);
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    pump (100);
    juce::ChildProcess grab;
    if (grab.start (juce::StringArray { "import", "-window", "root", file.getFullPathName() }, 0))
        grab.waitForProcessToFinish (20000);
    return juce::ImageFileFormat::loadFrom (file);
}

// Whether the view's area of the screen shows the LCD picture, sampled at
// the middle of every fourth LCD pixel; the window's resize corner, drawn
// over the view's bottom-right corner, is left out.
::testing::AssertionResult screenShowsLcd (const juce::Image& screen, const LCD_Simulator& view)
{
    const auto area = view.getScreenBounds();
    const auto resizeCorner = juce::Rectangle<int> (area.getRight() - 20, area.getBottom() - 20, 20, 20);
    for (int y = 1; y < LcdHeight; y += 4)
    {
        for (int x = 1; x < LcdWidth; x += 4)
        {
            const int sx = area.getX() + (2 * x + 1) * area.getWidth() / (2 * LcdWidth);
            const int sy = area.getY() + (2 * y + 1) * area.getHeight() / (2 * LcdHeight);
            if (resizeCorner.contains (sx, sy))
                continue;
            const auto onScreen = screen.getPixelAt (sx, sy).getARGB(), onLcd = LCD->getPixelAt (x, y).getARGB();
            if (onScreen != onLcd)
                return ::testing::AssertionFailure() << "LCD pixel " << x << ", " << y << " is " << std::hex << onLcd
                                                     << " but the screen at " << std::dec << sx << ", " << sy
                                                     << " shows " << std::hex << onScreen;
        }
    }
    return ::testing::AssertionSuccess();
}

class GameWindowX : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! juce::File ("/usr/bin/xdotool").existsAsFile() || ! juce::File ("/usr/bin/import").existsAsFile())
            GTEST_SKIP() << "needs xdotool and ImageMagick's import";

        Tetris = CTetris();
        window = EasterEggWindow::openOrBringToFront();
        pump (300);
        ASSERT_NE (window, nullptr);
    }

    void TearDown() override
    {
        delete EasterEggWindow::getOpenWindow();
        pump (50);
    }

    EasterEggWindow* window = nullptr;
};
} // namespace

TEST_F (GameWindowX, OpensOnTheSplashAndPlaysWithTheKeys)
{
    auto* view = window->getView();
    EXPECT_TRUE (screenShowsLcd (screenshot ("01-splash"), *view));
    EXPECT_TRUE (lcdShowsSplash());

    // Arrows, Down and Escape do nothing before a game.
    ASSERT_TRUE (xdotool ("key Left Right Down Escape"));
    EXPECT_FALSE (Tetris.running);
    EXPECT_TRUE (lcdShowsSplash());

    // Modified keys start nothing.
    ASSERT_TRUE (xdotool ("key shift+Up ctrl+space alt+space"));
    EXPECT_FALSE (Tetris.running);

    ASSERT_TRUE (xdotool ("key space"));
    EXPECT_TRUE (Tetris.running);
    pump (1000); // past the first fall step
    EXPECT_GE (Tetris.blockY, 0);
    EXPECT_TRUE (screenShowsLcd (screenshot ("02-first-piece"), *view));

    const int x = Tetris.blockX;
    ASSERT_TRUE (xdotool ("key Left Left"));
    EXPECT_EQ (Tetris.blockX, x - 2);
    ASSERT_TRUE (xdotool ("key shift+Right"));
    EXPECT_EQ (Tetris.blockX, x - 2);
    ASSERT_TRUE (xdotool ("key Right"));
    EXPECT_EQ (Tetris.blockX, x - 1);

    Tetris.currentBlock = 5; // the T piece, so a turn shows
    const int rotation = Tetris.blockRotation;
    ASSERT_TRUE (xdotool ("key Up"));
    EXPECT_EQ (Tetris.blockRotation, (rotation + 1) % 4);
    pump (100);
    EXPECT_TRUE (screenShowsLcd (screenshot ("03-moved-and-turned"), *view));

    // Escape leaves the game window and the game alone.
    ASSERT_TRUE (xdotool ("key Escape"));
    EXPECT_EQ (EasterEggWindow::getOpenWindow(), window);
    EXPECT_TRUE (window->isShowing());
    EXPECT_TRUE (Tetris.running);

    // Down drops the piece faster than it falls.
    const int y = Tetris.blockY;
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE (xdotool ("key Down"));
    EXPECT_GE (Tetris.blockY, y + 3);
}

TEST_F (GameWindowX, TheResizeCornerKeeps4To3Between640And1280)
{
    window->setTopLeftPosition (0, 0); // room to grow to 1280×960 on the 1280×1024 screen
    pump (100);

    // Drags of the bottom-right corner (absolute pointer moves: relative ones
    // are accelerated): the window keeps the ratio and the limits.
    struct Drag { int dx, dy; int expectedWidth; };
    for (const auto& drag : { Drag { 320, 240, 960 }, Drag { 100, 300, 1280 }, Drag { 2000, 60, 1280 }, Drag { -900, -900, 640 },
                              Drag { 200, 0, 840 } })
    {
        const auto corner = window->getScreenBounds().getBottomRight() - juce::Point<int> (3, 3);
        const auto target = juce::Rectangle<int> (0, 0, 1280, 1024).getConstrainedPoint (corner + juce::Point<int> (drag.dx, drag.dy));
        ASSERT_TRUE (xdotool ("mousemove " + juce::String (corner.x) + " " + juce::String (corner.y) + " mousedown 1"));
        ASSERT_TRUE (xdotool ("mousemove " + juce::String ((corner.x + target.x) / 2) + " " + juce::String ((corner.y + target.y) / 2)));
        ASSERT_TRUE (xdotool ("mousemove " + juce::String (target.x) + " " + juce::String (target.y) + " mouseup 1"));
        pump (200);

        SCOPED_TRACE ("drag by " + std::to_string (drag.dx) + ", " + std::to_string (drag.dy) + " gave " + window->getBounds().toString().toStdString());
        EXPECT_NEAR (window->getWidth(), drag.expectedWidth, 2);
        EXPECT_LE (std::abs (window->getWidth() * 3 - window->getHeight() * 4), 4);
        EXPECT_GE (window->getWidth(), 640);
        EXPECT_LE (window->getWidth(), 1280);
        EXPECT_GE (window->getHeight(), 480);
        EXPECT_LE (window->getHeight(), 960);
    }

    // The picture fills the view at the new size.
    EXPECT_TRUE (screenShowsLcd (screenshot ("04-resized"), *window->getView()));
}

TEST_F (GameWindowX, TheCloseButtonEndsTheGameAndReopeningShowsTheSplash)
{
    ASSERT_TRUE (xdotool ("key space"));
    pump (500);
    ASSERT_TRUE (Tetris.running);

    const auto close = window->getCloseButton()->getScreenBounds().getCentre();
    ASSERT_TRUE (xdotool ("mousemove " + juce::String (close.x) + " " + juce::String (close.y) + " click 1"));
    pump (200);
    EXPECT_EQ (EasterEggWindow::getOpenWindow(), nullptr);
    EXPECT_EQ (LCD, nullptr);
    EXPECT_FALSE (Tetris.running);

    window = EasterEggWindow::openOrBringToFront();
    pump (300);
    EXPECT_TRUE (lcdShowsSplash());
    EXPECT_TRUE (screenShowsLcd (screenshot ("05-reopened"), *window->getView()));

    ASSERT_TRUE (xdotool ("key Up"));
    EXPECT_TRUE (Tetris.running);
}
