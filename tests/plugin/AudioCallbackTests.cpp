// Preparing to play and the audio callback: rates and decimation, engine
// rebuilds, busy silence, the output stage, the routings, MIDI timing and the
// echo drain, and robustness against odd blocks and bad input.

#include "OutputStage.h"
#include "TestHelpers.h"

#include <cmath>

using namespace testing_support;
using namespace Ostrilonparam;

namespace
{
// The left channel gets one sample of the given amplitude at index 0 and the right gets half of
// it, inverted: 0.5 gives 0.5 and -0.25.
juce::AudioBuffer<float> impulseBlock (int numSamples, float amplitude = 0.5f)
{
    juce::AudioBuffer<float> audio (2, numSamples);
    audio.clear();
    audio.setSample (0, 0, amplitude);
    audio.setSample (1, 0, -amplitude * 0.5f);
    return audio;
}

// Each sample is uniform in [-0.5, 0.5), so every input stays well inside the clipper's range.
juce::AudioBuffer<float> noiseBlock (int numSamples, juce::Random& random)
{
    juce::AudioBuffer<float> audio (2, numSamples);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < numSamples; ++i)
            audio.setSample (channel, i, random.nextFloat() - 0.5f);
    return audio;
}

// Converts an integer in the parameter's 0..maxValue range to its normalised value and sets it
// with host notification, as an edit from the host would be.
void setInteger (OstrilonAudioProcessor& processor, int index, int value)
{
    processor.params[(size_t) index]->setValueNotifyingHost (toNormalised (value, FxParams[index].maxValue));
}
} // namespace

TEST (OutputStage, SoftClipperTable)
{
    // Small inputs come out just below themselves, 1.0 comes out near 0.852, and everything from
    // 1.5 upward saturates to exactly ±1. NaN passes through unchanged.
    EXPECT_NEAR (OutputStage::softClip (0.3f), 0.296144f, 1.0e-6f);
    EXPECT_NEAR (OutputStage::softClip (1.0f), 0.852129f, 1.0e-6f);
    EXPECT_EQ (OutputStage::softClip (0.0f), 0.0f);
    for (float x : { 1.5f, 2.0f, 10.0f, 1.0e30f })
    {
        EXPECT_EQ (OutputStage::softClip (x), 1.0f) << x;
        EXPECT_EQ (OutputStage::softClip (-x), -1.0f) << x;
    }
    EXPECT_TRUE (std::isnan (OutputStage::softClip (std::numeric_limits<float>::quiet_NaN())));
}

TEST (OutputStage, DrySmootherRisesAndSettlesJustAboveOne)
{
    // In float, 1 − 0.99 is not exactly 0.01, and the test below expects the smoother to settle
    // just above 1 rather than at it.
    EXPECT_EQ (1.0f - 0.99f, 0.0099999905f);
    float level = 0.0f;
    for (int i = 0; i < 100; ++i)
        level = OutputStage::stepDrySmoother (level, 1.0f);
    // This fits 1 − 0.99^100 ≈ 0.634 for a one-pole step toward the target 1.0 with coefficient
    // 0.01.
    EXPECT_NEAR (level, 0.634f, 0.0005f);
    for (int i = 0; i < 10000; ++i)
        level = OutputStage::stepDrySmoother (level, 1.0f);
    EXPECT_NEAR (level, 1.0000856f, 2.0e-7f);
}

using AudioCallbackTest = ProcessorTest;

