#include "TestHelpers.h"

namespace testing_support
{
juce::File dataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Wendlowe")
        .getChildFile ("Ostrilon");
}

void resetDataFolder()
{
    dataFolder().deleteRecursively();
}

std::vector<ControllerEchoQueue::Message> drainEchoes (OstrilonAudioProcessor& processor)
{
    std::vector<ControllerEchoQueue::Message> echoes;
    ControllerEchoQueue::Message message;
    while (processor.midiOutBuffer.pop (message))
        echoes.push_back (message);
    return echoes;
}

juce::MidiBuffer runBlock (OstrilonAudioProcessor& processor, juce::AudioBuffer<float>& audio,
                           const juce::MidiBuffer& midiIn)
{
    juce::MidiBuffer midi (midiIn);
    midi.ensureSize (2048);
    processor.processBlock (audio, midi);
    return midi;
}

void mapParameter (OstrilonAudioProcessor& processor, int index, int cc, int channel)
{
    auto& entry = processor.midiMap[index];
    entry.cc = cc;
    entry.channel = channel;
    entry.minValue = 0;
    entry.maxValue = 127;
}
} // namespace testing_support
