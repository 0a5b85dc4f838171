#include "PluginProcessor.h"

int OstrilonAudioProcessor::getNumPrograms() { return numPrograms; }
int OstrilonAudioProcessor::getCurrentProgram() { return currentProgram; }

void OstrilonAudioProcessor::setCurrentProgram (int index)
{
    if (index == currentProgram)
        return;
    currentProgram = index;
}

const juce::String OstrilonAudioProcessor::getProgramName (int index)
{
    return juce::String::fromUTF8 (programs[index].name);
}

void OstrilonAudioProcessor::changeProgramName (int, const juce::String&) {}

void OstrilonAudioProcessor::RecallProgram (PnxProgramStruct&) {}

OstrilonAudioProcessor::PnxProgramStruct OstrilonAudioProcessor::GenerateInitProgram (int)
{
    PnxProgramStruct program;
    std::memset (&program, 0, sizeof (program));
    return program;
}
