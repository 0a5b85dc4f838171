/*
 * Checks the engine that owns a spring model and a digital model, a routing and a dry level, and
 * forwards numbered parameters to them. SetParameter only records a change; ApplyPendingChanges
 * carries it into the models, so tests call it before checking state that depends on a delay
 * length. Indices 0 to 8 go to the spring model, 9 to 17 to the digital one, 18 sets the dry level
 * and 19 the routing, with values divided by 127. Snapshot and Take reduce everything SetParameter
 * can change to numbers that compare with ==.
 */
#include "COstrilon.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace enginetest;

namespace
{
// Everything SetParameter can change, as comparable numbers: the routing, the
// dry level, and a render of each model from a copy of the engine's state.
struct Snapshot
{
    int routing;
    float dryLevel;
    uint64_t spring, digital;
    bool operator==(const Snapshot& o) const
    {
        return routing == o.routing && dryLevel == o.dryLevel && spring == o.spring && digital == o.digital;
    }
};

Snapshot Take(COstrilon& engine)
{
    // Pending changes are applied first, so the checksums reflect every parameter that was set.
    engine.ApplyPendingChanges();
    StereoBuffer a = Burst(3000, 500, 3), b = a;
    Render(*engine.spring, a);
    Render(*engine.digital, b);
    return {engine.routing.load(), engine.dryLevel.load(), Checksum(a), Checksum(b)};
}
}  // namespace

TEST(Engine, FreshEngine)
{
    for (float rate : {44100.0f, 48000.0f})
    {
        COstrilon engine(rate);
        EXPECT_EQ(engine.routing.load(), SpringToDigital) << "until the Routing parameter is set";
        EXPECT_EQ(engine.dryLevel.load(), 1.0f);
        ASSERT_NE(engine.spring, nullptr);
        ASSERT_NE(engine.digital, nullptr);
        EXPECT_EQ(engine.spring->sampleRate, rate);
        EXPECT_EQ(engine.digital->sampleRate, rate);
    }
}

TEST(Engine, RoutingTakesTheRawValueAndIgnoresOthers)
{
    COstrilon engine(44100.0f);
    struct Case
    {
        int value, routing;
    };
    // Applied in order; each row shows the routing afterwards.
    const Case cases[] = {{2, 2}, {3, 2}, {-1, 2}, {1, 1}, {127, 1}, {0, 0}, {64, 0}, {2, 2}};
    for (const Case& c : cases)
    {
        engine.SetParameter(19, c.value);
        EXPECT_EQ(engine.routing.load(), c.routing) << "value " << c.value;
    }
}

TEST(Engine, DryLevelIsLinearInTheValue)
{
    COstrilon engine(44100.0f);
    struct Case
    {
        int value;
        float level;
    };
    // The level is value ÷ 127: 64 ÷ 127 ≈ 0.5039370.
    for (const Case& c : {Case{127, 1.0f}, Case{64, 0.5039370f}, Case{0, 0.0f}})
    {
        engine.SetParameter(18, c.value);
        EXPECT_FLOAT_EQ(engine.dryLevel.load(), c.level) << c.value;
    }
}

TEST(Engine, IndicesOutsideTheTableChangeNothing)
{
    COstrilon reference(44100.0f), probe(44100.0f);
    SetDefaults(reference);
    SetDefaults(probe);
    // Indices just outside 0 to 19 and far outside it, with low, middle and high values, must
    // leave a probe identical to the reference.
    for (int index : {20, -1, 21, 1000, -1000})
        for (int value : {0, 64, 127})
            probe.SetParameter(index, value);
    EXPECT_TRUE(Take(reference) == Take(probe));
}

TEST(Engine, ValuesReachTheModelsDividedBy127)
{
    COstrilon engine(48000.0f);
    engine.SetParameter(0, 64);
    // Spring index 0 maps its 0–1 value onto a cutoff of 0.25 to 0.55.
    EXPECT_EQ(engine.spring->outputLowpass.f.load(), (64.0f / 127.0f) * 0.3f + 0.25f);
    engine.SetParameter(8, 32);
    EXPECT_EQ(engine.spring->levelSmoother.target.load(), 32.0f / 127.0f);
    engine.SetParameter(9, 100);
    // Digital index 9 maps to up to 12000 Hz and goes through the state-variable filter's 4 ×
    // cutoff ÷ rate coefficient.
    EXPECT_EQ(engine.digital->lowpassFilter.f.load(), (100.0f / 127.0f) * 12000.0f * (1.0f / 48000.0f) * 4.0f);
    engine.SetParameter(17, 127);
    EXPECT_EQ(engine.digital->level.load(), 1.0f);
}

