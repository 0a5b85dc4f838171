#pragma once
// The hidden game of a hosted Ostrilon as a person reaches and sees it: the
// about screen's hot spot and corner clicked with the real pointer, the game
// window found among the X server's top-level windows, and the falling-block
// well read off a screen grab, cell by cell.
//
// Threads: the message thread.

#include "HostedEditorWindow.h"
#include "MessageLoop.h"
#include "ScreenGrab.h"
#include "XInput.h"

#include <juce_graphics/juce_graphics.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace hostedgame
{
// Places in the editor, in its own pixels: the hidden spot that shows the
// about screen, and the about screen's bottom-right corner.
inline const juce::Point<int> aboutHotSpot { 100, 20 };
inline const juce::Point<int> aboutCorner { 790, 420 };

// Where the editor's window goes on the 1280 x 1024 display: low enough that
// the about screen's corner (790, 420) stays clear of the game window, which
// opens in the middle of the display (320, 272, 640, 480).
inline const juce::Point<int> editorTopLeft { 0, 580 };

// Where the pointer rests between clicks: over no window, so no tooltip or
// hover shows in the grabs.
inline const juce::Point<int> restingPointer { 1270, 10 };

// The game window's title.
inline const char* const gameTitle = "Ostrilon";

// The X server's list of top-level windows, as xwininfo gives it (for
// messages of failed checks).
inline juce::String topLevelWindowList()
{
    juce::String tree;
    messageloop::runProgram ({ "xwininfo", "-root", "-children" }, &tree);
    return tree;
}

// The mapped top-level windows titled like the game window, front-most first.
inline std::vector<xinput::TopLevelWindow> gameWindows()
{
    auto windows = xinput::mappedTopLevelWindows();
    windows.erase (std::remove_if (windows.begin(), windows.end(), [] (const auto& w) { return w.name != gameTitle; }),
                   windows.end());
    return windows;
}

// The front-most mapped top-level window.
inline juce::int64 frontMostWindow()
{
    const auto windows = xinput::mappedTopLevelWindows();
    return windows.empty() ? 0 : windows.front().id;
}

// Clicks the hot spot, then the about screen's corner, and rests the pointer.
inline void clickIntoTheAboutScreensCorner (const HostedEditorWindow& editor)
{
    xinput::click (editor.toScreen (aboutHotSpot));
    messageloop::pump (800); // the about screen fades in over 500 ms
    xinput::click (editor.toScreen (aboutCorner));
    xinput::moveTo (restingPointer);
}

// Waits until exactly one game window is mapped; its place, or an empty
// rectangle.
inline juce::Rectangle<int> waitForTheGameWindow (int timeoutMilliseconds = 3000)
{
    std::vector<xinput::TopLevelWindow> windows;
    messageloop::pumpUntil ([&windows] { return (windows = gameWindows()).size() == 1; }, timeoutMilliseconds);
    return windows.size() == 1 ? windows.front().bounds : juce::Rectangle<int>();
}

// The LCD picture's place on the screen: the game window's content, under
// the framework's own title bar (the window is undecorated: there is no
// window manager) inside its one-pixel border.
inline juce::Rectangle<int> lcdOnScreen (juce::Rectangle<int> gameWindow)
{
    constexpr int border = 1, titleBar = 26;
    return gameWindow.reduced (border).withTrimmedTop (titleBar);
}

// The game as it opened: its window's place, its LCD picture's place, and
// the screen grabbed once the splash shows.
struct OpenedGame
{
    juce::Rectangle<int> window; // empty when no game window opened
    juce::Rectangle<int> lcd;
    juce::Image splash;          // null when no game window opened
};

// Clicks into the about screen's corner, waits for the game window, lets its
// splash show and grabs the screen into grabName.
inline OpenedGame openTheGame (const HostedEditorWindow& editor, const juce::String& grabName)
{
    clickIntoTheAboutScreensCorner (editor);
    OpenedGame game;
    game.window = waitForTheGameWindow();
    if (game.window.isEmpty())
        return game;
    game.lcd = lcdOnScreen (game.window);
    messageloop::pump (700);
    game.splash = screengrab::grabScreen (grabName);
    return game;
}

// The well of the game as a grab shows it: 14 columns (1..14) and 19 rows
// (0..18) of cells 12 LCD pixels wide, beside the wall at column 0. A cell
// counts as filled when its middle is not the LCD's dark green ground.
struct Well
{
    int filledCells = 0;
    double meanColumn = 0.0; // of the filled cells
    int topRow = -1;         // the highest row with a filled cell
};

inline Well readWell (const juce::Image& grab, juce::Rectangle<int> lcd, int firstRow = 0, int lastRow = 18)
{
    constexpr int lcdWidth = 320, lcdHeight = 240, cell = 12;
    const juce::Colour ground { 0xFF084438 };
    Well well;
    double columns = 0.0;
    for (int row = firstRow; row <= lastRow; ++row)
        for (int column = 1; column <= 14; ++column)
        {
            const int x = lcd.getX() + (column * cell + cell / 2) * lcd.getWidth() / lcdWidth;
            const int y = lcd.getY() + (row * cell + cell / 2) * lcd.getHeight() / lcdHeight;
            if (screengrab::coloursDiffer (grab.getPixelAt (x, y), ground, 40))
            {
                ++well.filledCells;
                columns += column;
                if (well.topRow < 0)
                    well.topRow = row;
            }
        }
    if (well.filledCells > 0)
        well.meanColumn = columns / well.filledCells;
    return well;
}

// Whether the process has the built bundle's module loaded.
inline bool moduleIsLoaded()
{
    const auto path = std::string (OSTRILON_BUNDLE_PATH) + "/Contents/x86_64-linux/Ostrilon.so";
    auto* handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (handle == nullptr)
        return false;
    dlclose (handle);
    return true;
}
} // namespace hostedgame
