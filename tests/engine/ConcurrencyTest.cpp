// The engine's threading contract, exercised the way the plug-in uses it:
// an audio thread processing blocks while another thread changes every
// parameter (pre-delay and room size included) and kicks the spring, and a
// third plays a second plug-in instance that shares the dry envelope. Run
// under ThreadSanitizer to check that none of this is a data race.

#include "COstrilon.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

using namespace enginetest;

TEST(Concurrency, ParameterChangesAndKicksWhileProcessing)
{
    COstrilon engine(44100.0f);
    SetDefaults(engine);

    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    std::atomic<bool> finite{true};

    std::thread audio([&] {
        Noise noise(1);
        while (!stop.load())
        {
            engine.ApplyPendingChanges();
            for (int i = 0; i < 64; ++i)
            {
                const float l = noise.Next() * 0.25f, r = noise.Next() * 0.25f;
                StepDryEnvelope(l + r);
                float wl, wr;
                Wet(engine, l, r, wl, wr);
                const float s = engine.dryLevel;
                if (!std::isfinite(wl + l * s) || !std::isfinite(wr + r * s))
                    finite = false;
            }
            blocks.fetch_add(1);
        }
    });

    // A second instance on its own audio thread: its construction resets the
    // shared dry envelope while the first instance steps it.
    std::thread otherInstance([&] {
        while (!stop.load())
        {
            COstrilon other(48000.0f);
            for (int i = 0; i < 2000; ++i)
                StepDryEnvelope(0.1f);
        }
    });

    // Message thread: knobs, the routing button, the kick pad, the meters.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    int round = 0;
    float meters = 0.0f;
    while (std::chrono::steady_clock::now() < until || blocks.load() < 50)
    {
        for (int index = 0; index < COstrilon::kNumParameters; ++index)
            engine.SetParameter(index, (round * 31 + index * 7) % 128);
        engine.SetParameter(13, round % 128);
        engine.SetParameter(16, (round * 3) % 128);
        engine.SetParameter(19, round % 3);
        engine.spring->Kick(static_cast<float>(round % 127 + 1) / 127.0f);
        meters += engine.spring->meterLevel + engine.digital->meterLevel + envDry;
        ++round;
        std::this_thread::yield();
    }
    stop = true;
    audio.join();
    otherInstance.join();

    EXPECT_GT(blocks.load(), 0);
    EXPECT_GT(round, 0);
    EXPECT_TRUE(finite.load());
    EXPECT_TRUE(std::isfinite(meters));
}
