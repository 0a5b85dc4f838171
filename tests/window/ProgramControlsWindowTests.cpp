// The program controls and menus of the hosted window, worked as a person
// works them: a right click on a knob opens its MIDI menu, the FILE button
// opens the program menu, "Copy to clipboard" then "Paste from clipboard"
// brings back the stored program, the label is renamed and the program
// stored with WRITE, and a hidden spot opens the about screen. Results are
// read from the host's side and from screen grabs kept in the build tree.
//
// A menu of the plug-in runs its own modal loop inside the host's message
// thread, so while it is open this test's code waits in that loop: what a
// person does inside a menu is done by a script started beside the test
// (xdotool and import), which ends the menu.

#include "HostedEditorFixture.h"
#include "MessageLoop.h"
#include "PluginState.h"
#include "ScreenGrab.h"
#include "XInput.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Places in the editor, in its own pixels.
const juce::Rectangle<int> springDecayKnob { 228, 70, 100, 100 };
const juce::Rectangle<int> preDelayKnob { 436, 197, 70, 70 };
const juce::Rectangle<int> programLabel { 305, 10, 190, 35 };
const juce::Rectangle<int> writeButton { 501, 25, 60, 20 };
const juce::Rectangle<int> fileButton { 561, 25, 60, 20 };
const juce::Rectangle<int> overlayOkButton { 100 + 240, 110 + 160, 120, 40 }; // a notice's single button
const juce::Rectangle<int> wholeEditor { 0, 0, 800, 430 };
// Above the meters and the kick pad, whose looks follow the sound and the pointer.
const juce::Rectangle<int> stillPartOfEditor { 0, 0, 800, 300 };

// Key presses that pick the n-th command of the program menu (counted from
// 1, section headers and separators skipped) and carry it out.
juce::String menuCommandKeys (int n)
{
    juce::String keys;
    for (int i = 0; i < n; ++i)
        keys << " Down";
    return keys + " Return";
}

// A shell script run beside the test while a modal loop of the plug-in
// holds the message thread.
class ScriptBesideTheTest
{
public:
    explicit ScriptBesideTheTest (const juce::String& script)
    {
        started = process.start (juce::StringArray { "sh", "-c", script });
        EXPECT_TRUE (started) << script;
    }

    ~ScriptBesideTheTest()
    {
        if (process.isRunning())
            process.kill();
    }

    // Runs the message loop until the script has ended; its exit code, or
    // -1 when it did not end in time.
    int finish (int timeoutMilliseconds = 30000)
    {
        if (! started)
            return -1;
        if (! messageloop::pumpUntil ([this] { return ! process.isRunning(); }, timeoutMilliseconds))
            return -1;
        return (int) process.getExitCode();
    }

private:
    juce::ChildProcess process;
    bool started = false;
};

// The area in which two grabs differ.
juce::Rectangle<int> changedArea (const juce::Image& a, const juce::Image& b, int tolerance = 24)
{
    int left = a.getWidth(), top = a.getHeight(), right = -1, bottom = -1;
    for (int y = 0; y < juce::jmin (a.getHeight(), b.getHeight()); ++y)
        for (int x = 0; x < juce::jmin (a.getWidth(), b.getWidth()); ++x)
            if (screengrab::coloursDiffer (a.getPixelAt (x, y), b.getPixelAt (x, y), tolerance))
            {
                left = juce::jmin (left, x);
                top = juce::jmin (top, y);
                right = juce::jmax (right, x);
                bottom = juce::jmax (bottom, y);
            }
    return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int> (left, top, right - left + 1, bottom - top + 1);
}

class ProgramControlsWindow : public HostedEditorFixture
{
protected:
    juce::String artefact (const juce::String& name) const
    {
        return screengrab::artefactFolder().getChildFile (name).getFullPathName().quoted ('\'');
    }

