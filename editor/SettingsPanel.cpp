#include "SettingsPanel.h"

#include "PluginProcessor.h"

PnxSettingsPanel::PnxSettingsPanel (OstrilonAudioProcessor& processor, int width, int height)
    : audioProcessor (processor)
{
    setSize (width, height);
    btnClose = std::make_unique<juce::TextButton>();
}

PnxSettingsPanel::~PnxSettingsPanel()
{
    audioProcessor.SaveGlobals();
}

void PnxSettingsPanel::paint (juce::Graphics&) {}

void PnxSettingsPanel::resized() {}

void PnxSettingsPanel::buttonClicked (juce::Button*) {}

void PnxSettingsPanel::comboBoxChanged (juce::ComboBox*) {}

void PnxSettingsPanel::CreateCheckbox (juce::String, juce::String, bool) {}

void PnxSettingsPanel::SetGlobalSetting (juce::String, double) {}

void PnxSettingsPanel::ShowSettingsWindow (const EditorLink&) {}

void PnxSettingsPanel::Close (const EditorLink&) {}
