#pragma once
// The real pointer and keyboard under X, driven through XTest with xdotool,
// as a person would use them. Every call pumps the message loop until
// xdotool is done and a little after, so the windows have seen the events.
// Positions are screen pixels. A fresh Xvfb ignores pointer moves until a
// client has a window on it: open the window under test first.
//
// Threads: the message thread.

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace xinput
{
enum class MouseButton : int
{
    left = 1,
    middle = 2,
    right = 3
};

juce::Point<int> pointerPosition();
// False when the pointer did not get there (a display without windows).
bool moveTo (juce::Point<int> position);
void press (MouseButton button = MouseButton::left);
void release (MouseButton button = MouseButton::left);
void click (juce::Point<int> position, MouseButton button = MouseButton::left);

// Presses at from, moves to to in steps of at most stepPixels, releases.
void drag (juce::Point<int> from, juce::Point<int> to, int stepPixels = 4);

// Presses and releases keys named as X key symbols, e.g. "Return", "ctrl+a", "Escape".
void key (const juce::String& keys);
// Holds or lets go of a key or modifier ("Control_L", "shift").
void keyDown (const juce::String& keys);
void keyUp (const juce::String& keys);
// Types text as key presses.
void type (const juce::String& text);

// A mapped top-level window on the screen (menus, alert boxes, tooltips and
// game windows are windows of their own: there is no window manager).
struct TopLevelWindow
{
    juce::int64 id = 0; // the X window id
    juce::String name;
    juce::Rectangle<int> bounds;
};
// Front-most first, in the X server's stacking order.
std::vector<TopLevelWindow> mappedTopLevelWindows();
} // namespace xinput
