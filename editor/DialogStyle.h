#pragma once
// What the editor's panels over the window share: the overlay dialog, the
// slot chooser and the settings panel fade in and out alike, and the dialog
// and the chooser draw their text buttons alike.
//
// Threads: message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace dialogstyle
{
constexpr int fadeMilliseconds = 150;

// Black, dark grey while held down, white text, a pointing hand.
inline void styleButton (juce::TextButton& button)
{
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xFF000000));
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xFF5B5B5B));
    button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xFFFFFFFF));
    button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
}
} // namespace dialogstyle
