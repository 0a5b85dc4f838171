/*
 * Tests the CType4 spring model at 44.1 and 48 kHz by building it, changing parameters, triggering
 * kicks and rendering, then reading its comb, filter, width and kick state directly. Most
 * parameters show up right after SetParameter, but tension (index 4) and Kick wait for
 * ApplyPendingChanges, which Clear also performs first. The kick is a stage counter: 0 is idle, 1
 * rises by kickAttackRate per sample, and 2 follows the peak. Clear zeroes the lines and filter
 * memories but keeps the indices, smoothers, meter, noise and any running kick.
 */
#include "CType4.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace enginetest;

namespace
{
// Per-rate comb maxima plus the width and excitation line lengths. widthLength is 0.05 times the
// rate, and excitationLength is 1.5 times widthLength truncated, so 3307 at 44100.
struct RateCase
{
    float rate;
    int combMax[CType4::kNumCombs];
    int widthLength;
    int excitationLength;
};

const RateCase kRates[] = {
    {44100.0f,
     {88, 97, 114, 141, 1561, 1711, 1984, 2266, 3686, 3836, 4154, 4357, 5944, 5971, 5979, 5997},
     2205,
     3307},
    {48000.0f,
     {96, 105, 124, 153, 1699, 1862, 2160, 2467, 4012, 4176, 4521, 4742, 6470, 6499, 6508, 6528},
     2400,
     3600},
};

// Squared kick envelope after the last Process (what the model fed to its
// excitation on that sample).
float KickSquare(const CType4& m)
{
    return m.kickStage == 0 ? 0.0f : m.kickEnvelope * m.kickEnvelope;
}

// 1-based sample on which the kick stage returns to idle.
int SamplesUntilIdle(CType4& m)
{
    // Counts Process calls on silent input until kickStage reads 0, or returns -1 after 999999
    // calls. An already idle model returns 1, because the check follows the first call.
    for (int n = 1; n < 1000000; ++n)
    {
        float l = 0.0f, r = 0.0f;
        m.Process(l, r);
        if (m.kickStage == 0)
            return n;
    }
    return -1;
}
}  // namespace

// Each comb starts at half its maximum, truncated (97 gives 48), with its index at 0. The kick
// high-pass f is 1000 divided by the rate.
TEST(SpringModel, LengthsAtBothRates)
{
    for (const RateCase& c : kRates)
    {
        CType4 m(c.rate);
        for (int i = 0; i < CType4::kNumCombs; ++i)
        {
            EXPECT_EQ(m.Comb(i).maxLength, c.combMax[i]) << c.rate << " comb " << i;
            EXPECT_EQ(m.Comb(i).length, c.combMax[i] / 2) << c.rate << " comb " << i;
            EXPECT_EQ(m.Comb(i).index, 0);
        }
        EXPECT_EQ(m.widthLength, c.widthLength);
        EXPECT_EQ(m.excitationLength, c.excitationLength);
        EXPECT_FLOAT_EQ(m.kickHighpass.f.load(), 1000.0f / c.rate);
    }
}

// The last four combs start at 0.8836, which is 0.94 squared, and the other twelve at 0.94. Each
// damping pair sums to 1.
TEST(SpringModel, ConstructionState)
{
    CType4 m(44100.0f);
    for (int i = 0; i < CType4::kNumCombs; ++i)
    {
        EXPECT_EQ(m.Comb(i).gain, i < 12 ? 0.94f : 0.8836f) << i;
        EXPECT_EQ(m.Comb(i).dampingA, 0.6f);
        EXPECT_EQ(m.Comb(i).dampingB, 1.0f - 0.6f);
    }
    EXPECT_FLOAT_EQ(m.inputLowpass.feedback.load(), 0.21764706f);
    EXPECT_FLOAT_EQ(m.outputLowpass.feedback.load(), 0.26666665f);
    EXPECT_FLOAT_EQ(m.timbreLowpass2.feedback.load(), 2.6604652f);
    EXPECT_FLOAT_EQ(m.timbreLowpass3.feedback.load(), 3.1529412f);
    EXPECT_EQ(m.dispersion.load(), 1.0f);
    EXPECT_EQ(m.levelSmoother.target.load(), 0.5f);
    EXPECT_EQ(m.widthSmoother.target.load(), 0.0f);
    EXPECT_EQ(m.noiseSeed, 1900.0 / 99.0);
    EXPECT_EQ(m.kickStage, 0);
    EXPECT_EQ(m.kickPeak, 1.0f);
    EXPECT_EQ(m.feedbackGain.load(), 0.0f);
    EXPECT_EQ(m.meterLevel.load(), 0.0f);
}

