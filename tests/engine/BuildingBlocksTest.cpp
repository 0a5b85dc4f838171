/*
 * Checks the engine's building blocks against exact numbers: envelope follower, parameter
 * smoother, damped comb, four-lane comb and allpass blocks, resonant low-pass, state-variable
 * filter, allpass and modulated delays, and the sine oscillator. Most tests set coefficients, feed
 * an impulse, noise or a constant and compare outputs, indices and buffers, often bit for bit. The
 * four-lane blocks are checked lane by lane against four single blocks driven through the same
 * calls, so the single blocks act as the reference.
 */
#include "BuildingBlocks.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using enginetest::Noise;

// --- Envelope follower -----------------------------------------------------

TEST(EnvelopeFollower, CoefficientsForInstantAttackAndHalfSecondRelease)
{
    struct Case
    {
        float rate;
        float release;
    };
    // Both release coefficients are 0.01 raised to 1 over half a second of samples: 0.01^(1/22050)
    // ≈ 0.99979115 at 44.1 kHz and 0.01^(1/24000) ≈ 0.99980813 at 48 kHz. An attack time of 0
    // gives a coefficient of 0, so the envelope jumps straight to the input.
    for (const Case& c : {Case{44100.0f, 0.99979115f}, Case{48000.0f, 0.99980813f}})
    {
        CEnvelopeFollower f;
        f.Init(c.rate, 0.0f, 500.0f);
        EXPECT_EQ(f.attackCoef, 0.0f) << c.rate;
        EXPECT_FLOAT_EQ(f.releaseCoef, c.release) << c.rate;
        EXPECT_EQ(f.envelope, 0.0f);
        EXPECT_EQ(f.input, 0.0f);
    }
}

TEST(EnvelopeFollower, InstantAttackThenReleaseToOnePercentInHalfASecond)
{
    CEnvelopeFollower f;
    f.Init(44100.0f, 0.0f, 500.0f);
    EXPECT_EQ(f.Process(0.5f), 0.5f);  // the same sample
    float env = 0.0f;
    // 22050 samples are half a second at 44.1 kHz, so the release takes 0.5 down to 1% of itself,
    // 0.005.
    for (int i = 0; i < 22050; ++i)
        env = f.Process(0.0f);
    EXPECT_NEAR(env, 0.005f, 0.005f * 1e-3f);

    // An input equal to the envelope leaves it unchanged; the sign is ignored.
    const float before = f.envelope;
    EXPECT_EQ(f.Process(-before), before);
    EXPECT_EQ(f.input, before);
}

TEST(EnvelopeFollower, SharedVariantComputesTheSameBits)
{
    CEnvelopeFollower plain;
    CSharedEnvelopeFollower shared;
    plain.Init(48000.0f, 3.0f, 500.0f);
    shared.Init(48000.0f, 3.0f, 500.0f);
    Noise noise(7);
    for (int i = 0; i < 5000; ++i)
    {
        // Bursts of noise for 300 of every 1000 samples exercise both the 3 ms attack and the
        // release.
        const float x = (i % 1000 < 300) ? noise.Next() : 0.0f;
        // Bits compares the raw bit patterns, so any difference in rounding between the two
        // variants fails the test.
        ASSERT_EQ(enginetest::Bits(plain.Process(x)), enginetest::Bits(shared.Process(x))) << "sample " << i;
    }
}

// --- Parameter smoother ----------------------------------------------------

TEST(ParamSmoother, CoefficientsAreFormedInFloat)
{
    EXPECT_EQ(CParamSmoother::a, 0.99f);
    EXPECT_EQ(CParamSmoother::b, 1.0f - 0.99f);
    // 1 − 0.99 is worked out in float, so b is 0.0099999905 and not exactly 0.01.
    EXPECT_FLOAT_EQ(CParamSmoother::b, 0.0099999905f);
}

