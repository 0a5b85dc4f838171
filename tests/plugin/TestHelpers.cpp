/*
 * Support routines for the processor tests. They locate and wipe the per-user data folder, pull
 * queued controller echoes out of a processor, push one audio block through it, map a parameter to
 * a controller, and time or bound a piece of work. ProcessorTest calls resetDataFolder before it
 * builds each processor, so the constructor finds no stored state. expectFinishesWithin runs the
 * work on its own thread and ends the whole test program on a timeout rather than return.
 */
#include "TestHelpers.h"

#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

namespace testing_support
{
juce::File dataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Wendlowe")
        .getChildFile ("Ostrilon");
}

void resetDataFolder()
{
    dataFolder().deleteRecursively();
}

std::vector<ControllerEchoQueue::Message> drainEchoes (OstrilonAudioProcessor& processor)
{
    std::vector<ControllerEchoQueue::Message> echoes;
    ControllerEchoQueue::Message message;
    // pop fills message and returns false once the queue is empty, so the loop collects echoes
    // oldest first and leaves the queue drained.
    while (processor.midiOutBuffer.pop (message))
        echoes.push_back (message);
    return echoes;
}

juce::MidiBuffer runBlock (OstrilonAudioProcessor& processor, juce::AudioBuffer<float>& audio,
                           const juce::MidiBuffer& midiIn)
{
    juce::MidiBuffer midi (midiIn);
    // Reserves 2048 bytes of event storage before processBlock. processBlock reads the incoming
    // MIDI from midi and leaves its MIDI out in the same buffer, which is returned.
    midi.ensureSize (2048);
    processor.processBlock (audio, midi);
    return midi;
}

void mapParameter (OstrilonAudioProcessor& processor, int index, int cc, int channel)
{
    auto& entry = processor.midiMap[index];
    entry.cc = cc;
    entry.channel = channel;
    entry.minValue = 0;
    entry.maxValue = 127;
}

void expectFinishesWithin (std::chrono::milliseconds limit, const std::function<void()>& work)
{
    std::packaged_task<void()> task (work);
    auto done = task.get_future();
    std::thread thread (std::move (task));
    // A thread still running holds references to the caller's locals and cannot be joined.
    // Destroying it while joinable would call std::terminate, so the program ends with _Exit,
    // which runs no destructors.
    if (done.wait_for (limit) != std::future_status::ready)
    {
        ADD_FAILURE() << "still running after " << limit.count() << " ms";
        std::fprintf (stderr, "%s: hung; ending the test program\n",
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::fflush (stderr);
        std::_Exit (1);
    }
    thread.join();
    // get rethrows any exception the work threw, so the exception surfaces on the calling thread.
    done.get();
}

std::chrono::milliseconds timeBudget (std::chrono::milliseconds releaseBudget)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // GCC's __SANITIZE_ macros or Clang's __has_feature detect a sanitizer build, which gets ten
    // times the budget: for example, 250 ms becomes 2500 ms.
    return releaseBudget * 10;
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    return releaseBudget * 10;
 #else
    return releaseBudget;
 #endif
#else
    return releaseBudget;
#endif
}

double millisecondsTaken (const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}
} // namespace testing_support