    // Clicks at position with button; while the menu that opens is up, the
    // script grabs the screen into grabName, then presses keys (which end
    // the menu). A click outside follows in case the keys did not.
    juce::Image clickAndAnswerMenu (juce::Point<int> position, xinput::MouseButton button, const juce::String& grabName,
                                    const juce::String& keys)
    {
        const auto grabFile = screengrab::artefactFolder().getChildFile (grabName);
        grabFile.deleteFile();
        ScriptBesideTheTest script ("sleep 1.5; import -window root " + artefact (grabName)
                                    + "; xdotool mousemove 1270 1010; sleep 0.3; xdotool key --clearmodifiers" + keys
                                    + "; sleep 1; xdotool mousemove 1270 1010 click 1");
        xinput::click (position, button);
        EXPECT_EQ (script.finish(), 0);
        messageloop::pump (300);
        const auto image = juce::ImageFileFormat::loadFrom (grabFile);
        EXPECT_TRUE (image.isValid()) << grabFile.getFullPathName();
        return image.convertedToFormat (juce::Image::ARGB);
    }

    int integerValueOf (const char* id) { return pluginstate::integerValueOf (*instance, id); }

    juce::String programNameInState() { return pluginstate::programNameOf (*instance); }

    // The name of a slot in the user's bank file, which a store rewrites.
    static juce::String storedNameInBankFile (int slot)
    {
        constexpr int recordBytes = 6696, nameOffset = 8, nameBytes = 128;
        const auto bank = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                              .getChildFile ("Wendlowe/Ostrilon/Ostrilon_DefaultBank.OTLBank");
        juce::MemoryBlock data;
        if (! bank.loadFileAsData (data) || data.getSize() != (size_t) recordBytes * 128)
            return "(no bank file)";
        const auto* name = static_cast<const char*> (data.getData()) + slot * recordBytes + nameOffset;
        return juce::String::fromUTF8 (name, (int) strnlen (name, nameBytes));
    }
};
} // namespace

TEST_F (ProgramControlsWindow, RightClickOnAKnobOpensItsMidiMenu)
{
    const auto before = screengrab::grabScreen ("midi-menu-before.png");
    const int preDelay = integerValueOf ("Dig_PDl");

    const auto click = at (preDelayKnob);
    const auto withMenu = clickAndAnswerMenu (click, xinput::MouseButton::right, "midi-menu.png", " Escape");

    // The menu stood beside the pointer, larger than any tooltip.
    const auto menuArea = changedArea (before, withMenu);
    EXPECT_GT (menuArea.getWidth(), 100) << menuArea.toString();
    EXPECT_GT (menuArea.getHeight(), 150) << menuArea.toString();
    EXPECT_LT (menuArea.getTopLeft().getDistanceFrom (click), 60) << menuArea.toString();

    // Gone again, and the knob kept its value.
    const auto after = screengrab::grabScreen ("midi-menu-closed.png");
    EXPECT_LT (screengrab::countDifferentPixels (part (before, preDelayKnob), part (after, preDelayKnob)), 10);
    EXPECT_EQ (integerValueOf ("Dig_PDl"), preDelay);
    // Where the menu reached below the window, the screen is bare again.
    const auto belowWindow = menuArea.withTop (window->screenBounds().getBottom());
    ASSERT_FALSE (belowWindow.isEmpty()) << menuArea.toString();
    EXPECT_GT (screengrab::countDifferentPixels (screengrab::crop (before, belowWindow), screengrab::crop (withMenu, belowWindow)),
               belowWindow.getWidth() * belowWindow.getHeight() / 2);
    EXPECT_EQ (screengrab::countDifferentPixels (screengrab::crop (before, belowWindow), screengrab::crop (after, belowWindow)), 0);
}