TEST(Engine, PreDelayAndRoomSizeClearEachTimeTheyAreSet)
{
    COstrilon engine(44100.0f);
    SetDefaults(engine);
    CStudioReverb& d = *engine.digital;
    auto preDelayClear = [&d] {
        return d.preDelay.index == 0 &&
               std::all_of(d.preDelay.buffer.get(), d.preDelay.buffer.get() + d.preDelay.length + 10,
                           [](float x) { return x == 0.0f; });
    };
    auto roomClear = [&d] {
        bool clear = true;
        for (int i = 0; i < 8; ++i)
        {
            const CStudioReverb::AllpassView ap = d.RingAllpass(i);
            clear = clear && ap.index == 0 &&
                    std::all_of(ap.buffer, ap.buffer + ap.length + 10, [](float x) { return x == 0.0f; });
        }
        for (const CAllpassDelay* ap : {&d.tankAllpass[0], &d.tankAllpass[1]})
            clear = clear && ap->index == 0 &&
                    std::all_of(ap->buffer.get(), ap->buffer.get() + ap->length + 10, [](float x) { return x == 0.0f; });
        return clear;
    };

    // Two rounds show the clear happens each time the parameter is set, not only the first time.
    for (int round = 0; round < 2; ++round)
    {
        StereoBuffer b = Burst(12000, 12000, 50u + static_cast<unsigned>(round));
        RenderWet(engine, b);
        ASSERT_FALSE(preDelayClear());
        ASSERT_FALSE(roomClear());

        // Index 13 is the pre-delay, index 16 the room size; each clears only its own lines.
        engine.SetParameter(13, 64);
        EXPECT_FALSE(preDelayClear()) << "recorded, not yet applied";
        engine.ApplyPendingChanges();
        EXPECT_TRUE(preDelayClear()) << "round " << round;
        EXPECT_FALSE(roomClear());

        engine.SetParameter(16, 64);
        engine.ApplyPendingChanges();
        EXPECT_TRUE(roomClear()) << "round " << round;
    }

    // Set twice before it is applied: still cleared (once).
    StereoBuffer b = Burst(12000, 12000, 60);
    RenderWet(engine, b);
    engine.SetParameter(13, 64);
    engine.SetParameter(13, 64);
    engine.SetParameter(16, 64);
    engine.SetParameter(16, 64);
    engine.ApplyPendingChanges();
    EXPECT_TRUE(preDelayClear());
    EXPECT_TRUE(roomClear());
}

TEST(Engine, LastPendingValueWins)
{
    COstrilon engine(44100.0f);
    engine.SetParameter(13, 0);
    engine.SetParameter(13, 127);
    engine.SetParameter(16, 127);
    engine.SetParameter(16, 0);
    engine.SetParameter(4, 0);
    engine.SetParameter(4, 127);
    engine.ApplyPendingChanges();
    // Only the last recorded value counts: pre-delay at 127 gives a quarter of a second, 11025
    // samples at 44.1 kHz.
    EXPECT_EQ(engine.digital->preDelay.length, 11025);
    EXPECT_EQ(engine.digital->RingAllpass(0).length, static_cast<int>((44100.0f * 0.25f) * 0.0381f));
    EXPECT_EQ(engine.spring->Comb(15).length, static_cast<int>(5997.0f * (1.0f - (0.8f + 0.1f))));
}

TEST(Engine, ConstructionResetsTheSharedDryEnvelope)
{
    COstrilon first(44100.0f);
    // envDry and efDry are shared by every engine, so a second engine sees what the first left
    // there.
    for (int i = 0; i < 10; ++i)
        StepDryEnvelope(0.9f);
    ASSERT_EQ(envDry.load(), 0.9f);

    COstrilon second(48000.0f);
    EXPECT_EQ(envDry.load(), 0.0f);
    EXPECT_EQ(efDry.envelope.load(), 0.0f);
    EXPECT_EQ(efDry.input.load(), 0.0f);
    EXPECT_EQ(efDry.attackCoef.load(), 0.0f);
    // The follower is set up again at the new engine's rate: 0.99980813 is the half-second release
    // coefficient for 48 kHz.
    EXPECT_FLOAT_EQ(efDry.releaseCoef.load(), 0.99980813f);
}

