// The built bundle on a host's audio thread never touches the heap: every
// allocation and free made while the host's processBlock runs is counted,
// JUCE's VST3 client inside the bundle included. The program replaces and
// exports the allocation functions (AllocationCounter, AllocationHooks.list),
// so the bundle's own calls reach them. Sample rates 44.1 to 192 kHz, block
// sizes from 1 to the prepared maximum in changing order, MIDI notes,
// controllers and program changes, parameter changes from the host, bypass
// on and off, the editor open and closed.
//
// JUCE's VST3 hosting, compiled into this program, grows its own event lists
// and bus maps on the audio thread when a block first needs more room; those
// allocations are the host's, so calls made from this program's own code are
// left out. Everything the bundle does is counted: its own code and the C and
// C++ libraries and the loader working for it.

#include "AllocationCounter.h"
#include "HostedBundle.h"
#include "HostedEditorWindow.h"
#include "MessageLoop.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// The linker's bounds of this program's code.
extern "C" const char __executable_start[];
extern "C" const char etext[];

namespace
{
constexpr int maxBlockSize = 4096;

// The module and function an address lies in.
std::string describe (void* address)
{
    Dl_info info {};
    if (dladdr (address, &info) == 0)
        return "unknown code";
    std::string text = info.dli_fname != nullptr ? info.dli_fname : "?";
    char offset[32];
    std::snprintf (offset, sizeof (offset), "+0x%zx", (size_t) ((const char*) address - (const char*) info.dli_fbase));
    text += offset;
    if (info.dli_sname != nullptr)
        text += std::string (" (") + info.dli_sname + ")";
    return text;
}

bool liesInTheBundle (void* address)
{
    Dl_info info {};
    return dladdr (address, &info) != 0 && info.dli_fname != nullptr
        && juce::String (info.dli_fname).endsWith ("/Ostrilon.so");
}

std::string describeCallers()
{
    std::string text;
    for (auto* caller : allocationcounter::allocationCallers())
        text += "\n  from " + describe (caller);
    return text;
}

// The plug-in follows MIDI program changes only when its settings say so.
void letThePluginFollowProgramChanges()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config/Wendlowe/Ostrilon");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (folder.getChildFile ("Settings.xml")
                     .replaceWithText (R"(<OTLSETTINGS><SETTING ID="glb_rpc" Value="1"/></OTLSETTINGS>)"));
}

// Runs work on a thread of its own, as a host's audio thread, while this
// (the message) thread keeps its loop running; returns when the work is done.
void runOnAudioThread (const std::function<void()>& work)
{
    std::atomic<bool> done { false };
    std::thread audio ([&] {
        work();
        done = true;
    });
    messageloop::pumpUntil ([&] { return done.load(); }, 300000);
    audio.join();
}

// What a host does on its audio thread, block after block: fills the block's
// audio and MIDI, passes on parameter changes and bypass, and calls the
// plug-in. Only the processBlock call is counted.
class HostAudioThread
{
public:
    HostAudioThread (juce::AudioPluginInstance& instanceToUse, int seed)
        : instance (instanceToUse), random (seed), audio (2, maxBlockSize)
    {
        bypass = instance.getBypassParameter();
        for (auto* parameter : instance.getParameters())
            if (parameter != bypass)
                parameters.push_back (parameter);
        // Room for every block's events, so the host's own buffer never grows.
        midi.ensureSize (64 * 1024);
    }

    // Processes one block of numSamples (at most the prepared maximum) and
    // returns the allocations made during it.
    long process (int numSamples)
    {
        fill (numSamples);
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, numSamples);
        const bool bypassedCall = blockIndex % 13 == 12;
        const auto before = allocationcounter::count();
        {
            const allocationcounter::CountingScope counting;
            if (bypassedCall)
                instance.processBlockBypassed (block, midi);
            else
                instance.processBlock (block, midi);
        }
        ++blockIndex;
        const auto made = allocationcounter::count() - before;
        if (made > 0)
            ++blocksThatAllocated;
        return made;
    }

    int blocksThatAllocated = 0;

private:
    void fill (int numSamples)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < numSamples; ++i)
                audio.setSample (channel, i, 0.5f * (random.nextFloat() - 0.5f));

        const auto at = [&] { return random.nextInt (numSamples); };
        const int channel = 1 + random.nextInt (16);
        midi.clear();
        midi.addEvent (juce::MidiMessage::controllerEvent (channel, random.nextInt (128), random.nextInt (128)), at());
        if (blockIndex % 3 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (channel, 36 + random.nextInt (60), (juce::uint8) (1 + random.nextInt (127))), at());
        if (blockIndex % 3 == 1)
            midi.addEvent (juce::MidiMessage::noteOff (channel, 36 + random.nextInt (60)), at());
        if (blockIndex % 5 == 0)
            midi.addEvent (juce::MidiMessage::pitchWheel (channel, random.nextInt (16384)), at());
        if (blockIndex % 7 == 0)
            midi.addEvent (juce::MidiMessage::channelPressureChange (channel, random.nextInt (128)), at());
        if (blockIndex % 11 == 0)
            midi.addEvent (juce::MidiMessage::programChange (channel, random.nextInt (128)), at());

        // A few parameters from the host each block, every one of them in a sweep now and then.
        if (blockIndex % 50 == 0)
            for (auto* parameter : parameters)
                parameter->setValue (random.nextFloat());
        else
            for (int i = 0; i < 3; ++i)
                parameters[(size_t) random.nextInt ((int) parameters.size())]->setValue (random.nextFloat());

        // The host's bypass switch, on for a stretch now and then.
        if (bypass != nullptr)
            bypass->setValue (blockIndex % 40 >= 30 ? 1.0f : 0.0f);
    }

    juce::AudioPluginInstance& instance;
    juce::Random random;
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;
    juce::AudioProcessorParameter* bypass = nullptr;
    std::vector<juce::AudioProcessorParameter*> parameters;
    int blockIndex = 0;
};