// In this table the engine runs at 48000 only for exact multiples of 48000 and at 44100 otherwise.
// The factor is floor(host / engine) − 1: for example, 100000 / 44100 ≈ 2.27 gives 1, and hosts
// below the engine rate give -1.
TEST_F (AudioCallbackTest, RateTable)
{
    struct Row
    {
        double hostRate;
        float engineRate;
        int factor;
    };
    const Row rows[] = {
        { 48000.0, 48000.0f, 0 },  { 96000.0, 48000.0f, 1 },  { 192000.0, 48000.0f, 3 }, { 384000.0, 48000.0f, 7 },
        { 44100.0, 44100.0f, 0 },  { 88200.0, 44100.0f, 1 },  { 176400.0, 44100.0f, 3 }, { 352800.0, 44100.0f, 7 },
        { 22050.0, 44100.0f, -1 }, { 32000.0, 44100.0f, -1 }, { 64000.0, 44100.0f, 0 },  { 100000.0, 44100.0f, 1 },
        { 47999.0, 44100.0f, 0 },  { 96000.5, 44100.0f, 1 },
    };
    for (const auto& row : rows)
    {
        processor->prepareToPlay (row.hostRate, 512);
        EXPECT_EQ (processor->engineSampleRate.load(), row.engineRate) << row.hostRate;
        EXPECT_EQ (processor->decimationFactor.load(), row.factor) << row.hostRate;
        // Each prepare must also leave the busy flag clear, or the next callback would output
        // silence.
        EXPECT_FALSE (processor->engineBusy.load());
    }
}

// The first step, 88200, gives no echo, so the fixture's engine is already at 44100. Only a change
// of engine rate (to 96000's 48000, and back with 32000) rebuilds the engine and echoes each of
// the two mapped parameters once. 96000 followed by 48000 keeps the rate, so it echoes nothing.
TEST_F (AudioCallbackTest, RebuildOnlyOnAChangeOfEngineRateAndThenEchoEachMappedParameterOnce)
{
    mapParameter (*processor, Spr_Dcy, 21, 3);
    mapParameter (*processor, Routing, 22);
    drainEchoes (*processor);

    struct Step
    {
        double rate;
        size_t echoes;
    };
    const Step steps[] = { { 88200.0, 0 }, { 44100.0, 0 }, { 44100.0, 0 }, { 96000.0, 2 }, { 48000.0, 0 }, { 32000.0, 2 } };
    for (const auto& step : steps)
    {
        processor->prepareToPlay (step.rate, 512);
        const auto echoes = drainEchoes (*processor);
        ASSERT_EQ (echoes.size(), step.echoes) << step.rate;
        if (step.echoes == 2)
        {
            // 0xB2 is a control change on MIDI channel 3, where Spr_Dcy was mapped. Its echo
            // carries CC 21 with the current value 64, and the Routing echo carries CC 22 with
            // value 1.
            EXPECT_EQ (echoes[0].status, 0xB2);
            EXPECT_EQ (echoes[0].data1, 21);
            EXPECT_EQ (echoes[0].data2, 64);
            EXPECT_EQ (echoes[1].data1, 22);
            EXPECT_EQ (echoes[1].data2, 1);
        }
    }
}

TEST_F (AudioCallbackTest, RebuiltEngineGetsEveryCurrentValue)
{
    setInteger (*processor, Dry_Inp, 40);
    setInteger (*processor, Routing, 2);
    processor->prepareToPlay (48000.0, 512);
    // acquireEngine hands out the live engine, and each call here is paired with releaseEngine
    // before the test ends.
    auto* engine = processor->acquireEngine();
    ASSERT_NE (engine, nullptr);
    // Values set before the prepare reach the rebuilt engine: the integer 40 becomes a dry level
    // of 40/127.
    EXPECT_EQ (engine->dryLevel, 40.0f / 127.0f);
    EXPECT_EQ (engine->routing, 2);
    processor->releaseEngine();
}

TEST_F (AudioCallbackTest, DecimationAt96kComputesEverySecondSampleAndHoldsIt)
{
    // A factor of 1 computes one sample of each pair and repeats it in the next. The computed
    // sample must also differ from the input, which shows the engine really processed it.
    processor->prepareToPlay (96000.0, 8);
    juce::Random random (1234);
    for (int block = 0; block < 4; ++block)
    {
        auto audio = noiseBlock (8, random);
        const auto input = audio;
        runBlock (*processor, audio);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 8; i += 2)
            {
                EXPECT_EQ (audio.getSample (channel, i + 1), audio.getSample (channel, i));
                EXPECT_NE (audio.getSample (channel, i), input.getSample (channel, i));
            }
    }
}

