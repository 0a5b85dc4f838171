#include "PluginProcessor.h"

void OstrilonAudioProcessor::getStateInformation (juce::MemoryBlock& destData) { destData.reset(); }
void OstrilonAudioProcessor::setStateInformation (const void*, int) {}
