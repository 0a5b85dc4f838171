#include "PluginProcessor.h"

void OstrilonAudioProcessor::loadGlobals() {}
void OstrilonAudioProcessor::SaveGlobals() {}
