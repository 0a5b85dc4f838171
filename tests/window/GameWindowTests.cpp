// The hidden game of the hosted plug-in as a person finds and plays it: the
// hot spot opens the about screen, its bottom-right corner opens the game
// window, Space starts a game, the arrow keys move and drop the pieces, and
// a second click into the corner brings the same game back to the front.
// Then the editor closes and the plug-in is deleted with the game still
// open. What happens is read from the X server (its top-level windows) and
// from screen grabs, kept in the build tree (screenshots/game-*.png).

#include "HostedEditorFixture.h"
#include "HostedGame.h"
#include "MessageLoop.h"
#include "ScreenGrab.h"
#include "XInput.h"

#include <gtest/gtest.h>

#include <functional>

using namespace hostedgame;

namespace
{
// The editor's left part, which the game window never covers.
const juce::Rectangle<int> editorBesideTheGame { 0, 0, 300, 300 };

// The built bundle, its audio running, its editor open low on the display.
class GameThroughTheEditor : public HostedEditorFixture
{
protected:
    GameThroughTheEditor() : HostedEditorFixture (hostedgame::editorTopLeft, hostedgame::restingPointer) {}

    void TearDown() override
    {
        HostedEditorFixture::TearDown();
        messageloop::pump (100);
    }

    // The keys as a person presses them, one after another.
    static void press (const juce::String& key, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            xinput::key (key);
    }

    // Presses Down until the grab shows what done() looks for (at most 60 times).
    static bool dropUntil (const std::function<bool()>& done)
    {
        for (int i = 0; i < 15; ++i)
        {
            press ("Down", 4);
            if (done())
                return true;
        }
        return false;
    }
};
} // namespace

TEST_F (GameThroughTheEditor, TheAboutScreensCornerOpensTheGameWhichPlaysWithTheArrowKeys)
{
    ASSERT_TRUE (gameWindows().empty());
    const auto before = screengrab::grabScreen ("game-01-editor.png");

    const auto game = openTheGame (*window, "game-02-splash.png");
    const auto gameWindow = game.window;
    ASSERT_FALSE (gameWindow.isEmpty()) << "one game window opens";
    EXPECT_EQ (gameWindow, juce::Rectangle<int> (320, 272, 640, 480)) << "640 x 480 in the middle of the display";
    EXPECT_EQ (frontMostWindow(), gameWindows().front().id) << topLevelWindowList();
    const auto gameId = gameWindows().front().id;
    const auto lcd = game.lcd;

    // The splash, with the about screen gone from the editor beside it.
    const auto& splash = game.splash;
    EXPECT_LT (screengrab::countDifferentPixels (part (before, editorBesideTheGame),
                                                 part (splash, editorBesideTheGame)),
               50);
    EXPECT_GT (screengrab::countDifferentPixels (screengrab::crop (before, lcd), screengrab::crop (splash, lcd)),
               lcd.getWidth() * lcd.getHeight() / 2);

    // Space: the splash gives way to the well, and the first piece falls into it.
    press ("space");
    juce::Image grab;
    Well well;
    EXPECT_TRUE (messageloop::pumpUntil ([&]
    {
        grab = screengrab::grabScreen ("game-03-first-piece.png");
        well = readWell (grab, lcd);
        return well.filledCells == 4;
    }, 5000)) << well.filledCells << " cells";
    EXPECT_GT (screengrab::countDifferentPixels (screengrab::crop (splash, lcd), screengrab::crop (grab, lcd)),
               lcd.getWidth() * lcd.getHeight() / 8);
    const auto spawned = well.meanColumn;

    // Left three times, then right five times: the piece follows.
    press ("Left", 3);
    well = readWell (screengrab::grabScreen ("game-04-moved-left.png"), lcd);
    EXPECT_EQ (well.filledCells, 4);
    EXPECT_NEAR (well.meanColumn, spawned - 3, 0.01);
    press ("Right", 5);
    well = readWell (screengrab::grabScreen ("game-05-moved-right.png"), lcd);
    EXPECT_EQ (well.filledCells, 4);
    EXPECT_NEAR (well.meanColumn, spawned + 2, 0.01);
    const auto dropColumn = well.meanColumn;

    // Down, pressed again and again, drops it to the floor far sooner than
    // it falls on its own (a row every 25 frames at 30 frames a second).
    const auto dropStart = juce::Time::getMillisecondCounter();
    const int rowsToFall = 17 - well.topRow;
    juce::Image dropped;
    Well floor;
    EXPECT_TRUE (dropUntil ([&]
    {
        dropped = screengrab::grabScreen ("game-06-dropped.png");
        floor = readWell (dropped, lcd, 16, 18);
        return floor.filledCells == 4;
    })) << floor.filledCells << " cells on the floor";
    EXPECT_LT (juce::Time::getMillisecondCounter() - dropStart, (juce::uint32) (rowsToFall * 833 / 2))
        << rowsToFall << " rows";
    EXPECT_NEAR (floor.meanColumn, dropColumn, 1.0) << "it lies where it was moved to";
    EXPECT_LE (readWell (dropped, lcd, 0, 15).filledCells, 4) << "above it only the next piece";

    // The next piece, dropped at once onto the floor or the first piece.
    juce::Image secondDrop;
    EXPECT_TRUE (dropUntil ([&]
    {
        secondDrop = screengrab::grabScreen ("game-07-second-drop.png");
        return readWell (secondDrop, lcd, 12, 18).filledCells == 8;
    }));

    // The corner again while the game is open: the same window comes to the
    // front, no second one opens, and the game goes on (no splash).
    const auto playing = readWell (secondDrop, lcd, 12, 18);
    ASSERT_EQ (playing.filledCells, 8);
    clickIntoTheAboutScreensCorner (*window);
    messageloop::pump (700);
    const auto again = gameWindows();
    ASSERT_EQ (again.size(), 1u);
    EXPECT_EQ (again.front().id, gameId);
    EXPECT_EQ (again.front().bounds, gameWindow);
    EXPECT_EQ (frontMostWindow(), gameId) << topLevelWindowList();
    const auto afterSecondClick = screengrab::grabScreen ("game-08-corner-again.png");
    EXPECT_EQ (readWell (afterSecondClick, lcd, 12, 18).filledCells, playing.filledCells);
    EXPECT_LT (screengrab::countDifferentPixels (part (before, editorBesideTheGame),
                                                 part (afterSecondClick, editorBesideTheGame)),
               50)
        << "the about screen closed again";
}