TEST(ParamSmoother, SettlesSlightlyAboveItsTarget)
{
    // About 1e-6 × a ÷ (1 − a) = 0.000099 above the target; near 1 float
    // rounding stops the approach a little earlier, at 1.0000856.
    struct Case
    {
        float target, settled, tolerance;
    };
    for (const Case& c : {Case{0.0f, 0.000099f, 1e-6f}, Case{1.0f, 1.0000856f, 1e-7f}, Case{0.5f, 0.500099f, 5e-6f}})
    {
        CParamSmoother s;
        s.target = c.target;
        float v = 0.0f;
        for (int i = 0; i < 20000; ++i)
        {
            v = s.Process();
            // No output is ever exactly zero, including when the target is 0.
            ASSERT_NE(v, 0.0f);
        }
        EXPECT_NEAR(v, c.settled, c.tolerance) << c.target;
        EXPECT_GT(v, c.target);
    }
}

TEST(ParamSmoother, FromZeroTowardsOneFirstExceedsHalfOnStep69)
{
    CParamSmoother s;
    s.target = 1.0f;
    int firstAbove = 0;
    // With a = 0.99 the value after n steps is about 1 − 0.99^n, which first passes 0.5 when n >
    // ln 0.5 ÷ ln 0.99 ≈ 68.97, so on step 69.
    for (int step = 1; step <= 200 && firstAbove == 0; ++step)
        if (s.Process() > 0.5f)
            firstAbove = step;
    EXPECT_EQ(firstAbove, 69);

    // The static recurrence (used by the callback's dry level) is the same.
    float state = 0.0f;
    CParamSmoother t;
    t.target = 0.7f;
    for (int i = 0; i < 100; ++i)
    {
        // Step on a bare state must reproduce Process on an object holding the same target, bit
        // for bit, over 100 steps.
        state = CParamSmoother::Step(state, 0.7f);
        ASSERT_EQ(enginetest::Bits(state), enginetest::Bits(t.Process()));
    }
}

// --- Damped comb -----------------------------------------------------------

TEST(DampedComb, WithZeroGainIsAPlainDelayOfItsRunningLength)
{
    for (float k : {1.0f, 0.5f, 0.1f})
    {
        CDampedComb comb(97);
        comb.gain = 0.0f;
        comb.damping.Set(0.6f, 0.4f);
        comb.SetRunningLength(k);
        const int length = comb.length;
        // The running length is the allocated length times the factor, truncated: 97, 48 and 9 for
        // factors 1, 0.5 and 0.1.
        ASSERT_EQ(length, static_cast<int>(97.0f * k));
        Noise noise(3);
        std::vector<float> in, out;
        for (int i = 0; i < 5 * length + 3; ++i)
        {
            in.push_back(noise.Next());
            out.push_back(comb.Process(in.back()));
        }
        // The first length outputs read the zero-filled line; after that each output is the input
        // from exactly length steps earlier.
        for (int i = 0; i < length; ++i)
            EXPECT_EQ(out[static_cast<size_t>(i)], 0.0f);
        for (size_t i = static_cast<size_t>(length); i < out.size(); ++i)
            ASSERT_EQ(out[i], in[i - static_cast<size_t>(length)]) << "k " << k << " step " << i + 1;
    }
}

TEST(DampedComb, FeedbackPassesThroughTheDampingOnePole)
{
    CDampedComb comb(4);
    comb.gain = 0.5f;
    comb.damping.Set(0.25f, 0.75f);
    // Impulse, then silence: the write at step 5 is damped(d) × gain.
    std::vector<float> out;
    for (int i = 0; i < 9; ++i)
        out.push_back(comb.Process(i == 0 ? 1.0f : 0.0f));
    EXPECT_EQ(out[4], 1.0f);                 // the delayed sample itself, unfiltered
    // At step 0 the one-pole state becomes 0.25 × 0 + 0.75 × 1 = 0.75; times the gain 0.5 that is
    // 0.375, written back and read again four steps later.
    EXPECT_EQ(out[8], (1.0f * 0.75f) * 0.5f);  // one-pole state 0.75 after one step, times gain
}

