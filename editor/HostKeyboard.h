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
// program). Components of ours stop holding the focus then too, so none of
// them takes the keys when the window is pressed again.
//
// While a program rename is open its text box has the keys: when a window
// manager or the host moves the focus to the host's top-level window after
// the press, or JUCE hands it to a component the rename blocks (it gives the
// focus back to the last focused component whenever its window gets the
// focus), the box takes them back; from the host's own top-level window that
// holds ours only, never from another program's window.
//
// Every X request here that names a window of another program (the host's,
// whose windows may go at any moment) runs under an XErrorTrap. The tooltip
// poll asks only for the focused window and works out the rest once per
// focus change. Other platforms keep JUCE's behaviour.
//
// Threads: the message thread.

#include <juce_gui_basics/juce_gui_basics.h>

class HostKeyboard : private juce::MouseListener,
                     private juce::Timer,
                     private juce::FocusChangeListener
{
public:
    // Watches the presses on editor and its children; editor must outlive this object.
    explicit HostKeyboard (juce::Component& editor);
    ~HostKeyboard() override;

    // Whether the keyboard focus is in the top-level window of the host that
    // the editor's window is embedded in: the window a person works in is the
    // active one, though JUCE (which counts only its own windows) may not
    // think its process is in the foreground. False elsewhere.
    bool isHostWindowActive();

private:
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    // Waits for the press and what it opened to be over, then hands the keys back.
    void timerCallback() override;
    void globalFocusChanged (juce::Component* focusedComponent) override;

    // The text box of a program rename open in the editor, or nullptr.
    juce::TextEditor* openRenameBox() const;
    // Puts the keys in an open rename box that lacks them.
    void keepKeysInRenameBox();

    static constexpr int checkMilliseconds = 50;
    // Times a rename box takes the keys back after one press: enough for a
    // window manager's and a host's focus moves, without a focus fight.
    static constexpr int renameTakeBacks = 8;

    juce::Component& editor;
    int windowsBefore = 0;               // the plug-in's windows when the press came
    int takeBacksLeft = renameTakeBacks; // for the rename opened by the last press

    // The host's X windows, as last seen (0: none or not known yet).
    unsigned long holderBeforePress = 0; // the window that had the focus when the pointer came in
    unsigned long hostTopLevel = 0;      // the host's top-level window around ours
    // The tooltip poll's last answer, for the window that had the focus then.
    unsigned long focusWhenAsked = 0;
    bool hostWasActive = false;

    JUCE_DECLARE_NON_COPYABLE (HostKeyboard)
};
