#include "PluginProcessor.h"

void OstrilonAudioProcessor::SaveMidiMapToFile (juce::String) {}
bool OstrilonAudioProcessor::LoadMidiMapFromFile (juce::String) { return false; }
