#pragma once

// The hidden game's window: a resizable 4:3 dialog window, always on top,
// holding the LCD view. There is at most one; it belongs to nobody and lives
// until its close button is pressed, or until the framework shuts down with
// the last plug-in instance (it is one of the framework's DeletedAtShutdown
// objects), whichever comes first.
//
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

class LCD_Simulator;

class EasterEggWindow : public juce::DialogWindow,
                        private juce::DeletedAtShutdown
{
public:
    // Opens the game window on its splash picture, or brings the open one to
    // the front. The about screen's corner calls this; the caller keeps no
    // pointer (the returned one is for tests).
    static EasterEggWindow* openOrBringToFront();

    // The open game window, or null.
    static EasterEggWindow* getOpenWindow() noexcept;

    ~EasterEggWindow() override;

    // Deletes the window, and with it the view.
    void closeButtonPressed() override;

    // Keys go to the game whenever the window has the keyboard focus.
    void focusGained (FocusChangeType cause) override;

    LCD_Simulator* getView() const noexcept;

private:
    EasterEggWindow();

    juce::Component::SafePointer<LCD_Simulator> lcdView;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EasterEggWindow)
};