TEST(DampedComb, RunningLengthChangeZeroesOnlyWhatTheCombDoesNotRead)
{
    CDampedComb comb(100);
    comb.gain = 0.9f;
    comb.damping.Set(0.0f, 1.0f);
    Noise noise(11);
    // 1000 samples go round the 100-element line ten times, so every element holds non-zero audio
    // before the shrink.
    for (int i = 0; i < 1000; ++i)
        comb.Process(noise.Next());  // fills all 100 elements
    std::vector<float> before(comb.buffer.get(), comb.buffer.get() + 100);

    // A factor of 0.3 gives a length of 30; elements 0 to 29 keep their audio and elements 30 to
    // 99 are zeroed.
    comb.SetRunningLength(0.3f);
    ASSERT_EQ(comb.length, 30);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(comb.buffer[i], before[static_cast<size_t>(i)]) << i;
    for (int i = 30; i < 100; ++i)
        EXPECT_EQ(comb.buffer[i], 0.0f) << i;

    // Growing again reads zeros where old audio used to be.
    comb.SetRunningLength(0.9f);
    ASSERT_EQ(comb.length, 90);
    for (int i = 30; i < 100; ++i)
        EXPECT_EQ(comb.buffer[i], 0.0f) << i;
}

TEST(DampedComb, IndexBeyondAShrunkLengthIsUsedOnceThenWraps)
{
    CDampedComb comb(50);
    comb.gain = 0.0f;
    // With zero gain the comb only advances; 40 steps on a line of 50 leave the index at 40.
    for (int i = 0; i < 40; ++i)
        comb.Process(0.0f);
    ASSERT_EQ(comb.index, 40);
    // 50 × 0.2 gives length 10, below the current index of 40.
    comb.SetRunningLength(0.2f);  // length 10
    comb.Process(1.0f);           // writes at 40
    EXPECT_EQ(comb.index, 0);
}

TEST(DampedComb, ClearZeroesTheBufferButKeepsIndexAndDampingState)
{
    CDampedComb comb(20);
    comb.gain = 0.5f;
    comb.damping.Set(0.5f, 0.5f);
    // 33 steps on a 20-element line leave the index at 13 and the damping state non-zero, so
    // keeping them is observable.
    for (int i = 0; i < 33; ++i)
        comb.Process(1.0f);
    const int index = comb.index;
    const float state = comb.damping.state;
    ASSERT_NE(state, 0.0f);
    comb.Clear();
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(comb.buffer[i], 0.0f);
    EXPECT_EQ(comb.index, index);
    EXPECT_EQ(comb.damping.state, state);
}

TEST(DampedComb, RunningLengthIsPinnedForInvalidFactors)
{
    struct Case
    {
        float k;
        int length;
    };
    // Expected lengths for the allocated 64: zero, negative and NaN factors give 1, while factors
    // above 1 and infinity give 64. The 200 steps afterwards run the comb at each pinned length.
    for (const Case& c : {Case{0.0f, 1}, Case{-3.0f, 1}, Case{7.5f, 64}, Case{NAN, 1}, Case{INFINITY, 64}})
    {
        CDampedComb comb(64);
        comb.SetRunningLength(c.k);
        EXPECT_EQ(comb.length, c.length) << c.k;
        for (int i = 0; i < 200; ++i)
            comb.Process(0.25f);
    }
}

// --- Resonant low-pass, state-variable filter ------------------------------

// --- Damped comb quad -------------------------------------------------------

TEST(DampedCombQuad, EachLaneMatchesASingleCombBitForBit)
{
    // Different lengths, gains and damping per lane, running-length changes
    // (shrink below the index, growth) and a clear along the way.
    const int maxLengths[4] = {7, 13, 40, 1};
    const float gains[4] = {0.94f, -0.5f, 0.8836f, 0.3f};
    const float dampingA[4] = {0.6f, 0.1f, 0.7f, 0.0f};
    CDampedCombQuad quad;
    // The four lanes get different maximum lengths; lane 3 has a single element.
    quad.Allocate(maxLengths);
    CDampedComb single[4];
    for (int k = 0; k < 4; ++k)
    {
        single[k].Allocate(maxLengths[k]);
        single[k].gain = gains[k];
        single[k].damping.Set(dampingA[k], 1.0f - dampingA[k]);
        quad.gain[k] = gains[k];
        quad.dampingA[k] = dampingA[k];
        quad.dampingB[k] = 1.0f - dampingA[k];
    }
    quad.LoadCoefficients();

    Noise noise(17);
    for (int n = 0; n < 3000; ++n)
    {
        if (n == 500 || n == 1203 || n == 2000)
        {
            // Factors 0.3, 0.9 and then 0.55 shrink below the running index, grow, and shrink
            // again.
            const float k = n == 500 ? 0.3f : (n == 1203 ? 0.9f : 0.55f);
            quad.SetRunningLength(k);
            for (CDampedComb& c : single)
                c.SetRunningLength(k);
        }
        if (n == 1500)
        {
            quad.Clear();
            for (CDampedComb& c : single)
                c.Clear();
        }
        const float x = noise.Next();
        float d[4];
        quad.Process(x, d);
        for (int k = 0; k < 4; ++k)
        {
            const float expected = single[k].Process(x);
            // memcmp compares the bytes of the two floats, so a sign of zero or a rounding
            // difference counts as a mismatch.
            ASSERT_EQ(std::memcmp(&d[k], &expected, sizeof(float)), 0) << "lane " << k << " step " << n;
            ASSERT_EQ(quad.Index(k), single[k].index) << "lane " << k << " step " << n;
            ASSERT_EQ(quad.Length(k), single[k].length);
            ASSERT_EQ(quad.state[k], single[k].damping.state);
        }
    }
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < maxLengths[k]; ++i)
            ASSERT_EQ(quad.Line(k)[i], single[k].buffer[i]) << "lane " << k << " element " << i;
}

