#include "CContextMenu.h"

#include "PluginProcessor.h"

CContextMenu::CContextMenu (OstrilonAudioProcessor* processor) : audioProcessor (processor) {}

CContextMenu::~CContextMenu() = default;

void CContextMenu::mouseUp (const juce::MouseEvent&) {}

void CContextMenu::OpenMidiLearnMenu (int) {}

juce::PopupMenu CContextMenu::BuildMidiLearnMenu (int) const { return {}; }

void CContextMenu::PerformMidiLearnCommand (int, int) {}

void CContextMenu::RunMidiLearn (int) {}

bool CContextMenu::Confirm (const juce::String&, const juce::String&) { return false; }

void CContextMenu::LoadMidiMap() {}

void CContextMenu::SaveMidiMap() {}
