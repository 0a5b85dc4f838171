// MIDI controllers through JUCE's VST3 hosting, the way a VST3 host sends
// them: the host asks the plug-in's IMidiMapping which parameter stands for a
// controller and sends a parameter change; JUCE's client turns that back into
// a controller event for the processor, whose echo leaves through the event
// output bus.

#include "HostedBundle.h"

#include <array>
#include <memory>
#include <vector>

namespace
{
juce::File dataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Wendlowe")
        .getChildFile ("Ostrilon");
}

using hostedbundle::load;

using Bytes = std::array<int, 3>;

std::vector<Bytes> controllersIn (const juce::MidiBuffer& buffer)
{
    std::vector<Bytes> result;
    for (const auto metadata : buffer)
    {
        const auto message = metadata.getMessage();
        if (message.isController())
            result.push_back ({ message.getRawData()[0], message.getControllerNumber(), message.getControllerValue() });
    }
    return result;
}

juce::MidiBuffer runBlock (juce::AudioPluginInstance& instance, const juce::MidiBuffer& midiIn = {})
{
    juce::AudioBuffer<float> audio (2, 256);
    audio.clear();
    juce::MidiBuffer midi (midiIn);
    instance.processBlock (audio, midi);
    return midi;
}
} // namespace

TEST (HostedMidi, MappedControllersMoveTheirParametersAndAreEchoed)
{
    // Spring Decay on controller 74 (any channel), Digital Decay on 75 (channel 3).
    ASSERT_TRUE (dataFolder().createDirectory());
    ASSERT_TRUE (dataFolder().getChildFile ("MidiMap.xml").replaceWithText (
        "<OTLMIDIMAP>"
        "<PARAM ID=\"Spr_Dcy\" CC=\"74\" Channel=\"0\" Min=\"0\" Max=\"127\"/>"
        "<PARAM ID=\"Dig_Dcy\" CC=\"75\" Channel=\"3\" Min=\"0\" Max=\"127\"/>"
        "</OTLMIDIMAP>"));

    auto instance = load();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (44100.0, 256);
    runBlock (*instance); // sends whatever construction queued

    juce::MidiBuffer in;
    in.addEvent (juce::MidiMessage::controllerEvent (1, 74, 100), 0);
    in.addEvent (juce::MidiMessage::controllerEvent (3, 75, 20), 8);
    in.addEvent (juce::MidiMessage::controllerEvent (1, 20, 64), 16); // unmapped: no echo
    in.addEvent (juce::MidiMessage::controllerEvent (1, 75, 90), 24); // another channel: no echo
    auto echoes = controllersIn (runBlock (*instance, in));

    std::sort (echoes.begin(), echoes.end());
    const std::vector<Bytes> expected = { { 0xB0, 74, 100 }, { 0xB2, 75, 20 } };
    EXPECT_EQ (echoes, expected);

    // Nothing more in the next block.
    EXPECT_TRUE (controllersIn (runBlock (*instance)).empty());

    // JUCE's hosting hands the plug-in's own parameter changes to the plug-in's
    // edit controller only; its AudioProcessorParameter keeps the value it
    // last knew. What the host keeps is the plug-in's state: a second
    // instance given that state shows the moved parameters.
    juce::MemoryBlock state;
    instance->getStateInformation (state);
    auto restored = load();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    EXPECT_EQ (restored->getParameters()[2]->getValue(), 100.0f / 127.0f);
    EXPECT_EQ (restored->getParameters()[11]->getValue(), 20.0f / 127.0f);

    instance->releaseResources();
}
