#include "PluginProcessor.h"

bool OstrilonAudioProcessor::LoadProgramBankFromFile (juce::String) { return false; }
bool OstrilonAudioProcessor::SaveProgramBankToFile (juce::String) { return false; }
void OstrilonAudioProcessor::GetFactoryBank (bool) {}
bool OstrilonAudioProcessor::LoadProgramFromFile (juce::String) { return false; }
bool OstrilonAudioProcessor::SaveProgramToFile (juce::String) { return false; }

void OstrilonAudioProcessor::loadStartupBank()
{
    if (! LoadProgramBankFromFile (bankFilePath))
        GetFactoryBank (false);
}
