/*
 * Turns popup-menu clicks on parameter controls into the MIDI-learn menu of the clicked control's
 * parameter, then carries out the chosen item on that parameter's map entry. mouseUp finds the
 * parameter from the clicked component's ID. OpenMidiLearnMenu builds the menu with
 * BuildMidiLearnMenu, shows it modally and hands the chosen id to PerformMidiLearnCommand. That
 * method either runs one of the fixed commands (learn, clear, restore defaults, map files) or
 * stores one field decoded from a sub-menu's id range. Every box and chooser runs through
 * ModalCalls, and code after a modal call keeps the processor in a local pointer because this
 * component may be deleted meanwhile.
 */
#include "CContextMenu.h"

#include "ModalCalls.h"
#include "PluginProcessor.h"

#include <array>

using namespace Ostrilonparam;

namespace
{
// Shows the placeholder text instead of the number when value equals placeholderValue: channel 0
// gives "OMNI", channel 5 gives "5".
juce::String decimalOr (int value, int placeholderValue, const char* placeholder)
{
    return value == placeholderValue ? juce::String (placeholder) : juce::String (value);
}

// Sets cc -1, which the menu shows as "Not assigned", channel 0 (OMNI) and the full 0..127 range,
// in set's order cc, channel, min, max; the spare fields are zeroed.
void unassign (OstrilonAudioProcessor::MidiMapEntry& entry)
{
    entry.set (-1, 0, 0, 127);
    std::fill (std::begin (entry.spare), std::end (entry.spare), 0);
}
} // namespace

CContextMenu::CContextMenu (OstrilonAudioProcessor* processor) : audioProcessor (processor) {}

CContextMenu::~CContextMenu() = default;

void CContextMenu::mouseUp (const juce::MouseEvent& event)
{
    constexpr int popupMenuFlags = juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::ctrlModifier; // 0x22
    // Plain left clicks and events with no source component open nothing.
    if ((event.mods.getRawFlags() & popupMenuFlags) == 0 || event.eventComponent == nullptr)
        return;

    // An ID that names no parameter gives a negative index, and nothing opens.
    const int index = audioProcessor->getIntParamIdFromTextId (event.eventComponent->getComponentID());
    if (index >= 0)
        OpenMidiLearnMenu (index);
}

void CContextMenu::OpenMidiLearnMenu (int paramIndex)
{
    // Out-of-range indices are ignored here as well as in PerformMidiLearnCommand, since both
    // methods are public.
    if (paramIndex < 0 || paramIndex >= NumParams)
        return;

    const auto menu = BuildMidiLearnMenu (paramIndex);
    // The SafePointer becomes null if this component is deleted while the menu is up.
    const SafePointer<CContextMenu> alive (this);
    const int chosen = ModalCalls::current().showMenu (menu, juce::PopupMenu::Options());

    // The host may close the editor, and with it this menu, during the menu's modal loop.
    if (alive != nullptr)
        PerformMidiLearnCommand (paramIndex, chosen);
}