// --- Allpass quad -----------------------------------------------------------

TEST(AllpassQuad, EachLaneMatchesASingleAllpassBitForBit)
{
    // Different lengths and gains per lane, length changes (shrink, growth,
    // the same length again), a clear and a gain change along the way; both
    // the four-lane step and the one-lane step.
    const int maxLengths[4] = {7, 13, 40, 1};
    const float gains[4] = {0.695662f, -0.5f, 0.46f, 0.3f};
    CAllpassQuad quad;
    quad.Allocate(maxLengths);
    CAllpassDelay single[4];
    for (int k = 0; k < 4; ++k)
    {
        single[k].Allocate(maxLengths[k]);
        single[k].gain = gains[k];
        quad.gain[k] = gains[k];
    }
    quad.LoadCoefficients();

    Noise noise(23);
    for (int n = 0; n < 3000; ++n)
    {
        if (n == 500 || n == 1203 || n == 2000 || n == 2400)
        {
            for (int k = 0; k < 4; ++k)
            {
                // At step 500 the lengths are 3 + k; at 1203 each lane's maximum plus 5, which
                // must be pinned back to the maximum; at 2000 the lengths are 2 × k, so lane 0
                // asks for 0; at 2400 each lane asks for the length it already has.
                const int len = n == 500 ? 3 + k : (n == 1203 ? maxLengths[k] + 5 : (n == 2000 ? 2 * k : single[k].length));
                quad.SetLength(k, len);
                single[k].SetLength(len);
            }
        }
        if (n == 1500)
        {
            quad.Clear();
            for (CAllpassDelay& ap : single)
                ap.Clear();
        }
        if (n == 1800)
        {
            for (int k = 0; k < 4; ++k)
            {
                // Negating the gains changes the feedback sign; the four-lane block takes the new
                // gains only once LoadCoefficients is called.
                quad.gain[k] = -gains[k];
                single[k].gain = -gains[k];
            }
            quad.LoadCoefficients();
        }
        float x[4], y[4];
        for (float& v : x)
            v = noise.Next();
        // Every third step uses the one-lane path and the rest use the four-lane path, so both
        // paths share and update the same index and buffer state.
        if (n % 3 == 0)
        {
            for (int k = 0; k < 4; ++k)
                y[k] = quad.ProcessLane(k, x[k]);
        }
        else
        {
#if defined(__SSE2__)
            _mm_storeu_ps(y, quad.Process(_mm_loadu_ps(x)));
#else
            for (int k = 0; k < 4; ++k)
                y[k] = quad.ProcessLane(k, x[k]);
#endif
        }
        for (int k = 0; k < 4; ++k)
        {
            const float expected = single[k].ProcessAllpass(x[k]);
            ASSERT_EQ(std::memcmp(&y[k], &expected, sizeof(float)), 0) << "lane " << k << " step " << n;
            ASSERT_EQ(quad.Index(k), single[k].index) << "lane " << k << " step " << n;
            ASSERT_EQ(quad.Length(k), single[k].length);
        }
    }
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < maxLengths[k] + CAllpassQuad::kHeadroom; ++i)
            ASSERT_EQ(quad.Line(k)[i], single[k].buffer[i]) << "lane " << k << " element " << i;
}