// A factor of 3 computes every fourth sample. Over 8 blocks of 3 samples, the sample at index 3
// (the first of the second block) is still held, and the one at index 4 is computed, because the
// counter carries over between blocks.
TEST_F (AudioCallbackTest, DecimationCounterCarriesAcrossBlocks)
{
    processor->prepareToPlay (192000.0, 512);
    juce::Random random (99);
    // Blocks of 3 samples against a pattern of 4: the hold continues into the next block.
    std::vector<float> out;
    for (int block = 0; block < 8; ++block)
    {
        auto audio = noiseBlock (3, random);
        runBlock (*processor, audio);
        for (int i = 0; i < 3; ++i)
            out.push_back (audio.getSample (0, i));
    }
    for (size_t i = 1; i < out.size(); ++i)
    {
        const bool computed = i % 4 == 0;
        EXPECT_EQ (out[i] == out[i - 1], ! computed) << i;
    }
}

// The first block computes sample 0 and holds 1 and 2. After the switch to 96000 (factor 1), the
// counter is at 3, above the new factor. Sample 0 is therefore held once, equal to lastLeft, and
// the counter restarts: 1 computed, 2 held, 3 computed, 4 held, 5 computed.
TEST_F (AudioCallbackTest, ACounterBeyondALowerFactorHoldsOnceAndRestarts)
{
    processor->prepareToPlay (192000.0, 512);
    juce::Random random (7);
    auto first = noiseBlock (3, random); // leaves the counter at 3
    runBlock (*processor, first);
    const float lastLeft = first.getSample (0, 2);

    processor->prepareToPlay (96000.0, 512); // same engine rate: the counter carries on
    auto audio = noiseBlock (6, random);
    runBlock (*processor, audio);
    EXPECT_EQ (audio.getSample (0, 0), lastLeft);
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ (audio.getSample (0, i) == audio.getSample (0, i - 1), i % 2 == 0) << i;
}

TEST_F (AudioCallbackTest, BusyEngineGivesSilence)
{
    // The warm-up leaves non-zero held samples, so the checks below show that a busy engine also
    // clears them.
    auto warmUp = impulseBlock (64);
    runBlock (*processor, warmUp);

    processor->engineBusy = true;
    juce::Random random (5);
    auto audio = noiseBlock (64, random);
    runBlock (*processor, audio);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 64; ++i)
            EXPECT_EQ (audio.getSample (channel, i), 0.0f);
    EXPECT_EQ (processor->heldLeft, 0.0f);
    EXPECT_EQ (processor->heldRight, 0.0f);
}

TEST_F (AudioCallbackTest, LoudInputClipsToExactlyOne)
{
    // With both effect levels at 0 and the dry input at 127, a constant ±10 goes through the dry
    // path only. After four blocks of 4096 samples the smoothed dry level is far past the 0.15 at
    // which 10 times it reaches the clipper's saturation at 1.5.
    setInteger (*processor, Spr_Lvl, 0);
    setInteger (*processor, Dig_Lvl, 0);
    setInteger (*processor, Dry_Inp, 127);
    for (float level : { 10.0f, -10.0f })
    {
        juce::AudioBuffer<float> audio (2, 4096);
        for (int block = 0; block < 4; ++block)
        {
            for (int channel = 0; channel < 2; ++channel)
                juce::FloatVectorOperations::fill (audio.getWritePointer (channel), level, 4096);
            runBlock (*processor, audio);
        }
        EXPECT_EQ (audio.getSample (0, 4095), level > 0 ? 1.0f : -1.0f);
        EXPECT_EQ (audio.getSample (1, 4095), level > 0 ? 1.0f : -1.0f);
    }
}