TEST_F (ProgramControlsWindow, CopyThenPasteThroughTheFileMenuBringsBackTheStoredProgram)
{
    const int stored = integerValueOf ("Spr_Dcy");
    ASSERT_EQ (stored, 64);
    const auto storedName = programNameInState();
    auto* decay = pluginstate::hostParameter (*instance, "Spring Decay");
    ASSERT_NE (decay, nullptr);

    // Turn the knob away from the stored value.
    const auto knob = at (springDecayKnob);
    xinput::drag (knob, knob - juce::Point<int> (0, 40), 4);
    messageloop::pump (200);
    const int moved = integerValueOf ("Spr_Dcy");
    ASSERT_NE (moved, stored);

    const auto before = screengrab::grabScreen ("program-menu-before.png");
    const auto withMenu = clickAndAnswerMenu (at (fileButton), xinput::MouseButton::left, "program-menu.png",
                                              menuCommandKeys (7)); // Copy to clipboard
    const auto menuArea = changedArea (before, withMenu);
    EXPECT_GT (menuArea.getHeight(), 300) << "fifteen commands in five sections: " << menuArea.toString();
    EXPECT_EQ (integerValueOf ("Spr_Dcy"), moved) << "copying changes no value";

    clickAndAnswerMenu (at (fileButton), xinput::MouseButton::left, "program-menu-paste.png",
                        menuCommandKeys (8)); // Paste from clipboard
    messageloop::pump (300);

    EXPECT_EQ (integerValueOf ("Spr_Dcy"), stored);
    EXPECT_NEAR (decay->getValue(), (float) stored / 127.0f, 1.0e-6f) << "the host is told";
    EXPECT_EQ (programNameInState(), storedName);
    const auto pasted = screengrab::grabScreen ("program-pasted.png");
    EXPECT_GT (screengrab::countDifferentPixels (part (before, springDecayKnob), part (pasted, springDecayKnob)), 100)
        << "the knob turned back";
}

TEST_F (ProgramControlsWindow, RenamingOnTheLabelAndStoringWithWrite)
{
    const auto storedName = storedNameInBankFile (0);
    ASSERT_NE (storedName, "Night Plate");
    xinput::click (at (programLabel), xinput::MouseButton::right);
    messageloop::pump (200);
    xinput::key ("ctrl+a");
    xinput::type ("Night Plate");
    screengrab::grabScreen ("rename-typing.png");
    xinput::key ("Return");
    messageloop::pump (200);

    EXPECT_EQ (programNameInState(), "Night Plate");
    EXPECT_EQ (storedNameInBankFile (0), storedName) << "renaming alone stores nothing";

    const auto before = screengrab::grabScreen ("write-before.png");
    xinput::click (at (writeButton));
    messageloop::pump (400);
    const auto notice = screengrab::grabScreen ("write-notice.png");
    EXPECT_EQ (storedNameInBankFile (0), "Night Plate");
    EXPECT_GT (screengrab::countDifferentPixels (part (before, overlayOkButton), part (notice, overlayOkButton)), 500)
        << "the notice's button shows";

    xinput::click (at (overlayOkButton));
    messageloop::pump (400);
    const auto closed = screengrab::grabScreen ("write-notice-closed.png");
    EXPECT_LT (screengrab::countDifferentPixels (part (before, overlayOkButton), part (closed, overlayOkButton)), 50);
}

TEST_F (ProgramControlsWindow, HiddenSpotOpensTheAboutScreenAndAClickClosesIt)
{
    const auto before = screengrab::grabScreen ("about-before.png");
    const int pixels = wholeEditor.getWidth() * wholeEditor.getHeight();

    // Beside the spot: nothing.
    xinput::click (window->toScreen ({ 245, 20 }));
    messageloop::pump (700);
    const auto beside = screengrab::grabScreen ("about-not-opened.png");
    EXPECT_LT (screengrab::countDifferentPixels (part (before, stillPartOfEditor), part (beside, stillPartOfEditor)), 50);

    xinput::click (window->toScreen ({ 100, 20 }));
    messageloop::pump (800); // the fade takes 500 ms
    const auto about = screengrab::grabScreen ("about-screen.png");
    EXPECT_GT (screengrab::countDifferentPixels (part (before, wholeEditor), part (about, wholeEditor)), pixels / 3);

    // Covering everything: a click on a knob closes the screen and leaves the knob alone.
    const int decay = integerValueOf ("Spr_Dcy");
    xinput::click (at (springDecayKnob));
    messageloop::pump (800);
    const auto closed = screengrab::grabScreen ("about-closed.png");
    EXPECT_LT (screengrab::countDifferentPixels (part (before, stillPartOfEditor), part (closed, stillPartOfEditor)), 50);
    EXPECT_EQ (integerValueOf ("Spr_Dcy"), decay);
}
