// Program changes between the audio thread and the other threads.

#include "ProgramTestSupport.h"

#include <future>
#include <random>
#include <set>
#include <thread>

using namespace testing_support;
using namespace programtest;
using namespace Ostrilonparam;

namespace
{
// A thread that acts as the processor's audio thread: each job runs inside
// an AudioThreadScope, as the body of processBlock does.
class AudioThread
{
public:
    // Holds the processor by reference, so the processor must outlive the AudioThread.
    explicit AudioThread (OstrilonAudioProcessor& processorToUse) : processor (processorToUse) {}

    // Runs job as one block; false when it did not finish within the time.
    bool runBlock (std::function<void()> job = {}, std::chrono::milliseconds limit = std::chrono::seconds (5))
    {
        // Each block runs on a fresh thread from std::async, leaving the test thread free to hold
        // locks the job may meet.
        auto done = std::async (std::launch::async, [this, job] {
            const OstrilonAudioProcessor::AudioThreadScope scope { processor };
            if (job)
                job();
        });
        // The time limit turns a blocked audio thread into a reported failure rather than a silent
        // hang.
        const bool finished = done.wait_for (limit) == std::future_status::ready;
        if (! finished)
            ADD_FAILURE() << "the audio thread waited";
        // Waits for the job to end in any case, since the job captures test locals by reference
        // and must not run on after runBlock returns.
        done.wait();
        return finished;
    }

private:
    OstrilonAudioProcessor& processor;
};

// Records which threads delivered display updates, so tests can check they all came from the
// message thread, which here is the test's own thread.
struct ThreadRecordingCounter : HostChangeCounter
{
    std::set<std::thread::id> threads;
    void audioProcessorChanged (juce::AudioProcessor* p, const ChangeDetails& d) override
    {
        threads.insert (std::this_thread::get_id());
        HostChangeCounter::audioProcessorChanged (p, d);
    }
};

// Reads a bank slot's stored integers, to compare with the live parameters after a recall.
std::array<int, NumParams> programValues (const OstrilonAudioProcessor& processor, int slot)
{
    std::array<int, NumParams> values {};
    for (int i = 0; i < NumParams; ++i)
        values[(size_t) i] = processor.programs[slot].params[i].valueMidi;
    return values;
}
} // namespace

using ProgramThreadTest = ProcessorTest;

TEST_F (ProgramThreadTest, AnAudioThreadProgramChangeIsImmediateWhenNothingHoldsTheBank)
{
    ThreadRecordingCounter counter;
    processor->addListener (&counter);
    AudioThread audio (*processor);

    // No one holds programLock, so a selection made inside the audio scope takes effect before the
    // block ends; only the host's notification is deferred to the message thread.
    audio.runBlock ([&] { processor->setCurrentProgram (5); });
    EXPECT_EQ (processor->getCurrentProgram(), 5);
    EXPECT_EQ (integerValues (*processor), programValues (*processor, 5));

    // The host hears of it on the message thread only.
    EXPECT_EQ (counter.changes, 0);
    processor->deliverDeferredProgramWork();
    EXPECT_EQ (counter.changes, 1);
    EXPECT_EQ (counter.threads, std::set<std::thread::id> { std::this_thread::get_id() });
    processor->deliverDeferredProgramWork(); // once only
    EXPECT_EQ (counter.changes, 1);
    processor->removeListener (&counter);
}

TEST_F (ProgramThreadTest, TheAudioThreadNeverWaitsAndTheChangeWaitsForTheNextBlock)
{
    AudioThread audio (*processor);
    {
        // Holding programLock makes the bank busy for the audio thread: its selection must return
        // within the block's limit without being applied, and stays pending through blocks while
        // the lock is held.
        const juce::ScopedLock busy (processor->programLock); // the editor in the middle of something
        EXPECT_TRUE (audio.runBlock ([&] { processor->setCurrentProgram (5); }));
        EXPECT_EQ (processor->getCurrentProgram(), 0);
        EXPECT_TRUE (audio.runBlock()); // still held: still waiting
        EXPECT_EQ (processor->getCurrentProgram(), 0);
    }
    EXPECT_EQ (integerValues (*processor), programValues (*processor, 0));

    // The first block after the lock is released applies the pending selection.
    audio.runBlock();
    EXPECT_EQ (processor->getCurrentProgram(), 5);
    EXPECT_EQ (integerValues (*processor), programValues (*processor, 5));
}