// Every block size from the smallest to the prepared maximum: fixed ones,
// then changing ones drawn from the seed.
std::vector<int> blockSizes (int seed)
{
    std::vector<int> sizes { 1, 2, 3, 5, 17, 64, 127, 128, 256, 441, 512, 1000, 1024, 2047, 2048, 4095, maxBlockSize };
    juce::Random random (seed);
    for (int i = 0; i < 150; ++i)
        sizes.push_back (1 + random.nextInt (maxBlockSize));
    for (int i = 0; i < 60; ++i)
        sizes.push_back (1 + random.nextInt (64));
    return sizes;
}

int printedSeed()
{
    const int seed = juce::Random::getSystemRandom().nextInt();
    std::printf ("seed %d\n", seed);
    return seed;
}

class AudioThreadAllocation : public ::testing::TestWithParam<double>
{
protected:
    void SetUp() override
    {
        letThePluginFollowProgramChanges();
        instance = hostedbundle::load (GetParam(), maxBlockSize);
        ASSERT_NE (instance, nullptr);
        instance->prepareToPlay (GetParam(), maxBlockSize);
        allocationcounter::ignoreCallersIn (__executable_start, etext);
        allocationcounter::reset();
    }

    void TearDown() override
    {
        if (instance != nullptr)
            instance->releaseResources();
        instance.reset();
    }

    // Runs the sizes on an audio thread; returns the allocations made.
    long processOnAudioThread (const std::vector<int>& sizes, int seed, int* blocksThatAllocated = nullptr)
    {
        long made = 0;
        runOnAudioThread ([&] {
            HostAudioThread host (*instance, seed);
            for (const int size : sizes)
                made += host.process (size);
            if (blocksThatAllocated != nullptr)
                *blocksThatAllocated = host.blocksThatAllocated;
        });
        return made;
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
};
} // namespace

// The known-bad case: the counter sees allocations made by code inside the
// bundle, which only the exported hooks can catch.
TEST_P (AudioThreadAllocation, CounterSeesTheBundlesOwnAllocations)
{
    ASSERT_FALSE (instance->getParameters().isEmpty());
    bool bundleAllocated = false;
    runOnAudioThread ([&] {
        const allocationcounter::CountingScope counting;
        // The host asks the plug-in for a parameter's text, which the plug-in builds on the heap.
        instance->getParameters()[0]->getText (0.5f, 100);
    });
    for (auto* caller : allocationcounter::allocationCallers())
        bundleAllocated = bundleAllocated || liesInTheBundle (caller);
    EXPECT_TRUE (bundleAllocated) << allocationcounter::count() << " allocations counted:" << describeCallers();
}

TEST_P (AudioThreadAllocation, NoAllocationOrFreeInAnyBlock)
{
    const int seed = printedSeed();
    const auto sizes = blockSizes (seed);
    int blocksThatAllocated = 0;
    const auto made = processOnAudioThread (sizes, seed, &blocksThatAllocated);
    EXPECT_EQ (made, 0) << "in " << blocksThatAllocated << " of " << sizes.size() << " blocks, at "
                        << GetParam() << " Hz:" << describeCallers();
    EXPECT_EQ (allocationcounter::freeCount(), 0);
}

// The editor opened, worked by its own timers on the message thread, and
// closed again while the audio thread runs.
TEST_P (AudioThreadAllocation, NoAllocationOrFreeWhileTheEditorOpensAndCloses)
{
    const int seed = printedSeed();
    std::atomic<bool> running { true };
    std::atomic<long> made { 0 };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&] {
        HostAudioThread host (*instance, seed);
        const auto sizes = blockSizes (seed);
        for (size_t i = 0; running; ++i)
        {
            made += host.process (sizes[i % sizes.size()]);
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    for (int round = 0; round < 3; ++round)
    {
        {
            HostedEditorWindow window (*instance);
            EXPECT_TRUE (window.isOpen());
            messageloop::pump (500);
        }
        messageloop::pump (200);
    }
    running = false;
    audio.join();

    EXPECT_GT (blocks.load(), 0);
    EXPECT_EQ (made.load(), 0) << "in " << blocks.load() << " blocks:" << describeCallers();
    EXPECT_EQ (allocationcounter::freeCount(), 0);
}

INSTANTIATE_TEST_SUITE_P (SampleRates, AudioThreadAllocation, ::testing::Values (44100.0, 48000.0, 88200.0, 96000.0, 192000.0),
                          [] (const auto& rate) { return std::to_string ((int) rate.param) + "Hz"; });
