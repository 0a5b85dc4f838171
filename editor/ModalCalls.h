#pragma once
// Every modal call of the window in one place: pop-up menus, alert boxes,
// file choosers, a component's modal loop and the web browser. The window
// reaches them through ModalCalls::current(); the real implementation is a
// few lines of JUCE each, and tests put a fake in its place with a
// ModalCalls::ScopedOverride, answering with the item, button or file a
// person would have chosen.
//
// Threads: message thread only. The synchronous calls run JUCE's modal
// loops, so timers and other messages keep being dispatched inside them.

#include <juce_gui_basics/juce_gui_basics.h>

class ModalCalls
{
public:
    virtual ~ModalCalls() = default;

    // Shows the menu synchronously; returns the chosen item id, 0 when the
    // menu was dismissed. juce::PopupMenu::Options() shows it at the mouse.
    virtual int showMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options) = 0;

    // Shows an alert box with one to three buttons (options.getNumButtons())
    // and waits for it. Returns the index of the button pressed, counted from
    // 0 left to right; Escape or closing the box answers with the last button.
    virtual int showAlertBox (const juce::MessageBoxOptions& options) = 0;

    // Shows a one-button notice and returns at once, without waiting for it.
    virtual void showNoticeAsync (const juce::MessageBoxOptions& options) = 0;

    // What a file chooser is opened with.
    struct FileRequest
    {
        juce::String title;
        juce::File initialFileOrDirectory;
        juce::String filePatterns;
        bool useNativeDialog = false;
        bool treatFilePackagesAsDirectories = false;
        int flags = 0; // juce::FileBrowserComponent::FileChooserFlags
    };

    // Runs the chooser synchronously. Returns the full path of the chosen
    // local file (a result that is no local file: its address text with
    // parameters), or an empty text when the user cancelled.
    virtual juce::String chooseFile (const FileRequest& request) = 0;

    // Runs the component's modal loop (entering the modal state first) and
    // returns the value it ended with (exitModalState).
    virtual int runModalLoop (juce::Component& component) = 0;

    // Opens the address in the user's default web browser; false when no
    // browser could be started.
    virtual bool launchInBrowser (const juce::URL& url) = 0;

    // The calls the window uses now: the real ones unless a test replaced them.
    static ModalCalls& current();

    // Puts replacement in place of the current calls for its own lifetime.
    // Scopes nest and must end in reverse order.
    class ScopedOverride
    {
    public:
        explicit ScopedOverride (ModalCalls& replacement);
        ~ScopedOverride();
        ScopedOverride (const ScopedOverride&) = delete;
        ScopedOverride& operator= (const ScopedOverride&) = delete;

    private:
        ModalCalls* previous;
    };
};