// The cases run in order on one model. In the comb gain cases the last four combs are 0.94 times
// the first twelve: 0.9 gives 0.846 and 0.98 gives 0.9212. Feedback stays 0 up to 107/127, turns
// positive at 108/127 and reaches 0.015 at 1. Both timbre f ranges span 0.4.
TEST(SpringModel, ParameterMappings)
{
    CType4 m(44100.0f);
    struct Case
    {
        int index;
        float v;
        const char* what;
        float (*read)(const CType4&);
        float expected;
    };
    const Case cases[] = {
        {0, 0.0f, "output low-pass f", [](const CType4& s) { return s.outputLowpass.f.load(); }, 0.25f},
        {0, 1.0f, "output low-pass f", [](const CType4& s) { return s.outputLowpass.f.load(); }, 0.55f},
        {1, 0.0f, "input low-pass f", [](const CType4& s) { return s.inputLowpass.f.load(); }, 0.1f},
        {1, 1.0f, "input low-pass f", [](const CType4& s) { return s.inputLowpass.f.load(); }, 0.2f},
        {2, 0.0f, "comb gain", [](const CType4& s) { return s.Comb(11).gain; }, 0.9f},
        {2, 1.0f, "comb gain", [](const CType4& s) { return s.Comb(0).gain; }, 0.98f},
        {2, 0.0f, "group-4 gain", [](const CType4& s) { return s.Comb(12).gain; }, 0.846f},
        {2, 1.0f, "group-4 gain", [](const CType4& s) { return s.Comb(15).gain; }, 0.9212f},
        {2, 107.0f / 127.0f, "feedback", [](const CType4& s) { return s.feedbackGain.load(); }, 0.0f},
        {2, 108.0f / 127.0f, "feedback", [](const CType4& s) { return s.feedbackGain.load(); }, 0.0000394f},
        {2, 1.0f, "feedback", [](const CType4& s) { return s.feedbackGain.load(); }, 0.015f},
        {3, 0.0f, "damping a", [](const CType4& s) { return s.Comb(5).dampingA; }, 0.5f},
        {3, 1.0f, "damping a", [](const CType4& s) { return s.Comb(5).dampingA; }, 0.7f},
        {3, 1.0f, "damping b", [](const CType4& s) { return s.Comb(5).dampingB; }, 0.3f},
        {5, 0.0f, "timbre 2 f", [](const CType4& s) { return s.timbreLowpass2.f.load(); }, 0.37f},
        {5, 1.0f, "timbre 2 f", [](const CType4& s) { return s.timbreLowpass2.f.load(); }, 0.77f},
        {5, 0.0f, "timbre 3 f", [](const CType4& s) { return s.timbreLowpass3.f.load(); }, 0.46f},
        {5, 1.0f, "timbre 3 f", [](const CType4& s) { return s.timbreLowpass3.f.load(); }, 0.86f},
        {6, 0.0f, "dispersion", [](const CType4& s) { return s.dispersion.load(); }, 0.0f},
        {6, 1.0f, "dispersion", [](const CType4& s) { return s.dispersion.load(); }, 2.0f},
        {7, 1.0f, "width target", [](const CType4& s) { return s.widthSmoother.target.load(); }, 0.99f},
        {8, 0.25f, "level target", [](const CType4& s) { return s.levelSmoother.target.load(); }, 0.25f},
    };
    for (const Case& c : cases)
    {
        m.SetParameter(c.index, c.v);
        EXPECT_NEAR(c.read(m), c.expected, 1e-6f) << c.what << " index " << c.index << " v " << c.v;
    }
}