// Each routing gets a fresh processor whose output is compared, sample by sample and with exact
// equality, against a separate COstrilon at 44100 given the same integer values. The reference is
// driven by hand in the order that the routing's name gives.
TEST_F (AudioCallbackTest, EachRoutingChainsTheModelsAsNamed)
{
    juce::Random random (42);
    const auto input = noiseBlock (256, random);

    for (int routing : { 0, 1, 2 })
    {
        SCOPED_TRACE (routing);
        resetDataFolder();
        processor = std::make_unique<OstrilonAudioProcessor>();
        for (int i = 0; i < NumParams; ++i)
            processor->params[(size_t) i]->setValue (processor->params[(size_t) i]->getValue());
        setInteger (*processor, Routing, routing);

        // A fresh engine with the same settings, run by hand.
        COstrilon reference (44100.0f);
        for (int i = 0; i < NumParams; ++i)
        {
            int value = 0;
            // The reference takes the processor's stored values back through toInteger, so both
            // engines see identical integers.
            ASSERT_TRUE (toInteger (processor->params[(size_t) i]->getValue(), FxParams[i].maxValue, value));
            reference.SetParameter (i, value);
        }
        reference.ApplyPendingChanges();
        const float dryTarget = reference.dryLevel;

        // The processor's static dry level and the local copy start from the same 0.25, so both
        // smoothers follow the same path toward dryTarget.
        OutputStage::smDryLevel = 0.25f;
        float dryLevel = 0.25f;

        auto audio = input;
        runBlock (*processor, audio);

        // The callback flushes denormals; so does the reference.
        const juce::ScopedNoDenormals noDenormals;
        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            const float l = input.getSample (0, i), r = input.getSample (1, i);
            float a = l, b = r, c = l, d = r;
            if (routing == SpringToDigital)
            {
                reference.spring->Process (a, b);
                reference.digital->Process (a, b);
            }
            else if (routing == Parallel)
            {
                reference.spring->Process (a, b);
                reference.digital->Process (c, d);
                a = a + c;
                b = b + d;
            }
            else
            {
                reference.digital->Process (a, b);
                reference.spring->Process (a, b);
            }
            dryLevel = OutputStage::stepDrySmoother (dryLevel, dryTarget);
            // Each output sample must be exactly softClip(input × smoothed dry level + wet
            // signal), which pins the order of mixing and clipping.
            ASSERT_EQ (audio.getSample (0, i), OutputStage::softClip (l * dryLevel + a)) << i;
            ASSERT_EQ (audio.getSample (1, i), OutputStage::softClip (r * dryLevel + b)) << i;
        }
    }
}

TEST_F (AudioCallbackTest, ANoteLateInTheBlockKicksBeforeItsFirstSample)
{
    // A fresh processor per render, so the three runs differ only in where the note sits in the
    // block, or whether there is one at all.
    auto render = [this] (int notePosition) {
        resetDataFolder();
        processor = std::make_unique<OstrilonAudioProcessor>();
        OutputStage::smDryLevel = 0.0f;
        juce::AudioBuffer<float> audio (2, 256);
        audio.clear();
        juce::MidiBuffer midi;
        if (notePosition >= 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 127), notePosition);
        runBlock (*processor, audio, midi);
        return audio;
    };

    const auto atZero = render (0);
    const auto atHundred = render (100);
    const auto none = render (-1);
    bool anyDifferenceFromSilence = false;
    for (int i = 0; i < 256; ++i)
    {
        // A note at sample 100 must give exactly the same block as one at sample 0, so the note
        // acts from the block's start wherever it falls. The comparison with the note-free render
        // shows that the note changed something.
        ASSERT_EQ (atHundred.getSample (0, i), atZero.getSample (0, i)) << i;
        ASSERT_EQ (atHundred.getSample (1, i), atZero.getSample (1, i)) << i;
        anyDifferenceFromSilence |= atZero.getSample (0, i) != none.getSample (0, i);
    }
    EXPECT_TRUE (anyDifferenceFromSilence);
}

TEST_F (AudioCallbackTest, OutputMidiCarriesOnlyTheQueuedEchoesAtPositionZero)
{
    // Spr_Tbr is mapped to CC 80 on channel 5, and two changes queue the echoes 10 and 11.
    mapParameter (*processor, Spr_Tbr, 80, 5);
    drainEchoes (*processor);
    processor->params[Spr_Tbr]->setValue (10.0f / 127.0f);
    processor->params[Spr_Tbr]->setValue (11.0f / 127.0f);

    juce::MidiBuffer midiIn;
    midiIn.addEvent (juce::MidiMessage::noteOff (1, 60), 3);
    midiIn.addEvent (juce::MidiMessage::pitchWheel (1, 100), 7);
    juce::AudioBuffer<float> audio (2, 16);
    audio.clear();
    // The incoming note-off and pitch wheel must not appear in the output; only the queued echoes
    // do, in queue order.
    const auto midiOut = runBlock (*processor, audio, midiIn);

    std::vector<juce::MidiMessage> events;
    for (const auto metadata : midiOut)
    {
        EXPECT_EQ (metadata.samplePosition, 0);
        events.push_back (metadata.getMessage());
    }
    ASSERT_EQ (events.size(), 2u);
    EXPECT_TRUE (events[0].isControllerOfType (80));
    EXPECT_EQ (events[0].getChannel(), 5);
    EXPECT_EQ (events[0].getControllerValue(), 10);
    EXPECT_EQ (events[1].getControllerValue(), 11);

    // The queue is empty afterwards, also for an empty block.
    juce::AudioBuffer<float> empty (2, 0);
    // The first block drained the queue, so a zero-sample block finds nothing left to send.
    EXPECT_EQ (runBlock (*processor, empty).getNumEvents(), 0);
}

