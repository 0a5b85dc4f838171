// The built bundle, loaded through JUCE's VST3 hosting as a host loads it.

#include "HostedBundle.h"

#include <memory>

using hostedbundle::load;
using hostedbundle::scan;

// Exactly one type is expected, and its fields must match the plug-in's description. The category
// is only required to contain "Reverb", which leaves room for other parts in that string.
TEST (HostedBundle, ScanDescribesTheEffect)
{
    auto types = scan();
    // Guarantees that types[0] exists before the next line dereferences it.
    ASSERT_EQ (types.size(), 1);
    const auto& description = *types[0];
    EXPECT_EQ (description.name, "Ostrilon");
    EXPECT_EQ (description.manufacturerName, "Wendlowe");
    EXPECT_EQ (description.version, "1.0.2");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_TRUE (description.category.contains ("Reverb")) << description.category;
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
}

// The hosted instance must report what the processor declares: no tail, MIDI in and out, two
// channels each way and an editor.
TEST (HostedBundle, InstanceAnswersLikeTheProcessor)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getName(), "Ostrilon");
    EXPECT_EQ (instance->getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (instance->acceptsMidi());
    EXPECT_TRUE (instance->producesMidi());
    EXPECT_EQ (instance->getTotalNumInputChannels(), 2);
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);
    EXPECT_TRUE (instance->hasEditor());
}

TEST (HostedBundle, TwentyParametersInTableOrderWithTheirDefaults)
{
    struct Row
    {
        const char* name;
        float defaultValue;
    };
    // The defaults in parameter order, normalized. Spring Reverb Level's 32/127 is about 0.252,
    // Dry Input Level's 1.0 is the top of its range, and Effect Routing's 0.5 is the middle of its
    // range.
    const Row rows[] = {
        { "Spring Low Pass", 64.0f / 127.0f },        { "Spring High Pass", 64.0f / 127.0f },
        { "Spring Decay", 64.0f / 127.0f },           { "Spring Damping", 64.0f / 127.0f },
        { "Spring Tension", 64.0f / 127.0f },         { "Spring Timbre", 64.0f / 127.0f },
        { "Spring Dispersion", 64.0f / 127.0f },      { "Spring Stereo Width", 0.0f },
        { "Spring Reverb Level", 32.0f / 127.0f },    { "Digital Low Shelf", 100.0f / 127.0f },
        { "Digital High Shelf", 20.0f / 127.0f },     { "Digital Decay", 64.0f / 127.0f },
        { "Digital Damping", 64.0f / 127.0f },        { "Digital Pre-Delay", 64.0f / 127.0f },
        { "Digital Early Reflections", 64.0f / 127.0f }, { "Digital Diffusion", 64.0f / 127.0f },
        { "Digital Room Size", 64.0f / 127.0f },      { "Digital Reverb Level", 32.0f / 127.0f },
        { "Dry Input Level", 1.0f },                  { "Effect Routing", 0.5f },
    };

    auto instance = load();
    ASSERT_NE (instance, nullptr);
    const auto& parameters = instance->getParameters();
    // At least 20 rather than exactly 20, because the client appends parameters of its own.
    ASSERT_GE (parameters.size(), 20);

    // The plug-in's own parameters come first; JUCE's client adds its bypass
    // switch, program parameter and MIDI controller parameters after them.
    for (int i = 0; i < 20; ++i)
    {
        SCOPED_TRACE (i);
        // A length limit of 100 keeps every name untruncated, so the comparison is exact.
        EXPECT_EQ (parameters[i]->getName (100), rows[i].name);
        EXPECT_NEAR (parameters[i]->getDefaultValue(), rows[i].defaultValue, 1.0e-6);
    }
    // Every appended parameter must differ from all 20 names, so none of the plug-in's own
    // parameters appears twice.
    for (int i = 20; i < parameters.size(); ++i)
        for (const auto& row : rows)
            EXPECT_NE (parameters[i]->getName (100), row.name);
}

TEST (HostedBundle, OnlyStereoInToStereoOutIsAccepted)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);

    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set input;
        Set output;
        bool accepted;
    };
    // Each case gives one input bus and one output bus.
    const Case cases[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::mono(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
        // VST3 switches buses off with activateBus, which JUCE's client always
        // grants: it then feeds the processor silence on its stereo input.
        { Set::disabled(), Set::stereo(), true },
    };
    // Each case builds a fresh layout and only asks whether it is supported. The checks after the
    // loop confirm that the instance is still stereo in and stereo out.
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (instance->checkBusesLayoutSupported (layout), c.accepted)
            << c.input.getDescription() << " -> " << c.output.getDescription();
    }
    EXPECT_EQ (instance->getTotalNumInputChannels(), 2);
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);
}

// Sends an impulse of 0.5 on the left channel's first sample, then silence, for 8 blocks of 256
// samples (about 46 ms at 44100 Hz). Every output sample must be finite and within ±1.
TEST (HostedBundle, ProcessesStereoAudio)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (44100.0, 256);

    juce::AudioBuffer<float> audio (2, 256);
    juce::MidiBuffer midi;
    for (int block = 0; block < 8; ++block)
    {
        // The input is rewritten before each block because processBlock leaves its output in the
        // same buffer.
        for (int i = 0; i < 256; ++i)
        {
            audio.setSample (0, i, i == 0 && block == 0 ? 0.5f : 0.0f);
            audio.setSample (1, i, 0.0f);
        }
        instance->processBlock (audio, midi);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 256; ++i)
            {
                // ASSERT stops at the first bad sample instead of reporting all 512 of the block.
                ASSERT_TRUE (std::isfinite (audio.getSample (channel, i)));
                ASSERT_LE (std::abs (audio.getSample (channel, i)), 1.0f);
            }
    }
    // Pairs with the prepareToPlay call.
    instance->releaseResources();
}