// k = 1 − (0.8v + 0.1) scales each comb maximum, then truncates. At 44100 with v = 1, comb 7 moves
// from 1133 to 2266 × 0.1, which truncates to 226. Comb 7 is read before applying to show that the
// change waits.
TEST(SpringModel, TensionMovesRunningLengthsAtTheNextApply)
{
    for (const RateCase& c : kRates)
    {
        struct Case
        {
            float v, k;
        };
        for (const Case& t : {Case{0.0f, 0.9f}, Case{1.0f, 0.1f}, Case{0.5f, 0.5f}})
        {
            CType4 m(c.rate);
            m.SetParameter(4, t.v);
            EXPECT_EQ(m.Comb(7).length, c.combMax[7] / 2) << "not before ApplyPendingChanges";
            m.ApplyPendingChanges();
            const float k = 1.0f - (t.v * 0.8f + 0.1f);
            EXPECT_NEAR(k, t.k, 1e-6f);
            for (int i = 0; i < CType4::kNumCombs; ++i)
                EXPECT_EQ(m.Comb(i).length, static_cast<int>(static_cast<float>(c.combMax[i]) * k))
                    << c.rate << " v " << t.v << " comb " << i;
        }
    }
}

// Indices -1, 9, 17, 19 and 1000 fall outside the 0 to 8 range the mappings use. Model b must
// render the same checksum as a.
TEST(SpringModel, IndicesOutsideItsRangeChangeNothing)
{
    const StereoBuffer input = Burst(3000, 300, 5);
    StereoBuffer reference = input, probe = input;
    CType4 a(44100.0f), b(44100.0f);
    for (int index : {-1, 9, 17, 19, 1000})
        b.SetParameter(index, 0.3f);
    b.ApplyPendingChanges();
    Render(a, reference);
    Render(b, probe);
    EXPECT_EQ(Checksum(reference), Checksum(probe));
}

// The envelope starts at −kickAttackRate, and the first Process brings it to 0. It then rises by
// 0.2267576 per sample: on sample five it is 4 × 0.2267576, about 0.9070, which squares to about
// 0.8227. By sample six it has passed the peak of 1 and stage 2 has begun. From the first Process
// to idle takes 10006 samples.
TEST(SpringModel, KickAtFullVelocity)
{
    CType4 m(44100.0f);
    m.Kick(127.0f / 127.0f);
    EXPECT_EQ(m.kickStage, 0) << "a kick starts at ApplyPendingChanges";
    m.ApplyPendingChanges();
    EXPECT_FLOAT_EQ(m.kickAttackRate, 0.2267576f);
    EXPECT_EQ(m.kickPeak, 1.0f);
    EXPECT_EQ(m.noiseAmount, 0.25f);
    EXPECT_FLOAT_EQ(m.excitationFeedback, 0.45f);
    EXPECT_EQ(m.kickEnvelope, -m.kickAttackRate);
    EXPECT_EQ(m.kickStage, 1);

    const float expected[] = {0.0f, 0.0514f, 0.2057f, 0.4628f, 0.8227f, 1.2852f};
    int n = 0;
    for (float e : expected)
    {
        float l = 0.0f, r = 0.0f;
        m.Process(l, r);
        ++n;
        EXPECT_NEAR(KickSquare(m), e, 1e-4f) << "sample " << n;
    }
    EXPECT_EQ(m.kickStage, 2) << "the step past the peak already decays";
    EXPECT_EQ(n + SamplesUntilIdle(m), 10006);
}

