// The audio callback under load from other threads: no heap allocation on the
// audio thread while parameters (pre-delay and room size among them) change
// from another thread and prepareToPlay switches rates from a third. Built
// as a program of its own, because it replaces the global allocation
// functions; also run under ThreadSanitizer.

#include "TestHelpers.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

namespace
{
thread_local bool onAudioThread = false;
std::atomic<long> audioThreadAllocations { 0 };

inline void noteAllocation() noexcept
{
    if (onAudioThread)
        audioThreadAllocations.fetch_add (1, std::memory_order_relaxed);
}

void* allocateOrThrow (std::size_t size)
{
    noteAllocation();
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

struct AudioThreadScope
{
    AudioThreadScope() { onAudioThread = true; }
    ~AudioThreadScope() { onAudioThread = false; }
};
} // namespace

void* operator new (std::size_t size) { return allocateOrThrow (size); }
void* operator new[] (std::size_t size) { return allocateOrThrow (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return std::malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return std::malloc (size == 0 ? 1 : size);
}
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

#if ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
// Plain builds also watch the C allocator, which JUCE and the C++ runtime use.
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);

void* malloc (std::size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}
void* calloc (std::size_t count, std::size_t size)
{
    noteAllocation();
    return __libc_calloc (count, size);
}
void* realloc (void* p, std::size_t size)
{
    noteAllocation();
    return __libc_realloc (p, size);
}
void* memalign (std::size_t alignment, std::size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}
void* aligned_alloc (std::size_t alignment, std::size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}
int posix_memalign (void** result, std::size_t alignment, std::size_t size)
{
    noteAllocation();
    *result = __libc_memalign (alignment, size);
    return *result == nullptr ? 12 /* ENOMEM */ : 0;
}
}
#endif

using namespace testing_support;
using namespace Ostrilonparam;

TEST (ConcurrentRealtime, GuardCatchesAnAllocationOnTheAudioThread)
{
    audioThreadAllocations = 0;
    {
        const AudioThreadScope scope;
        auto* deliberate = new int (3);
        delete deliberate;
        void* raw = std::malloc (16);
        std::free (raw);
    }
    EXPECT_GE (audioThreadAllocations.load(), 1);
}

TEST (ConcurrentRealtime, AudioThreadNeverAllocatesWhileOtherThreadsChangeThings)
{
    resetDataFolder();
    OstrilonAudioProcessor processor;
    for (int i : { Spr_Dcy, Dig_PDl, Dig_Rsz, Routing })
        mapParameter (processor, i, 20 + i);
    processor.globalSettings[glb_rpc] = 1;
    processor.prepareToPlay (44100.0, 256);

    std::atomic<bool> running { true };
    const auto seed = juce::Random::getSystemRandom().nextInt();
    std::printf ("seed %d\n", seed);

    std::thread parameterThread ([&] {
        juce::Random random (seed);
        while (running)
        {
            const int index = random.nextBool() ? (random.nextBool() ? Dig_PDl : Dig_Rsz) : random.nextInt (NumParams);
            processor.params[(size_t) index]->setValueNotifyingHost (random.nextFloat());
        }
    });

    std::thread rateThread ([&] {
        const double rates[] = { 44100.0, 48000.0, 96000.0, 88200.0, 192000.0 };
        int step = 0;
        while (running)
        {
            processor.prepareToPlay (rates[step++ % 5], 256);
            if (step % 3 == 0)
                processor.releaseResources();
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    audioThreadAllocations = 0;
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
            if (block % 7 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 17);
            if (block % 50 == 0)
                midi.addEvent (juce::MidiMessage::programChange (1, block % 16), 30);

            {
                const AudioThreadScope scope;
                processor.processBlock (audio, midi);
            }
            ++block;
        }
    });

    audioThread.join();
    running = false;
    parameterThread.join();
    rateThread.join();

    EXPECT_EQ (audioThreadAllocations.load(), 0);
}