TEST(ResonantLowpass, FeedbackFromCutoffAndResonance)
{
    struct Case
    {
        float f, q, feedback;
    };
    // The expected feedback values equal q + q ÷ (1 − f): for example 0.1 + 0.1 ÷ 0.85 =
    // 0.21764706 and 0.8 + 0.8 ÷ 0.34 = 3.1529412.
    const Case cases[] = {
        {0.15f, 0.1f, 0.21764706f},
        {0.4f, 0.1f, 0.26666665f},
        {0.57f, 0.8f, 2.6604652f},
        {0.66f, 0.8f, 3.1529412f},
    };
    for (const Case& c : cases)
    {
        CResonantLowpass lp;
        lp.SetCoefficients(c.f, c.q);
        EXPECT_EQ(lp.f.load(), c.f);
        EXPECT_FLOAT_EQ(lp.feedback.load(), c.feedback) << c.f;
    }
}

TEST(ResonantLowpass, SilentInputSettlesAtTheAntiDenormalOffset)
{
    CResonantLowpass lp;
    lp.SetCoefficients(0.4f, 0.1f);
    // One non-zero sample starts the filter; 5000 silent samples later the output has not decayed
    // to zero but holds near 1e-8.
    lp.Process(1.0f);
    float y = 1.0f;
    for (int i = 0; i < 5000; ++i)
        y = lp.Process(0.0f);
    EXPECT_NE(y, 0.0f);
    EXPECT_NEAR(y, 1e-8f, 1e-12f);
    lp.Clear();
    EXPECT_EQ(lp.s1, 0.0f);
    EXPECT_EQ(lp.s2, 0.0f);
}

TEST(StateVariableFilter, CoefficientIsFourTimesCutoffOverRate)
{
    for (float rate : {44100.0f, 48000.0f})
    {
        CStateVariableFilter svf(rate);
        EXPECT_EQ(svf.invSampleRate, 1.0f / rate);
        // The coefficient is 4 × cutoff ÷ rate: a quarter of the rate gives 1, and 250 Hz gives
        // 1000 ÷ rate.
        svf.SetCutoff(rate * 0.25f);
        EXPECT_FLOAT_EQ(svf.f.load(), 1.0f);
        svf.SetCutoff(250.0f);
        EXPECT_FLOAT_EQ(svf.f.load(), 1000.0f / rate);
    }
}

TEST(StateVariableFilter, StepOrderLowThenHighThenBand)
{
    CStateVariableFilter svf(44100.0f);
    svf.f = 0.5f;
    // Each step updates low from the old band, then high as input − low − band, then band from the
    // new high: with f = 0.5 and input 1 that gives low 0, high 1 and band 0.5.
    svf.Process(1.0f);  // low 0, high 1, band 0.5
    EXPECT_EQ(svf.low, 0.0f);
    EXPECT_EQ(svf.high, 1.0f);
    EXPECT_EQ(svf.band, 0.5f);
    // Second step: low = 0 + 0.5 × 0.5 = 0.25, high = 1 − 0.25 − 0.5 = 0.25, band = 0.5 + 0.5 ×
    // 0.25 = 0.625.
    svf.Process(1.0f);  // low 0.25, high 0.25, band 0.625
    EXPECT_EQ(svf.low, 0.25f);
    EXPECT_EQ(svf.high, 0.25f);
    EXPECT_EQ(svf.band, 0.625f);

    // With f = 0 the high output is the input minus the held states.
    svf.f = 0.0f;
    svf.Process(2.0f);
    EXPECT_EQ(svf.high, 2.0f - 0.25f - 0.625f);
}

// --- Allpass delay, modulated delay ----------------------------------------