juce::PopupMenu CContextMenu::BuildMidiLearnMenu (int paramIndex) const
{
    jassert (paramIndex >= 0 && paramIndex < NumParams);
    const auto& entry = audioProcessor->midiMap[paramIndex];
    // Relaxed loads give a snapshot used only for ticks and titles; the menu is built again each
    // time OpenMidiLearnMenu runs, so it shows the entry as it stands then.
    const int cc = entry.cc.load (std::memory_order_relaxed);
    const int channel = entry.channel.load (std::memory_order_relaxed);
    const int minValue = entry.minValue.load (std::memory_order_relaxed);
    const int maxValue = entry.maxValue.load (std::memory_order_relaxed);

    juce::PopupMenu controllers;
    for (int n = 0; n < 128; ++n)
    {
        // getControllerName returns nullptr for numbers without a name, so those items show only
        // the number.
        const char* name = juce::MidiMessage::getControllerName (n);
        // The item id is MidiCcItemBase plus the controller, so controller 7 is id 207 and is
        // ticked when cc is 7; a cc of -1 ticks none.
        controllers.addItem (MidiCcItemBase + n, juce::String (n) + " " + (name != nullptr ? juce::String (name) : juce::String()),
                             true, n == cc);
    }

    juce::PopupMenu channels;
    // Channel 0 means any channel; ids run from 400 for OMNI to 416 for channel 16.
    channels.addItem (MidiChannelItemBase, "OMNI", true, channel == 0);
    for (int c = 1; c <= 16; ++c)
        channels.addItem (MidiChannelItemBase + c, juce::String (c), true, c == channel);

    juce::PopupMenu minValues, maxValues;
    for (int v = 0; v < 128; ++v)
    {
        // The same 0..127 values sit in two separate id ranges, 600.. for the minimum and 800..
        // for the maximum, so the chosen id alone tells which field to set.
        minValues.addItem (MinValueItemBase + v, juce::String (v), true, v == minValue);
        maxValues.addItem (MaxValueItemBase + v, juce::String (v), true, v == maxValue);
    }

    const juce::Colour danger (MenuDangerColour);
    const juce::Colour map (MenuMapColour);

    juce::PopupMenu menu;
    menu.addSectionHeader (FxParams[paramIndex].name);
    menu.addSeparator();
    menu.addColouredItem (StartMidiLearnItem, "Start MIDI Learn", danger);
    menu.addSeparator();
    // Each sub-menu title shows the current value, for example "MIDI CC (7)" or "MIDI Channel
    // (OMNI)".
    menu.addSubMenu ("MIDI CC (" + (cc < 0 ? juce::String ("Not assigned") : juce::String (cc)) + ")", controllers);
    menu.addSubMenu ("MIDI Channel (" + decimalOr (channel, 0, "OMNI") + ")", channels);
    menu.addSubMenu ("Min. Value (" + juce::String (minValue) + ")", minValues);
    menu.addSubMenu ("Max. Value (" + juce::String (maxValue) + ")", maxValues);
    menu.addSeparator();
    menu.addColouredItem (UnassignParameterItem, "Unassign this parameter", map);
    menu.addColouredItem (DefaultParameterItem, "Assign default values", map);
    menu.addSeparator();
    menu.addColouredItem (UnassignAllItem, "Unassign all parameters", map);
    menu.addColouredItem (DefaultAllItem, "Assign all to default", map);
    menu.addSeparator();
    menu.addColouredItem (LoadMidiMapItem, "Load MIDI Map from file", map);
    menu.addColouredItem (SaveMidiMapItem, "Save MIDI Map to file", map);
    return menu;
}

void CContextMenu::PerformMidiLearnCommand (int paramIndex, int itemId)
{
    if (paramIndex < 0 || paramIndex >= NumParams)
        return;

    auto& map = audioProcessor->midiMap;
    auto& entry = map[paramIndex];

    switch (itemId)
    {
        // A dismissed menu returns 0 and changes nothing.
        case 0:
            return;
        case StartMidiLearnItem:
            RunMidiLearn (paramIndex);
            return;
        case UnassignParameterItem:
            // Each clearing or restoring command asks first and changes nothing unless YES is
            // chosen.
            if (Confirm ("Reset parameter?", "Are you sure you want to reset this parameter?"))
                unassign (entry);
            return;
        case DefaultParameterItem:
            if (Confirm ("Assign default values?", "Are you sure you want to restore this parameter to its default values?"))
                entry.setDefault (paramIndex);
            return;
        case UnassignAllItem:
            if (Confirm ("Reset whole map?", "Are you sure you want to reset all parameters?"))
                for (auto& each : map)
                    unassign (each);
            return;
        case DefaultAllItem:
            if (Confirm ("Revert to default?", "Are you sure you want to revert all parameters to their default values?"))
                for (int i = 0; i < NumParams; ++i)
                    map[i].setDefault (i);
            return;
        case LoadMidiMapItem:
            LoadMidiMap();
            return;
        case SaveMidiMapItem:
            SaveMidiMap();
            return;
        default:
            break;
    }

    // One field of the entry, from the sub-menus. Ids between the items'
    // ranges (no menu offers them) change nothing.
    const auto inRange = [itemId] (int base, int count) { return itemId >= base && itemId < base + count; };
    // The ranges 200..327, 400..416, 600..727 and 800..927 do not overlap, so the order of these
    // checks does not change the result; item 805, for example, sets maxValue to 5.
    if (inRange (MaxValueItemBase, 128))
        entry.maxValue.store (itemId - MaxValueItemBase, std::memory_order_relaxed);
    else if (inRange (MinValueItemBase, 128))
        entry.minValue.store (itemId - MinValueItemBase, std::memory_order_relaxed);
    else if (inRange (MidiChannelItemBase, 17))
        entry.channel.store (itemId - MidiChannelItemBase, std::memory_order_relaxed);
    else if (inRange (MidiCcItemBase, 128))
        entry.cc.store (itemId - MidiCcItemBase, std::memory_order_relaxed);
}

