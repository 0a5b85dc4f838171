// Program changes on the audio thread allocate nothing: the immediate change,
// the one left waiting while another thread holds the bank, and the waiting
// one applied by the next block. A program of its own, because it replaces
// the global allocation functions.

#include "ProgramTestSupport.h"

#include "AllocationCounter.h"

#include <functional>
#include <thread>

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
        allocationcounter::reset();
        {
            const allocationcounter::CountingScope counting;
            const OstrilonAudioProcessor::AudioThreadScope scope { processor };
            job();
        }
        counted = allocationcounter::count();
    });
    audio.join();
    return counted;
}
} // namespace

using ProgramRealtimeTest = ProcessorTest;

TEST_F (ProgramRealtimeTest, TheGuardSeesAnAllocation)
{
    EXPECT_GT (allocationsOfAudioBlock (*processor, [] { allocationcounter::allocateDeliberately(); }), 0);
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
