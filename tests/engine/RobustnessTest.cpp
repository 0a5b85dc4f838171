// Bad input never crashes, hangs or reads outside a buffer (run under
// AddressSanitizer to make the last point bite), and the audio path neither
// allocates nor frees.

#include "AllocationGuard.h"
#include "COstrilon.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

using namespace enginetest;

namespace
{
void RunBlock(COstrilon& engine, const StereoBuffer& input, StereoBuffer& output)
{
    engine.ApplyPendingChanges();
    for (size_t i = 0; i < input.size(); ++i)
    {
        StepDryEnvelope(input.left[i] + input.right[i]);
        Wet(engine, input.left[i], input.right[i], output.left[i], output.right[i]);
    }
}
}  // namespace

TEST(Robustness, ExtremeParameterValuesStayInsideTheBuffers)
{
    const int values[] = {INT_MIN, -100000, -128, -1, 128, 255, 100000, INT_MAX};
    for (float rate : {44100.0f, 48000.0f})
    {
        for (int index = 0; index < COstrilon::kNumParameters; ++index)
        {
            for (int value : values)
            {
                COstrilon engine(rate);
                SetDefaults(engine);
                engine.SetParameter(19, Parallel);
                engine.SetParameter(index, value);
                StereoBuffer in = Burst(600, 300, 5), out(600);
                RunBlock(engine, in, out);  // any output will do; no out-of-range access
                engine.Clear();
            }
        }
    }
}

TEST(Robustness, LengthsArePinnedForExtremeValues)
{
    COstrilon engine(44100.0f);
    for (int value : {INT_MAX, INT_MIN, -5000})
    {
        engine.SetParameter(4, value);
        engine.SetParameter(13, value);
        engine.SetParameter(16, value);
        engine.ApplyPendingChanges();
        const CStudioReverb& d = *engine.digital;
        EXPECT_GE(d.preDelay.length, 1);
        EXPECT_LE(d.preDelay.length, d.preDelay.capacity);
        for (int i = 0; i < 8; ++i)
        {
            const CStudioReverb::AllpassView ap = d.RingAllpass(i);
            EXPECT_TRUE(ap.length >= 1 && ap.length <= ap.capacity);
        }
        for (int i = 0; i < CType4::kNumCombs; ++i)
        {
            const CType4::CombView comb = engine.spring->Comb(i);
            EXPECT_TRUE(comb.length >= 1 && comb.length <= comb.maxLength);
        }
    }
}

TEST(Robustness, OddSampleRatesBuildWorkingModels)
{
    // The product only builds 44100 and 48000 Hz engines; other rates work,
    // and nonsense rates fall back to 44100 Hz instead of failing.
    struct Case
    {
        float requested, used;
    };
    for (const Case& c : {Case{22050.0f, 22050.0f}, Case{32000.0f, 32000.0f}, Case{96000.0f, 96000.0f},
                          Case{192000.0f, 192000.0f}, Case{0.0f, 44100.0f}, Case{-48000.0f, 44100.0f},
                          Case{NAN, 44100.0f}, Case{INFINITY, 44100.0f}, Case{1e12f, 44100.0f}})
    {
        COstrilon engine(c.requested);
        EXPECT_EQ(engine.spring->sampleRate, c.used) << c.requested;
        EXPECT_EQ(engine.digital->sampleRate, c.used) << c.requested;
        SetDefaults(engine);
        engine.SetParameter(19, Parallel);
        StereoBuffer in = Burst(4000, 500, 7), out(4000);
        RunBlock(engine, in, out);
        EXPECT_TRUE(AllFinite(out)) << c.requested;
    }
}

// A NaN or inf input sample poisons the recursive states of both models: the
// output is NaN from then on. The flush (Clear) brings the engine back.
TEST(Robustness, NonFiniteInputIsSurvivedAndTheFlushRecovers)
{
    for (float bad : {NAN, INFINITY, -INFINITY})
    {
        for (int mode : {SpringToDigital, Parallel, DigitalToSpring})
        {
            COstrilon engine(44100.0f);
            SetDefaults(engine);
            engine.SetParameter(19, mode);
            engine.spring->Kick(1.0f);
            StereoBuffer in = Burst(2000, 2000, 11), out(2000);
            in.left[700] = bad;
            RunBlock(engine, in, out);
            EXPECT_TRUE(std::isfinite(out.left[699]));
            EXPECT_TRUE(std::isnan(out.left.back())) << "bad " << bad << " mode " << mode;

            engine.Clear();
            StereoBuffer in2 = Burst(20000, 2000, 13), out2(20000);
            RunBlock(engine, in2, out2);
            EXPECT_TRUE(AllFinite(out2)) << "bad " << bad << " mode " << mode;
            EXPECT_TRUE(std::isfinite(engine.spring->meterLevel.load()));
            EXPECT_TRUE(std::isfinite(engine.digital->meterLevel.load()));
        }
    }
    COstrilon reset(44100.0f);  // leaves the shared dry envelope finite for other tests
}

TEST(Robustness, InvalidKickVelocitiesArePinned)
{
    struct Case
    {
        float velocity, used;
    };
    for (const Case& c : {Case{NAN, 0.0f}, Case{-1.0f, 0.0f}, Case{1.01f, 1.0f}, Case{INFINITY, 1.0f}})
    {
        CType4 m(44100.0f);
        m.Kick(c.velocity);
        m.ApplyPendingChanges();
        EXPECT_EQ(m.kickPeak, 0.75f * c.used + 0.25f) << c.velocity;
        StereoBuffer b(12000);
        Render(m, b);
        EXPECT_TRUE(AllFinite(b)) << c.velocity;
        EXPECT_EQ(m.kickStage, 0) << c.velocity;
    }
}

TEST(Robustness, AllocationGuardTripsOnADeliberateAllocation)
{
    AllocationGuard guard;
    // Direct calls of the allocation functions: unlike new-expressions, the
    // optimiser may not remove them.
    void* volatile p = ::operator new(64);
    ::operator delete(p);
    EXPECT_EQ(guard.allocations(), 1);
    EXPECT_EQ(guard.frees(), 1);
}

TEST(Robustness, AudioPathNeitherAllocatesNorFrees)
{
    COstrilon engine(48000.0f);
    SetDefaults(engine);
    StereoBuffer in = Burst(512, 512, 17), out(512);

    AllocationGuard guard;
    for (int block = 0; block < 40; ++block)
    {
        // Parameter changes and kicks as they arrive on the audio thread,
        // including the resizing ones.
        engine.SetParameter(block % COstrilon::kNumParameters, (block * 37) % 128);
        engine.SetParameter(13, block % 128);
        engine.SetParameter(16, (block * 5) % 128);
        engine.SetParameter(4, (block * 3) % 128);
        engine.spring->Kick(0.5f);
        engine.SetParameter(19, block % 3);
        RunBlock(engine, in, out);
    }
    engine.Clear();
    EXPECT_EQ(guard.allocations(), 0);
    EXPECT_EQ(guard.frees(), 0);
}