TEST(AllpassDelay, ImpulseResponseOfTheSchroederAllpass)
{
    CAllpassDelay ap;
    ap.Allocate(20);
    ap.SetLength(7);
    ap.gain = 0.5f;
    std::vector<float> h;
    for (int i = 0; i < 22; ++i)
        h.push_back(ap.ProcessAllpass(i == 0 ? 1.0f : 0.0f));
    // (g − z^−N) ÷ (1 − g·z^−N): g, then −(1 − g²), then −g(1 − g²) …
    EXPECT_EQ(h[0], 0.5f);
    EXPECT_EQ(h[7], -0.75f);
    EXPECT_EQ(h[14], -0.375f);
    EXPECT_EQ(h[21], -0.1875f);
    // With a delay of exactly 7 the impulse response is non-zero only at multiples of 7.
    for (size_t i = 0; i < h.size(); ++i)
    {
        if (i % 7 != 0)
        {
            EXPECT_EQ(h[i], 0.0f) << i;
        }
    }
}

TEST(AllpassDelay, PlainDelayInBothOrders)
{
    CAllpassDelay d;
    d.Allocate(10);
    d.SetLength(5);
    std::vector<float> writeThenRead, readThenWrite;
    CAllpassDelay e;
    e.Allocate(10);
    e.SetLength(5);
    for (int i = 1; i <= 20; ++i)
    {
        d.WriteAdvance(static_cast<float>(i));
        writeThenRead.push_back(d.ReadCurrent());
        readThenWrite.push_back(e.ReadCurrent());
        e.WriteAdvance(static_cast<float>(i));
    }
    // The first five outputs read the empty line, so the comparison starts at step 5.
    for (int i = 5; i < 20; ++i)
    {
        EXPECT_EQ(writeThenRead[static_cast<size_t>(i)], static_cast<float>(i + 1 - 4));  // length − 1 behind
        EXPECT_EQ(readThenWrite[static_cast<size_t>(i)], static_cast<float>(i + 1 - 5));  // length behind
    }
}

TEST(AllpassDelay, SetLengthClearsEvenWhenTheLengthIsUnchanged)
{
    CAllpassDelay ap;
    ap.Allocate(50);
    ap.SetLength(30);
    for (int i = 0; i < 47; ++i)
        ap.ProcessAllpass(1.0f);
    ASSERT_NE(ap.index, 0);
    ap.SetLength(30);
    EXPECT_EQ(ap.length, 30);
    EXPECT_EQ(ap.index, 0);
    for (int i = 0; i < 30 + CAllpassDelay::kHeadroom; ++i)
        EXPECT_EQ(ap.buffer[i], 0.0f) << i;
}

TEST(AllpassDelay, LengthsArePinnedToTheAllocatedStorage)
{
    struct Case
    {
        int request, length;
    };
    for (const Case& c : {Case{0, 1}, Case{-40, 1}, Case{64, 64}, Case{65, 64}, Case{1 << 30, 64}})
    {
        CAllpassDelay ap;
        ap.Allocate(64);
        ap.SetLength(c.request);
        EXPECT_EQ(ap.length, c.length) << c.request;
        for (int i = 0; i < 300; ++i)
            ap.ProcessAllpass(1.0f);
    }
}

TEST(ModulatedDelay, ReadFractionPositions)
{
    CModulatedDelay d;
    d.Allocate(100);
    d.SetLength(100);
    // 137 writes leave buffer[k] = k for every k and put the index at 37.
    for (int i = 0; i < 100 + 37; ++i)
        d.WriteAdvance(static_cast<float>(i % 100));  // buffer[k] = k
    ASSERT_EQ(d.index, 37);

    // t = 0 reads the element at index; t = 0.5 the element 50 before it.
    EXPECT_EQ(d.ReadFraction(0.0f), 37.0f);
    // 0.5 of the length is 50 elements behind the index: (37 − 50 + 100) % 100 = 87.
    EXPECT_EQ(d.ReadFraction(0.5f), static_cast<float>((37 - 50 + 100) % 100));
    // Between two elements the read interpolates linearly.
    EXPECT_NEAR(d.ReadFraction(0.255f), 11.5f, 1e-4f);  // halfway between elements 11 and 12

    for (int index : {0, 1, 49, 50, 99})
    {
        CModulatedDelay e;
        e.Allocate(100);
        // Without SetLength, reading half a line behind index should land on (index + 50) % 100,
        // the same element as index − 50 modulo 100, including at the ends 0 and 99.
        for (int i = 0; i < 100 + index; ++i)
            e.WriteAdvance(static_cast<float>(i % 100));
        EXPECT_EQ(e.ReadFraction(0.5f), static_cast<float>((index + 50) % 100)) << index;
    }
}