TEST_F (ProgramThreadTest, ANewerAudioThreadRequestReplacesAWaitingOne)
{
    AudioThread audio (*processor);
    {
        const juce::ScopedLock busy (processor->programLock);
        // Only one request waits at a time: 5, then 9, then 12 each replace the previous, so the
        // next free block lands on 12.
        audio.runBlock ([&] { processor->setCurrentProgram (5); });
        audio.runBlock ([&] {
            processor->setCurrentProgram (9);
            processor->setCurrentProgram (12);
        });
    }
    audio.runBlock();
    EXPECT_EQ (processor->getCurrentProgram(), 12);
    EXPECT_EQ (integerValues (*processor), programValues (*processor, 12));
}

TEST_F (ProgramThreadTest, AWaitingChangeIsAppliedBeforeALaterChangeOnAnotherThread)
{
    AudioThread audio (*processor);
    struct Case
    {
        const char* what;
        std::function<void (OstrilonAudioProcessor&)> laterChange;
        int expectedProgram;
        int expectedValuesOf;
    };
    // A pending audio-thread selection of 5 is applied first by any later change from this thread:
    // a selection of 7 ends on 7, a recall of slot 3 leaves program 5 with slot 3's values, and a
    // rename leaves program 5 with its own values.
    const Case cases[] = {
        { "selection", [] (OstrilonAudioProcessor& p) { p.setCurrentProgram (7); }, 7, 7 },
        { "recall", [] (OstrilonAudioProcessor& p) { p.RecallProgram (p.programs[3]); }, 5, 3 },
        { "rename", [] (OstrilonAudioProcessor& p) { p.changeProgramName (1, "x"); }, 5, 5 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        processor->setCurrentProgram (0);
        {
            const juce::ScopedLock busy (processor->programLock);
            audio.runBlock ([&] { processor->setCurrentProgram (5); });
        }
        c.laterChange (*processor);
        EXPECT_EQ (processor->getCurrentProgram(), c.expectedProgram);
        EXPECT_EQ (integerValues (*processor), programValues (*processor, c.expectedValuesOf));

        // The following block must not apply 5 again over these results.
        audio.runBlock(); // nothing is left waiting to undo the later change
        EXPECT_EQ (processor->getCurrentProgram(), c.expectedProgram);
        EXPECT_EQ (integerValues (*processor), programValues (*processor, c.expectedValuesOf));
    }
}

TEST_F (ProgramThreadTest, TheMessageThreadTimerAppliesAChangeWhenNoBlockFollows)
{
    ThreadRecordingCounter counter;
    processor->addListener (&counter);
    AudioThread audio (*processor);
    {
        const juce::ScopedLock busy (processor->programLock);
        audio.runBlock ([&] { processor->setCurrentProgram (14); });
    }

    // With no further audio block, the processor's timer on the message thread must apply the
    // pending 14; the dispatch loop runs in 25 ms steps for at most about one second.
    for (int i = 0; i < 40 && processor->getCurrentProgram() != 14; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (25);

    EXPECT_EQ (processor->getCurrentProgram(), 14);
    EXPECT_EQ (integerValues (*processor), programValues (*processor, 14));
    EXPECT_GE (counter.changes, 1);
    EXPECT_EQ (counter.threads, std::set<std::thread::id> { std::this_thread::get_id() });
    processor->removeListener (&counter);
}

TEST_F (ProgramThreadTest, TheTwoHundredMillisecondRuleHoldsForAudioThreadChanges)
{
    ManualClock clock;
    processor->currentTimeMillis = clock.function();
    juce::MemoryBlock state;
    processor->setCurrentProgram (2);
    processor->getStateInformation (state);
    processor->setStateInformation (state.getData(), (int) state.getSize());

    AudioThread audio (*processor);
    clock.now += 100;
    audio.runBlock ([&] { processor->setCurrentProgram (9); });
    EXPECT_EQ (processor->getCurrentProgram(), 9);
    EXPECT_EQ (integerValues (*processor), programValues (*processor, 2));

    clock.now += 100;
    audio.runBlock ([&] { processor->setCurrentProgram (10); });
    EXPECT_EQ (integerValues (*processor), programValues (*processor, 10));
}

TEST_F (ProgramThreadTest, NamesAndRecordsAreNeverSeenHalfWritten)
{
    // Every name is one letter repeated 127 times, so any mix of two shows.
    auto uniform = [] (const juce::String& name) {
        return name.length() == 127 && name.containsOnly (name.substring (0, 1));
    };
    for (int slot = 0; slot < 128; ++slot)
        processor->changeProgramName (slot, juce::String::repeatedString (juce::String::charToString ((juce::juce_wchar) ('A' + slot % 26)), 127));
    processor->RecallProgram (processor->programs[0]);

    // The audio thread keeps selecting random programs while this thread renames, reads names,
    // saves state, recalls and inspects the edit buffer; a torn copy shows as a name of mixed
    // letters or entries that match no slot.
    std::atomic<bool> stop { false };
    std::atomic<int> audioChanges { 0 };
    std::thread audio ([&] {
        std::mt19937 random (7);
        while (! stop)
        {
            const OstrilonAudioProcessor::AudioThreadScope scope { *processor };
            processor->setCurrentProgram ((int) (random() % 128));
            ++audioChanges;
        }
    });

    std::mt19937 random (11);
    int checks = 0;
    const auto end = juce::Time::getMillisecondCounter() + 1500;
    // Runs for at least 1.5 s and until the audio thread has made at least 100 selections.
    while (juce::Time::getMillisecondCounter() < end || audioChanges < 100)
    {
        const int slot = (int) (random() % 128);
        switch (random() % 5)
        {
            case 0:
                processor->changeProgramName (slot, juce::String::repeatedString (juce::String::charToString ((juce::juce_wchar) ('a' + random() % 26)), 127));
                break;
            case 1:
                ASSERT_TRUE (uniform (processor->getProgramName (slot))) << processor->getProgramName (slot);
                break;
            case 2:
            {
                juce::MemoryBlock state;
                processor->getStateInformation (state);
                const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
                ASSERT_NE (xml, nullptr);
                // The saved state's PROGRAM element carries the current name in its NAME
                // attribute, which must be just as whole.
                const auto name = xml->getChildByName ("PROGRAM")->getStringAttribute ("NAME");
                ASSERT_TRUE (uniform (name)) << name;
                break;
            }
            case 3:
                processor->RecallProgram (processor->programs[slot]);
                break;
            default:
            {
                // Holding programLock keeps the audio thread from changing the edit buffer during
                // the comparison, since its selections then stay pending.
                const juce::ScopedLock lock (processor->programLock);
                // The edit buffer always holds one whole record: a bank slot's entries.
                const auto& entries = processor->editBuffer.params;
                bool matchesSome = false;
                for (int s = 0; s < 128 && ! matchesSome; ++s)
                    matchesSome = std::memcmp (entries, processor->programs[s].params, sizeof (entries)) == 0;
                ASSERT_TRUE (matchesSome);
                break;
            }
        }
        ++checks;
    }
    stop = true;
    audio.join();
    // Delivers the notices that the audio thread's selections left pending.
    processor->deliverDeferredProgramWork();

    EXPECT_GT (checks, 100);
    EXPECT_GT (audioChanges.load(), 100);
    const int current = processor->getCurrentProgram();
    EXPECT_GE (current, 0);
    EXPECT_LT (current, 128);
}