// At velocity 1/127 the peak, noise amount and excitation feedback are far smaller, and the kick
// reaches idle after 245 samples.
TEST(SpringModel, KickAtLowestVelocity)
{
    CType4 m(44100.0f);
    m.Kick(1.0f / 127.0f);
    m.ApplyPendingChanges();
    EXPECT_NEAR(m.kickPeak, 0.2559f, 1e-4f);
    EXPECT_NEAR(m.noiseAmount, 1.2e-7f, 0.1e-7f);
    EXPECT_NEAR(m.excitationFeedback, 0.0035f, 0.00005f);
    EXPECT_EQ(SamplesUntilIdle(m), 245);
}

// A second Kick applied during stage 2 resets the stage to 1 and the envelope to −kickAttackRate.
// The excitation index and noise seed carry on unchanged.
TEST(SpringModel, KickDuringAKickRestartsTheAttack)
{
    CType4 m(48000.0f);
    m.Kick(0.8f);
    m.ApplyPendingChanges();
    for (int i = 0; i < 2000; ++i)
    {
        float l = 0.0f, r = 0.0f;
        m.Process(l, r);
    }
    ASSERT_EQ(m.kickStage, 2);
    const int excitationIndex = m.excitationIndex;
    const double seed = m.noiseSeed;
    m.Kick(0.5f);
    m.ApplyPendingChanges();
    EXPECT_EQ(m.kickStage, 1);
    EXPECT_EQ(m.kickEnvelope, -m.kickAttackRate);
    EXPECT_EQ(m.excitationIndex, excitationIndex) << "the excitation comb keeps running";
    EXPECT_EQ(m.noiseSeed, seed) << "the noise generator keeps running";
}

// Without a kick, silent input stays below 1e-5. A kick alone must produce a peak above 0.01, with
// every sample finite.
TEST(SpringModel, KickExcitesASilentModel)
{
    CType4 quiet(44100.0f), kicked(44100.0f);
    kicked.Kick(1.0f);
    kicked.ApplyPendingChanges();
    StereoBuffer a(20000), b(20000);
    Render(quiet, a);
    Render(kicked, b);
    EXPECT_LT(Peak(a), 1e-5f);
    EXPECT_GT(Peak(b), 0.01f);
    EXPECT_TRUE(AllFinite(b));
}

// Silent input still leaves a non-zero last left sample below 1e-5, so no test may expect exact
// zeros from this model.
TEST(SpringModel, SilentInputIsNotExactlyZero)
{
    CType4 m(44100.0f);
    StereoBuffer b(5000);
    Render(m, b);
    EXPECT_NE(b.left.back(), 0.0f);
    EXPECT_LT(Peak(b), 1e-5f);
}

// With width 0, the tolerance scales with the two sample magnitudes plus 1e-9. ASSERT_NE rules out
// a plain copy of the left output.
TEST(SpringModel, WidthAtZeroIsAFractionOfASampleBehind)
{
    CType4 m(44100.0f);
    m.SetParameter(7, 0.0f);
    Noise noise(21);
    float prevLeft = 0.0f;
    for (int i = 0; i < 20000; ++i)
    {
        float l = noise.Next() * 0.3f, r = noise.Next() * 0.3f;
        m.Process(l, r);
        if (i > 10000)
        {
            // 0.78 × the newest plus 0.22 × the previous left output.
            ASSERT_NEAR(r, 0.78f * l + 0.22f * prevLeft, 0.003f * (std::fabs(l) + std::fabs(prevLeft)) + 1e-9f);
            ASSERT_NE(r, l);
        }
        prevLeft = l;
    }
}

TEST(SpringModel, WidthAtFullIsAlmostFiftyMilliseconds)
{
    for (const RateCase& c : kRates)
    {
        CType4 m(c.rate);
        m.SetParameter(7, 1.0f);
        std::vector<float> left, right;
        Noise noise(4);
        const int n = 30000;
        for (int i = 0; i < n; ++i)
        {
            float l = noise.Next() * 0.3f, r = 0.0f;
            m.Process(l, r);
            left.push_back(l);
            right.push_back(r);
        }
        // right[i] interpolates left around i − (0.99 + 0.000099) × widthLength.
        const float delay = (0.99f + 0.000099f) * static_cast<float>(c.widthLength);
        // At 44100 the delay is 0.990099 × 2205, about 2183.168, giving whole 2183 and frac 0.168.
        // Only the last 2000 of the 30000 samples are compared.
        const int whole = static_cast<int>(delay);
        const float frac = delay - static_cast<float>(whole);
        for (int i = n - 2000; i < n; ++i)
        {
            const float expected = (1.0f - frac) * left[static_cast<size_t>(i - whole)] +
                                   frac * left[static_cast<size_t>(i - whole - 1)];
            ASSERT_NEAR(right[static_cast<size_t>(i)], expected, 2e-3f) << c.rate << " sample " << i;
        }
    }
}