// A zero-sample block still sends the single echo queued by the change of Dig_Dcy mapped to CC 9.
TEST_F (AudioCallbackTest, EmptyBlockStillHandlesMidiAndDrainsEchoes)
{
    mapParameter (*processor, Dig_Dcy, 9);
    drainEchoes (*processor);
    processor->params[Dig_Dcy]->setValue (1.0f);
    juce::AudioBuffer<float> empty (2, 0);
    EXPECT_EQ (runBlock (*processor, empty).getNumEvents(), 1);
}

// Each of the 250 changes differs from the one before, so 250 echoes are queued. The first block
// sends 200 and leaves the other 50 for the second.
TEST_F (AudioCallbackTest, EchoesBeyondOneBlocksShareWaitForTheNext)
{
    mapParameter (*processor, Spr_Dmp, 12);
    drainEchoes (*processor);
    for (int i = 0; i < 250; ++i)
        processor->params[Spr_Dmp]->setValue (static_cast<float> (i % 128) / 127.0f);

    juce::AudioBuffer<float> audio (2, 8);
    audio.clear();
    const int first = runBlock (*processor, audio).getNumEvents();
    const int second = runBlock (*processor, audio).getNumEvents();
    EXPECT_EQ (first, 200);
    EXPECT_EQ (second, 50);
}

// Sweeps host rates against block sizes from 0 up to the prepared maximum, and every output sample
// must stay within ±1, the clipper's bound.
TEST_F (AudioCallbackTest, OddBlockSizesAndBadInputNeverCrash)
{
    for (double rate : { 22050.0, 44100.0, 48000.0, 96000.0, 384000.0 })
    {
        processor->prepareToPlay (rate, 8192);
        for (int size : { 0, 1, 7, 512, 8192 })
        {
            juce::Random random (size);
            auto audio = noiseBlock (size, random);
            runBlock (*processor, audio);
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < size; ++i)
                    ASSERT_LE (std::abs (audio.getSample (channel, i)), 1.0f);
        }
    }

    // Not-a-number and infinite input: no crash, no hang; a flush recovers.
    processor->prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> audio (2, 512);
    audio.clear();
    audio.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    audio.setSample (1, 20, std::numeric_limits<float>::infinity());
    // The twenty silent blocks after the NaN and infinity have no checks on them; only the run
    // after releaseResources is checked.
    runBlock (*processor, audio);
    for (int block = 0; block < 20; ++block)
    {
        audio.clear();
        runBlock (*processor, audio);
    }

    // After releaseResources, an impulse must give finite output everywhere, so whatever state the
    // bad input reached is cleared by then.
    processor->releaseResources();
    OutputStage::smDryLevel = 0.0f;
    audio.clear();
    audio.setSample (0, 0, 0.5f);
    runBlock (*processor, audio);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 512; ++i)
            ASSERT_TRUE (std::isfinite (audio.getSample (channel, i))) << i;
}

TEST_F (AudioCallbackTest, RoutingValuesBeyondTwoAreIgnored)
{
    setInteger (*processor, Routing, 2);
    // A normalised 1.5 lies outside 0..1. The engine keeps its last valid routing, 2.
    processor->params[Routing]->setValue (1.5f); // integer 3: pushed, ignored by the engine
    auto* engine = processor->acquireEngine();
    ASSERT_NE (engine, nullptr);
    EXPECT_EQ (engine->routing, 2);
    processor->releaseEngine();
}
