#pragma once
// The program menu of the FILE button: its item ids and colours, and the
// maker's web pages that the menu and the update notice open.
//
// Threads: the editor uses all of this on the message thread.

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#ifndef OSTRILON_UPDATE_HOST
 #error "OSTRILON_UPDATE_HOST names the maker's web server (a CMake cache variable)"
#endif

// Item ids of the program menu, in menu order; 0 = dismissed.
enum ProgrammerMenuItem : int
{
    ImportProgramItem = 1,
    ExportProgramItem,
    ImportBankItem,
    ExportBankItem,
    UndoEditingItem,
    ResetProgramItem,
    CopyToClipboardItem,
    PasteFromClipboardItem,
    ResetWholeBankItem,
    ReloadFactoryBankItem,
    GlobalSettingsItem,
    UsersManualItem,
    SupportItem,
    CheckForUpdatesItem,
    AboutItem
};

inline constexpr juce::uint32 MenuTextColour = 0xFFF0F0F0;
inline constexpr juce::uint32 MenuUndoColour = 0xFF11EE00;
// MenuDangerColour, shared with the MIDI-learn menu, is in CContextMenu.h.

// Pages on the maker's web server, opened in the user's browser.
namespace MakerSite
{
inline juce::String address (const char* pathAndQuery)
{
    return juce::String ("https://") + OSTRILON_UPDATE_HOST + pathAndQuery;
}

inline juce::URL manualPage() { return juce::URL (address ("/?a=downloads&d=pdf&PID=PQMW")); }
inline juce::URL supportPage() { return juce::URL (address ("/?a=support")); }
inline juce::URL downloadPage() { return juce::URL (address ("/?a=downloads&d=zip&PID=PQMW")); }
} // namespace MakerSite