// State is captured after a burst. Clear must zero the comb buffers over their full maxLength, the
// four resonant low-pass memories and the width buffer. The comb and width indices, comb damping
// states, feedback state, level smoother, meter and noise seed must stay unchanged.
TEST(SpringModel, ClearZeroesLinesAndFiltersAndKeepsTheRest)
{
    CType4 m(44100.0f);
    StereoBuffer b = Burst(4000, 4000, 9);
    Render(m, b);

    int combIndex[CType4::kNumCombs];
    float dampingState[CType4::kNumCombs];
    for (int i = 0; i < CType4::kNumCombs; ++i)
    {
        combIndex[i] = m.Comb(i).index;
        dampingState[i] = m.Comb(i).dampingState;
    }
    const int widthIndex = m.widthIndex;
    const float feedbackState = m.feedbackState;
    const float level = m.levelSmoother.state;
    const float meter = m.meterLevel.load();
    const double seed = m.noiseSeed;

    m.Clear();
    for (int i = 0; i < CType4::kNumCombs; ++i)
    {
        for (int k = 0; k < m.Comb(i).maxLength; ++k)
            ASSERT_EQ(m.Comb(i).buffer[k], 0.0f) << "comb " << i << " element " << k;
        EXPECT_EQ(m.Comb(i).index, combIndex[i]);
        EXPECT_EQ(m.Comb(i).dampingState, dampingState[i]);
    }
    for (const CResonantLowpass* lp : {&m.inputLowpass, &m.outputLowpass, &m.timbreLowpass2, &m.timbreLowpass3})
    {
        EXPECT_EQ(lp->s1, 0.0f);
        EXPECT_EQ(lp->s2, 0.0f);
    }
    for (int k = 0; k < m.widthLength; ++k)
        ASSERT_EQ(m.widthBuffer[k], 0.0f);
    EXPECT_EQ(m.widthIndex, widthIndex);
    EXPECT_EQ(m.feedbackState, feedbackState);
    EXPECT_EQ(m.levelSmoother.state, level);
    EXPECT_EQ(m.meterLevel.load(), meter);
    EXPECT_EQ(m.noiseSeed, seed);
}

// Three hundred samples into a full-velocity kick, Clear leaves kickStage non-zero and the rest of
// the kick still peaks above 0.01.
TEST(SpringModel, ClearLeavesARunningKickRunning)
{
    CType4 m(44100.0f);
    m.Kick(1.0f);
    m.ApplyPendingChanges();
    StereoBuffer first(300);
    Render(m, first);
    m.Clear();
    EXPECT_NE(m.kickStage, 0);
    StereoBuffer after(6000);
    Render(m, after);
    EXPECT_GT(Peak(after), 0.01f) << "the rest of the kick is still heard";
}

// Clear is called with tension and a kick both pending. Comb 0 becomes 88 × (1 − 0.9), truncated
// to 8, the kick stage is 1, and pendingChanges reads 0 afterwards.
TEST(SpringModel, ClearAppliesPendingChangesFirst)
{
    CType4 m(44100.0f);
    m.SetParameter(4, 1.0f);
    m.Kick(0.5f);
    m.Clear();
    EXPECT_EQ(m.Comb(0).length, static_cast<int>(88.0f * (1.0f - (0.8f + 0.1f))));
    EXPECT_EQ(m.kickStage, 1);
    EXPECT_EQ(m.pendingChanges.load(), 0u);
}
