#include "PluginProcessor.h"

#include "COstrilon.h"

void OstrilonAudioProcessor::ProcessMidiMessage (juce::MidiMessage message)
{
    auto* activeEngine = acquireEngine();
    if (activeEngine == nullptr)
        return;

    const auto* bytes = message.getRawData();
    if (message.getRawDataSize() >= 3 && (bytes[0] & 0xF0) == 0x90 && bytes[2] != 0)
        activeEngine->spring->Kick (static_cast<float> (bytes[2]) / 127.0f);

    releaseEngine();
}
