// The processor as the host sees it: answers, buses, layouts, the engine guard.

#include "TestHelpers.h"

using namespace testing_support;
using namespace Ostrilonparam;

using ProcessorShellTest = ProcessorTest;

TEST_F (ProcessorShellTest, HostFacingAnswers)
{
    EXPECT_EQ (processor->getName(), "Ostrilon");
    EXPECT_EQ (processor->getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (processor->acceptsMidi());
    EXPECT_TRUE (processor->producesMidi());
    EXPECT_FALSE (processor->isMidiEffect());
    EXPECT_TRUE (processor->hasEditor());
    // 128 programs, one for each MIDI program number.
    EXPECT_EQ (processor->getNumPrograms(), 128);
    EXPECT_EQ (processor->getBusCount (true), 1);
    EXPECT_EQ (processor->getBusCount (false), 1);
    EXPECT_EQ (processor->getBus (true, 0)->getName(), "Ostrilon IN");
    EXPECT_EQ (processor->getBus (false, 0)->getName(), "Ostrilon OUT");
    // One stereo bus in each direction gives two channels each way.
    EXPECT_EQ (processor->getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor->getTotalNumOutputChannels(), 2);
    EXPECT_FALSE (processor->supportsDoublePrecisionProcessing());
}

TEST_F (ProcessorShellTest, OnlyStereoInToStereoOutIsAccepted)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set input;
        Set output;
        bool accepted;
    };
    // Only stereo in with stereo out is accepted; a mono, disabled or surround bus on either side
    // is refused.
    const Case cases[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::mono(), Set::mono(), false },
        { Set::stereo(), Set::disabled(), false },
        { Set::create5point1(), Set::create5point1(), false },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (processor->checkBusesLayoutSupported (layout), c.accepted)
            << c.input.getDescription() << " -> " << c.output.getDescription();
    }
}

TEST_F (ProcessorShellTest, DataFolderIsUnderTheUsersConfigFolder)
{
    // Compared as a whole string, including the trailing slash.
    const auto expected = juce::File ("~/.config").getFullPathName() + "/Wendlowe/Ostrilon/";
    EXPECT_EQ (processor->dataFolder, expected);
    EXPECT_TRUE (processor->dataFolder.startsWith (juce::String (getenv ("HOME"))));
}

TEST_F (ProcessorShellTest, EngineIsReadyAfterConstruction)
{
    // State right after construction: the engine is free, the rate is 44100, the decimation factor
    // is 0, the gain is 1, no MIDI learn is pending (-1), and every map slot holds the defaults.
    EXPECT_FALSE (processor->engineBusy.load());
    EXPECT_EQ (processor->engineSampleRate.load(), 44100.0f);
    EXPECT_EQ (processor->decimationFactor.load(), 0);
    EXPECT_EQ (processor->outputGain, 1.0f);
    EXPECT_EQ (processor->midiLearnIndex.load(), -1);
    EXPECT_NE (processor->engine, nullptr);
    for (int i = 0; i < NumParams; ++i)
    {
        EXPECT_EQ (processor->midiMap[i].cc.load(), -1);
        EXPECT_EQ (processor->midiMap[i].channel.load(), 0);
        EXPECT_EQ (processor->midiMap[i].minValue.load(), 0);
        EXPECT_EQ (processor->midiMap[i].maxValue.load(), 127);
    }
}

TEST_F (ProcessorShellTest, BusyEngineTakesNoPushAndSendsNoEcho)
{
    mapParameter (*processor, Dry_Inp, 7);
    drainEchoes (*processor);
    // While busy, setValue still stores the new value but pushes nothing to the engine and queues
    // no echo.
    processor->engineBusy = true;
    processor->params[Dry_Inp]->setValue (0.0f);
    EXPECT_EQ (processor->params[Dry_Inp]->getValue(), 0.0f);
    EXPECT_TRUE (drainEchoes (*processor).empty());
    EXPECT_EQ (processor->acquireEngine(), nullptr);

    processor->engineBusy = false;
    auto* engine = processor->acquireEngine();
    ASSERT_NE (engine, nullptr);
    EXPECT_EQ (engine->dryLevel, 1.0f); // the change made while busy never arrived
    processor->releaseEngine();
}

TEST_F (ProcessorShellTest, GenericEditorServesForNow)
{
    // The caller owns the editor that createEditor returns; the unique_ptr deletes it at the end
    // of the test.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_GT (editor->getWidth(), 0);
}