TEST_F (GameThroughTheEditor, ClosingTheEditorAndDeletingThePlugInWithTheGameOpen)
{
    const auto bare = screengrab::grabScreen ("game-11-editor.png");
    const auto game = openTheGame (*window, "game-12-splash.png");
    const auto gameWindow = game.window;
    ASSERT_FALSE (gameWindow.isEmpty());
    const auto lcd = game.lcd;
    const auto& splash = game.splash;

    press ("space");
    messageloop::pump (1500);

    // The editor closes as a host closes it. The game window belongs to
    // nobody: it stays, and plays on with the keys.
    window.reset();
    messageloop::pump (500);
    ASSERT_EQ (gameWindows().size(), 1u) << "the game window stays when the editor closes";
    const auto beforeMove = readWell (screengrab::grabScreen ("game-13-editor-closed.png"), lcd);
    press ("Left", 2);
    const auto afterMove = readWell (screengrab::grabScreen ("game-14-still-playing.png"), lcd);
    EXPECT_EQ (beforeMove.filledCells, 4);
    EXPECT_EQ (afterMove.filledCells, 4);
    EXPECT_NEAR (afterMove.meanColumn, beforeMove.meanColumn - 2, 0.01);

    // The plug-in is deleted, as a host removes it: the plug-in's framework
    // shuts down with its last instance and takes the game window with it.
    audio.reset();
    instance.reset();
    EXPECT_TRUE (messageloop::pumpUntil ([] { return gameWindows().empty(); }, 3000)) << "no game window stays mapped";
    const auto gone = screengrab::grabScreen ("game-15-plug-in-deleted.png");
    const auto aboveTheEditor = gameWindow.withBottom (editorTopLeft.y);
    EXPECT_EQ (screengrab::countDifferentPixels (screengrab::crop (bare, aboveTheEditor), screengrab::crop (gone, aboveTheEditor)), 0)
        << "the screen is bare where the game was";

    // JUCE's VST3 hosting keeps the module loaded until the host's own
    // framework shuts down (its module cache is one of the objects deleted
    // then); deleting the instance does not release it. So a new instance
    // starts the plug-in's framework again in the same loaded module, and
    // the game opens on its splash once more.
    EXPECT_TRUE (moduleIsLoaded());
    instance = hostedbundle::load();
    ASSERT_NE (instance, nullptr);
    audio = std::make_unique<BackgroundAudio> (*instance);
    window = std::make_unique<HostedEditorWindow> (*instance, editorTopLeft);
    ASSERT_TRUE (window->isOpen());
    const auto gameAgain = openTheGame (*window, "game-16-splash-again.png");
    EXPECT_EQ (gameAgain.window, gameWindow);
    EXPECT_LT (screengrab::countDifferentPixels (screengrab::crop (splash, lcd), screengrab::crop (gameAgain.splash, lcd)),
               lcd.getWidth() * lcd.getHeight() / 100);

    // Deleted again, this time with the editor still open.
    window.reset();
    audio.reset();
    instance.reset();
    EXPECT_TRUE (messageloop::pumpUntil ([] { return gameWindows().empty(); }, 3000));
}