TEST(Engine, DryEnvelopeFollowsTheMagnitudeOfTheSum)
{
    COstrilon engine(44100.0f);
    CEnvelopeFollower reference;
    reference.Init(44100.0f, 0.0f, 500.0f);
    Noise noise(70);
    for (int i = 0; i < 4000; ++i)
    {
        const float l = i < 1000 ? noise.Next() : 0.0f;
        const float r = i < 1000 ? noise.Next() : 0.0f;
        // The dry envelope is an instant-attack, 500 ms release follower of the magnitude of left
        // plus right.
        const float expected = reference.Process(std::fabs(l + r));
        ASSERT_EQ(StepDryEnvelope(l + r), expected) << i;
        ASSERT_EQ(envDry.load(), expected);
    }
}

// The wet pair of each routing is exactly what separately built models make
// of the same input in that order.
TEST(Engine, RoutingIdentities)
{
    for (int mode : {SpringToDigital, Parallel, DigitalToSpring})
    {
        COstrilon engine(44100.0f);
        SetDefaults(engine);
        engine.SetParameter(19, mode);
        engine.spring->Kick(0.7f);
        engine.ApplyPendingChanges();

        CType4 spring(44100.0f);
        CStudioReverb digital(44100.0f);
        // The stand-alone models get the same defaults, scaled by 1 ÷ 127 just as the engine does.
        for (int i = 0; i <= 8; ++i)
            spring.SetParameter(i, static_cast<float>(kDefaultValues[i]) / 127.0f);
        for (int i = 9; i <= 17; ++i)
            digital.SetParameter(i, static_cast<float>(kDefaultValues[i]) / 127.0f);
        // The reference spring model gets the same Kick as the engine's, so both start from the
        // same state.
        spring.Kick(0.7f);
        spring.ApplyPendingChanges();
        digital.ApplyPendingChanges();

        const StereoBuffer input = Burst(6000, 1500, 80);
        const StereoBuffer wet = RenderWet(engine, input);
        for (size_t i = 0; i < input.size(); ++i)
        {
            float a = input.left[i], b = input.right[i];
            float el, er;
            if (mode == SpringToDigital)
            {
                spring.Process(a, b);
                digital.Process(a, b);
                el = a;
                er = b;
            }
            else if (mode == DigitalToSpring)
            {
                digital.Process(a, b);
                spring.Process(a, b);
                el = a;
                er = b;
            }
            else
            {
                // In parallel each model gets its own copy of the input and the wet outputs are
                // summed.
                float c = a, d = b;
                spring.Process(a, b);
                digital.Process(c, d);
                el = a + c;
                er = b + d;
            }
            ASSERT_EQ(Bits(wet.left[i]), Bits(el)) << "mode " << mode << " sample " << i;
            ASSERT_EQ(Bits(wet.right[i]), Bits(er)) << "mode " << mode << " sample " << i;
        }
        // Both models run in every mode, so both meters move.
        EXPECT_GT(engine.spring->meterLevel.load(), 0.0f) << mode;
        EXPECT_GT(engine.digital->meterLevel.load(), 0.0f) << mode;
    }
}

TEST(Engine, ClearFlushesBothModels)
{
    // The flush zeroes every delay line and most filter states; the one-pole
    // states it keeps leave only a faint remainder.
    StereoBuffer continued, flushed;
    // The same engine setup is rendered twice; only the second run calls Clear before rendering
    // 4000 silent samples.
    for (bool flush : {false, true})
    {
        COstrilon engine(48000.0f);
        SetDefaults(engine);
        engine.SetParameter(19, Parallel);
        StereoBuffer b = Burst(20000, 20000, 90);
        RenderWet(engine, b);
        if (flush)
            engine.Clear();
        (flush ? flushed : continued) = RenderWet(engine, StereoBuffer(4000));
    }
    EXPECT_GT(Peak(continued), 0.05f);
    EXPECT_LT(Peak(flushed), Peak(continued) * 0.1f);
}
