// The engine guard: rebuilds and flushes on one thread while other threads
// push parameters and kick the spring. A user the guard missed would touch an
// engine that is being replaced or cleared, which the sanitizer trees report.

#include "TestHelpers.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace testing_support;

TEST_F (ProcessorTest, RebuildsAndFlushesNeverOverlapAUserOfTheEngine)
{
    mapParameter (*processor, Ostrilonparam::Dig_Rsz, 30);
    std::atomic<bool> stop { false };
    std::atomic<int> pushes { 0 };

    std::thread parameterUser ([&] {
        for (int i = 0; ! stop.load(); ++i)
        {
            // Room size and pre-delay change buffer lengths in the engine.
            processor->params[Ostrilonparam::Dig_Rsz]->setValue (static_cast<float> (i % 128) / 127.0f);
            processor->params[Ostrilonparam::Dig_PDl]->setValue (static_cast<float> ((i * 7) % 128) / 127.0f);
            pushes.fetch_add (1);
        }
    });
    std::thread kickPad ([&] {
        for (int i = 0; ! stop.load(); ++i)
            processor->ProcessMidiMessage (juce::MidiMessage::noteOn (1, 64, static_cast<juce::uint8> (1 + i % 127)));
    });

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (1);
    int rounds = 0;
    while (std::chrono::steady_clock::now() < end)
    {
        processor->prepareToPlay (rounds % 2 == 0 ? 48000.0 : 44100.0, 256); // a rebuild each time
        processor->releaseResources();                                       // a flush
        ++rounds;
    }
    stop = true;
    parameterUser.join();
    kickPad.join();

    EXPECT_GT (rounds, 1);
    EXPECT_GT (pushes.load(), 0);

    // The engine still works afterwards.
    juce::AudioBuffer<float> audio (2, 64);
    audio.clear();
    runBlock (*processor, audio);
    drainEchoes (*processor);
    ASSERT_NE (processor->acquireEngine(), nullptr);
    processor->releaseEngine();
}
