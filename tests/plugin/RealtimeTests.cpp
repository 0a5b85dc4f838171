// The audio callback under load from other threads: no heap allocation on the
// audio thread while parameters (pre-delay and room size among them) change
// from another thread and prepareToPlay switches rates from a third. Built
// as a program of its own, because it replaces the global allocation
// functions; also run under ThreadSanitizer.

#include "TestHelpers.h"

#include "AllocationCounter.h"

#include <atomic>
#include <thread>

using namespace testing_support;
using namespace Ostrilonparam;

TEST (ConcurrentRealtime, GuardCatchesAnAllocationOnTheAudioThread)
{
    // Checks the counter itself: an allocation made on purpose inside a CountingScope must be
    // counted, or a zero in the next test would prove nothing.
    allocationcounter::reset();
    {
        const allocationcounter::CountingScope scope;
        allocationcounter::allocateDeliberately();
    }
    EXPECT_GE (allocationcounter::count(), 1);
}

TEST (ConcurrentRealtime, AudioThreadNeverAllocatesWhileOtherThreadsChangeThings)
{
    resetDataFolder();
    OstrilonAudioProcessor processor;
    // Four parameters, pre-delay and room size among them, answer CC 20 plus their index, so the
    // MIDI below reaches them on the audio thread.
    for (int i : { Spr_Dcy, Dig_PDl, Dig_Rsz, Routing })
        mapParameter (processor, i, 20 + i);
    processor.globalSettings[glb_rpc] = 1;
    processor.prepareToPlay (44100.0, 256);

    std::atomic<bool> running { true };
    const auto seed = juce::Random::getSystemRandom().nextInt();
    // The seed is printed so a failing run can be repeated with the same random sequences.
    std::printf ("seed %d\n", seed);

    std::thread parameterThread ([&] {
        juce::Random random (seed);
        while (running)
        {
            // Half the changes go to pre-delay or room size, the rest to any parameter.
            const int index = random.nextBool() ? (random.nextBool() ? Dig_PDl : Dig_Rsz) : random.nextInt (NumParams);
            processor.params[(size_t) index]->setValueNotifyingHost (random.nextFloat());
        }
    });

    std::thread rateThread ([&] {
        const double rates[] = { 44100.0, 48000.0, 96000.0, 88200.0, 192000.0 };
        int step = 0;
        while (running)
        {
            // Cycles through five rates and releases resources every third step, so prepareToPlay
            // and releaseResources race the audio callback.
            processor.prepareToPlay (rates[step++ % 5], 256);
            if (step % 3 == 0)
                processor.releaseResources();
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    // Counting starts from zero just before the audio thread begins.
    allocationcounter::reset();
    std::thread audioThread ([&] {
        juce::AudioBuffer<float> audio (2, 256);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);
        juce::Random random (seed + 1);
        const auto end = juce::Time::getMillisecondCounter() + 1500;
        int block = 0;
        while (juce::Time::getMillisecondCounter() < end)
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < 256; ++i)
                    audio.setSample (channel, i, random.nextFloat() - 0.5f);
            midi.clear();
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 20 + Dig_PDl, random.nextInt (128)), 3);
            midi.addEvent (juce::MidiMessage::controllerEvent (2, 20 + Routing, random.nextInt (128)), 9);
            // Every seventh block adds a note-on and every fiftieth a program change, so program
            // selection on the audio thread also runs under the counter.
            if (block % 7 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 17);
            if (block % 50 == 0)
                midi.addEvent (juce::MidiMessage::programChange (1, block % 16), 30);

            {
                // Only processBlock runs inside the counting scope; filling the buffers happens
                // outside it.
                const allocationcounter::CountingScope scope;
                processor.processBlock (audio, midi);
            }
            ++block;
        }
    });

    // The audio thread is joined first, so the other two threads keep changing things for its
    // whole run.
    audioThread.join();
    running = false;
    parameterThread.join();
    rateThread.join();

    EXPECT_EQ (allocationcounter::count(), 0);
}
