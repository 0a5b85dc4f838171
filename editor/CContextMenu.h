#pragma once
// The MIDI-learn menu of the parameter sliders. Registered as the mouse
// listener of each slider (never shown itself), it opens on a popup-menu
// click (right button or Control) the menu of that slider's parameter:
// MIDI learn with its box, controller, channel and value range of the
// parameter's map entry, clearing and restoring entries, and map files.
//
// Threads: message thread only. The menu, the boxes and the choosers run
// modal loops through ModalCalls. It writes the processor's midiMap and
// midiLearnIndex, which the audio thread reads (and, while learning,
// writes): every field is an atomic int32 written whole.

#include <juce_gui_basics/juce_gui_basics.h>

class OstrilonAudioProcessor;

// Item ids of the MIDI-learn menu; 0 = dismissed.
enum MidiLearnMenuItem : int
{
    StartMidiLearnItem = 1,
    MidiCcItemBase = 200,      // + controller 0..127
    MidiChannelItemBase = 400, // + channel 0..16 (0 = any)
    MinValueItemBase = 600,    // + value 0..127
    MaxValueItemBase = 800,    // + value 0..127
    UnassignParameterItem = 1001,
    DefaultParameterItem = 1002,
    UnassignAllItem = 1003,
    DefaultAllItem = 1004,
    LoadMidiMapItem = 1005,
    SaveMidiMapItem = 1006
};

inline constexpr juce::uint32 MenuDangerColour = 0xFFEE1100;
inline constexpr juce::uint32 MenuMapColour = 0xFF999900;

class CContextMenu : public juce::Component
{
public:
    explicit CContextMenu (OstrilonAudioProcessor* processor);
    ~CContextMenu() override;

    void mouseUp (const juce::MouseEvent& event) override;

    // Builds, shows and carries out the menu of parameter paramIndex (0..19).
    void OpenMidiLearnMenu (int paramIndex);

    // The menu of parameter paramIndex as it stands now.
    juce::PopupMenu BuildMidiLearnMenu (int paramIndex) const;

    // Carries out the menu item itemId (0 = dismissed) for parameter paramIndex.
    void PerformMidiLearnCommand (int paramIndex, int itemId);

private:
    void RunMidiLearn (int paramIndex);
    bool Confirm (const juce::String& title, const juce::String& message);
    void LoadMidiMap();
    void SaveMidiMap();

    OstrilonAudioProcessor* audioProcessor;
    int32_t learnBackup[4] {}; // cc, channel, minValue, maxValue of the entry being learnt

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CContextMenu)
};
