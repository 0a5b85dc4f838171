#pragma once
// Leaves the keyboard with the host while the window is only clicked, so the
// host's shortcuts (a space bar for play and stop) keep working; the window
// keeps the keys only while what a press opened needs them: a menu, a program
// rename in the name label, a question.
//
// JUCE on Linux moves the display's keyboard focus onto the plug-in's own X
// window at every mouse button press, whatever the components want (its X
// peer brings itself to the front with the focus), and keys typed there never
// reach the host. Once a press in the editor is over (button up, no modal
// menu, rename or question left), this gives the focus back to the host's
// top-level window the way a window manager activates a window: with
// WM_TAKE_FOCUS when the window takes part in that protocol, so the host puts
// the focus where its own keys arrive; otherwise (no window manager) back to
// the host's window that had it when the pointer came in, or to the host's
// top-level window itself. It does so only while the focus is in our window
// or nowhere, never taking it from a window that holds it (the game, another
// program). Other platforms keep JUCE's behaviour.
//
// Threads: the message thread.

#include <juce_gui_basics/juce_gui_basics.h>

class HostKeyboard : private juce::MouseListener,
                     private juce::Timer
{
public:
    // Watches the presses on editor and its children; editor must outlive this object.
    explicit HostKeyboard (juce::Component& editor);
    ~HostKeyboard() override;

    // Whether the keyboard focus is in the top-level window of the host that
    // component's window is embedded in: the window a person works in is the
    // active one, though JUCE (which counts only its own windows) may not
    // think its process is in the foreground. False elsewhere.
    static bool isHostWindowActive (juce::Component& component);

private:
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    // Waits for the press and what it opened to be over, then hands the keys back.
    void timerCallback() override;

    static constexpr int checkMilliseconds = 50;

    juce::Component& editor;
    int windowsBefore = 0;               // the plug-in's windows when the press came
    unsigned long holderBeforePress = 0; // the X window that had the focus when the pointer came in

    JUCE_DECLARE_NON_COPYABLE (HostKeyboard)
};