void CContextMenu::RunMidiLearn (int paramIndex)
{
    // After the box only locals are used: the host may close the editor, and
    // with it this menu, while the box is open, and learning must end anyway.
    auto* processor = audioProcessor;
    auto& entry = processor->midiMap[paramIndex];
    // The four fields are saved in the member and also in a local copy; only the local copy is
    // read after the box, since the member goes away with the component.
    learnBackup[0] = entry.cc.load (std::memory_order_relaxed);
    learnBackup[1] = entry.channel.load (std::memory_order_relaxed);
    learnBackup[2] = entry.minValue.load (std::memory_order_relaxed);
    learnBackup[3] = entry.maxValue.load (std::memory_order_relaxed);
    const std::array<int32_t, 4> backup { learnBackup[0], learnBackup[1], learnBackup[2], learnBackup[3] };

    // Publishing the index starts learning; from here the audio thread may write captured
    // controller data into this entry.
    processor->midiLearnIndex.store (paramIndex, std::memory_order_seq_cst);

    // showAlertBox returns the index of the pressed button, so 0 is "OK, Done."; "Abort" or any
    // other result counts as not done.
    const bool done = ModalCalls::current().showAlertBox (juce::MessageBoxOptions()
                                                              .withIconType (juce::MessageBoxIconType::InfoIcon)
                                                              .withTitle ("MIDI Learn")
                                                              .withMessage ("Move any controller on your MIDI device. "
                                                                            "Close this window when you're done.")
                                                              .withButton ("OK, Done.")
                                                              .withButton ("Abort"))
                      == 0;

    // Returns once no capture is still writing, so the restore below is final.
    processor->stopMidiLearn();

    // On abort the entry gets back the four values saved before learning began.
    if (! done)
        entry.set (backup[0], backup[1], backup[2], backup[3]);
}

bool CContextMenu::Confirm (const juce::String& title, const juce::String& message)
{
    // True only for the first button, YES.
    return ModalCalls::current().showAlertBox (juce::MessageBoxOptions()
                                                   .withIconType (juce::MessageBoxIconType::QuestionIcon)
                                                   .withTitle (title)
                                                   .withMessage (message)
                                                   .withButton ("YES")
                                                   .withButton ("NO"))
           == 0;
}

void CContextMenu::LoadMidiMap()
{
    ModalCalls::FileRequest request;
    request.title = "Open file...";
    // The chooser starts in the current working directory and lists every file.
    request.initialFileOrDirectory = juce::File::getCurrentWorkingDirectory();
    request.filePatterns = "*";
    request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

    auto* processor = audioProcessor; // this menu may be gone after the chooser
    const auto path = ModalCalls::current().chooseFile (request);
    // An empty path returns here, and nothing is loaded.
    if (path.isEmpty())
        return;

    // A failed load changes nothing else here; it only queues a warning through showNoticeAsync.
    if (! processor->LoadMidiMapFromFile (path))
        ModalCalls::current().showNoticeAsync (juce::MessageBoxOptions()
                                                   .withIconType (juce::MessageBoxIconType::WarningIcon)
                                                   .withTitle ("MIDI Map")
                                                   .withMessage ("This file does not contain a valid MIDI map")
                                                   .withButton ("Ouch..."));
}

void CContextMenu::SaveMidiMap()
{
    ModalCalls::FileRequest request;
    request.title = "Save as...";
    // The chooser proposes MidiMap.xml in the working directory, and its flags ask before an
    // existing file is overwritten.
    request.initialFileOrDirectory = juce::File::getCurrentWorkingDirectory().getChildFile ("MidiMap.xml");
    request.filePatterns = "*";
    request.flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                    | juce::FileBrowserComponent::warnAboutOverwriting;

    auto* processor = audioProcessor; // this menu may be gone after the chooser
    const auto path = ModalCalls::current().chooseFile (request);
    // An empty path saves nothing.
    if (path.isNotEmpty())
        processor->SaveMidiMapToFile (path);
}