TEST(ModulatedDelay, InvalidFractionsNeverReadOutsideTheLine)
{
    CModulatedDelay d;
    d.Allocate(16);
    // 23 writes on a 16-element line set every element to 1.
    for (int i = 0; i < 23; ++i)
        d.WriteAdvance(1.0f);
    for (float t : {NAN, INFINITY, -INFINITY, -0.5f, 1.0f, 1.5f, 1e30f, -1e30f})
    {
        const float y = d.ReadFraction(t);
        EXPECT_EQ(y, 1.0f) << t;  // every element is 1: any in-range read gives 1
    }
}

// --- Sine oscillator -------------------------------------------------------

TEST(SineLfo, InitBuildsTableAndIncrement)
{
    CSineLfo lfo;
    lfo.Init(44100.0f, 1.3f, 0.0035f);
    EXPECT_EQ(lfo.phase, 0.0f);
    // 512 ÷ 2π ≈ 81.487328 turns a phase in radians into a position in a 512-entry table.
    EXPECT_EQ(lfo.tableScale, 81.487328f);
    EXPECT_EQ(lfo.increment, (6.2831855f * 1.3f) * (1.0f / 44100.0f));
    EXPECT_FLOAT_EQ(6.2831855f * 1.3f, 8.1681404f);
    EXPECT_FLOAT_EQ(6.2831855f * 1.8f, 11.309733f);
    // Each entry is 0.5 plus depth times the sine, so entry 0 is 0.5; entries 512 and 513 repeat
    // entry 0 so a read near the end of the table can step past it.
    EXPECT_EQ(lfo.table[0], 0.5f);
    EXPECT_EQ(lfo.table[512], lfo.table[0]);
    EXPECT_EQ(lfo.table[513], lfo.table[0]);
    // Entry 128 is a quarter period, where the sine is 1: 0.5 + 0.0035.
    EXPECT_FLOAT_EQ(lfo.table[128], 0.5035f);
}

TEST(SineLfo, FirstTapsAndSecondTapTrailsByAQuarterRadian)
{
    CSineLfo lfo;
    const float depth = 0.0035f;
    lfo.Init(44100.0f, 1.3f, depth);
    float a = 0.0f, b = 0.0f;
    lfo.Process(a, b);
    // The phase advances before the first read: 2π × 1.3 ÷ 44100 ≈ 0.000185 rad.
    EXPECT_NEAR(a, 0.5f + depth * std::sin(0.000185f), 1e-7f);
    // The second tap reads 0.25 rad behind the first, wrapped into the top of the period.
    EXPECT_NEAR(b, 0.5f + depth * std::sin(6.2831855f - 0.25f + 0.000185f), 1e-6f);
}

TEST(SineLfo, PhaseWrapsOncePerPeriodAndTapsStayInRange)
{
    struct Case
    {
        float rate, hz, depth;
    };
    for (const Case& c : {Case{44100.0f, 1.3f, 0.0035f}, Case{48000.0f, 1.8f, 0.003f}})
    {
        CSineLfo lfo;
        lfo.Init(c.rate, c.hz, c.depth);
        int wraps = 0;
        float previous = 0.0f;
        const float seconds = 10.5f;
        // 10.5 seconds at 1.3 Hz and 1.8 Hz hold 13.65 and 18.9 periods, so the phase must wrap 13
        // and 18 times.
        for (int i = 0; i < static_cast<int>(c.rate * seconds); ++i)
        {
            float a = 0.0f, b = 0.0f;
            lfo.Process(a, b);
            if (lfo.phase < previous)
                ++wraps;
            previous = lfo.phase;
            ASSERT_LE(lfo.phase, 6.2831855f);
            ASSERT_GE(lfo.phase, 0.0f);
            // Both taps stay within depth of 0.5; the factor 1.0001 allows for table interpolation
            // rounding.
            ASSERT_NEAR(a, 0.5f, c.depth * 1.0001f);
            ASSERT_NEAR(b, 0.5f, c.depth * 1.0001f);
        }
        EXPECT_EQ(wraps, static_cast<int>(c.hz * seconds)) << c.hz;
    }
}
