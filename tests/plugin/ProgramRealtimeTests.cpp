// Program changes on the audio thread allocate nothing: the immediate change,
// the one left waiting while another thread holds the bank, and the waiting
// one applied by the next block. A program of its own, because it replaces
// the global allocation functions.

#include "ProgramTestSupport.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

namespace
{
thread_local bool countAllocations = false;
std::atomic<long> allocations { 0 };

inline void noteAllocation() noexcept
{
    if (countAllocations)
        allocations.fetch_add (1, std::memory_order_relaxed);
}

void* allocateOrThrow (std::size_t size)
{
    noteAllocation();
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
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
}
#endif

using namespace testing_support;
using namespace programtest;
using namespace Ostrilonparam;

namespace
{
// Runs job on a fresh thread inside an AudioThreadScope, counting what that
// thread allocates from the scope's start to its end.
long allocationsOfAudioBlock (OstrilonAudioProcessor& processor, const std::function<void()>& job)
{
    long counted = -1;
    std::thread audio ([&] {
        allocations = 0;
        countAllocations = true;
        {
            const OstrilonAudioProcessor::AudioThreadScope scope { processor };
            job();
        }
        countAllocations = false;
        counted = allocations.load();
    });
    audio.join();
    return counted;
}
} // namespace

using ProgramRealtimeTest = ProcessorTest;

TEST_F (ProgramRealtimeTest, TheGuardSeesAnAllocation)
{
    EXPECT_GT (allocationsOfAudioBlock (*processor, [] { std::make_unique<int> (1).reset(); }), 0);
}

TEST_F (ProgramRealtimeTest, AudioThreadProgramChangesAllocateNothing)
{
    for (int i = 0; i < NumParams; i += 3)
        mapParameter (*processor, i, 20 + i, i % 17);

    // Immediate: selection, recall of all 20 parameters, engine pushes, echoes.
    EXPECT_EQ (allocationsOfAudioBlock (*processor, [&] { processor->setCurrentProgram (7); }), 0);
    EXPECT_EQ (processor->getCurrentProgram(), 7);

    // Left waiting while the message thread holds the bank.
    {
        const juce::ScopedLock busy (processor->programLock);
        EXPECT_EQ (allocationsOfAudioBlock (*processor, [&] {
                       processor->setCurrentProgram (12);
                       processor->setCurrentProgram (3);
                   }), 0);
        EXPECT_EQ (allocationsOfAudioBlock (*processor, [] {}), 0);
    }
    EXPECT_EQ (processor->getCurrentProgram(), 7);

    // Applied by the next block, followed by another change in the same block.
    int programAtBlockStart = -1;
    EXPECT_EQ (allocationsOfAudioBlock (*processor, [&] {
                   programAtBlockStart = processor->getCurrentProgram();
                   processor->setCurrentProgram (15);
               }), 0);
    EXPECT_EQ (programAtBlockStart, 3);
    EXPECT_EQ (processor->getCurrentProgram(), 15);
    EXPECT_EQ (integerValue (*processor, Spr_Tns), 55);
    EXPECT_FALSE (drainEchoes (*processor).empty());
}
