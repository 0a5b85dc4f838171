#include "XInput.h"

#include "MessageLoop.h"

#include <gtest/gtest.h>

#include <set>

namespace xinput
{
namespace
{
// Time for the windows to receive and handle what xdotool sent.
constexpr int settleMilliseconds = 30;

void xdotool (juce::StringArray arguments)
{
    arguments.insert (0, "xdotool");
    const int result = messageloop::runProgram (arguments);
    EXPECT_EQ (result, 0) << arguments.joinIntoString (" ");
    messageloop::pump (settleMilliseconds);
}

juce::String buttonNumber (MouseButton button)
{
    return juce::String ((int) button);
}
} // namespace

juce::Point<int> pointerPosition()
{
    // "x:100 y:200 screen:0 window:123"
    juce::String location;
    EXPECT_EQ (messageloop::runProgram ({ "xdotool", "getmouselocation" }, &location), 0);
    return { location.fromFirstOccurrenceOf ("x:", false, false).getIntValue(),
             location.fromFirstOccurrenceOf ("y:", false, false).getIntValue() };
}

bool moveTo (juce::Point<int> position)
{
    // xdotool's --sync waits for a motion event, which never comes when the
    // pointer is already there.
    if (pointerPosition() == position)
        return true;
    xdotool ({ "mousemove", "--sync", juce::String (position.x), juce::String (position.y) });
    return pointerPosition() == position;
}

void press (MouseButton button)
{
    xdotool ({ "mousedown", buttonNumber (button) });
}

void release (MouseButton button)
{
    xdotool ({ "mouseup", buttonNumber (button) });
}

void click (juce::Point<int> position, MouseButton button)
{
    moveTo (position);
    press (button);
    release (button);
}

void drag (juce::Point<int> from, juce::Point<int> to, int stepPixels)
{
    moveTo (from);
    press();
    const auto distance = to - from;
    const int steps = juce::jmax (1, (juce::jmax (std::abs (distance.x), std::abs (distance.y)) + stepPixels - 1) / stepPixels);
    for (int i = 1; i <= steps; ++i)
        moveTo (from + juce::Point<int> (distance.x * i / steps, distance.y * i / steps));
    release();
}

void key (const juce::String& keys)
{
    xdotool ({ "key", "--clearmodifiers", keys });
}

void keyDown (const juce::String& keys)
{
    xdotool ({ "keydown", keys });
}

void keyUp (const juce::String& keys)
{
    xdotool ({ "keyup", keys });
}

void type (const juce::String& text)
{
    xdotool ({ "type", "--delay", "20", text });
}

std::vector<TopLevelWindow> mappedTopLevelWindows()
{
    // The root's children in stacking order, front-most first, as xwininfo
    // lists them:
    //   xwininfo: Window id: 0x25 (the root window) (has no name)
    //        0x400005 "Ostrilon": ("Ostrilon" "Ostrilon")  640x480+320+272  +320+272
    // of them the viewable ones, as xdotool finds them (decimal ids), then
    // each one's name and place as xwininfo reports them:
    //   xwininfo: Window id: 0x400003 "name"
    //     Absolute upper-left X:  100
    //     Absolute upper-left Y:  100
    //     Width: 800
    //     Height: 430
    juce::String tree, ids;
    messageloop::runProgram ({ "xwininfo", "-root", "-children" }, &tree);
    EXPECT_EQ (messageloop::runProgram ({ "xdotool", "search", "--maxdepth", "1", "--onlyvisible", "--name", ".*" }, &ids), 0);
    const auto rootId = tree.fromFirstOccurrenceOf ("Window id: ", false, false).upToFirstOccurrenceOf (" ", false, false).getHexValue64();

    std::set<juce::int64> viewable;
    for (const auto& id : juce::StringArray::fromLines (ids))
        if (id.trim().isNotEmpty() && id.trim().containsOnly ("0123456789") && id.trim().getLargeIntValue() != rootId)
            viewable.insert (id.trim().getLargeIntValue());

    std::vector<TopLevelWindow> windows;
    for (const auto& line : juce::StringArray::fromLines (tree))
    {
        if (! line.trimStart().startsWith ("0x"))
            continue;
        TopLevelWindow window;
        window.id = line.trimStart().upToFirstOccurrenceOf (" ", false, false).getHexValue64();
        if (viewable.count (window.id) == 0)
            continue;
        juce::String info;
        if (messageloop::runProgram ({ "xwininfo", "-id", juce::String (window.id) }, &info) != 0)
            continue;
        const auto field = [&info] (const char* label)
        {
            return info.fromFirstOccurrenceOf (label, false, false).trimStart().getIntValue();
        };
        const auto header = info.fromFirstOccurrenceOf ("Window id:", false, false).upToFirstOccurrenceOf ("\n", false, false);
        window.name = header.fromFirstOccurrenceOf ("\"", false, false).upToLastOccurrenceOf ("\"", false, false);
        window.bounds = { field ("Absolute upper-left X:"), field ("Absolute upper-left Y:"), field ("Width:"), field ("Height:") };
        windows.push_back (window);
    }
    return windows;
}
} // namespace xinput
