/*
 * Tests the studio reverb model at 44.1 and 48 kHz by building it, driving it through
 * SetParameter, ApplyPendingChanges, Process and Clear, and then reading its public lines, filters
 * and gains directly. The pre-delay (index 13) and room size (index 16) lengths change only on the
 * next ApplyPendingChanges or Clear. The values read in ParameterMappings show up as soon as
 * SetParameter returns. Ring allpasses and ring delays are reached through the RingAllpass and
 * RingDelay views, and the other stages through CAllpassDelay members. The table and helpers below
 * hold the expected lengths per rate and test a buffer for all-zero contents.
 */
#include "CStudioReverb.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace enginetest;

namespace
{
// Expected stage lengths for one sample rate, each array in the index order used by the matching
// member or accessor.
struct RateCase
{
    float rate;
    int preDelay;  // at construction
    int series[4];
    int ringAllpass[8];  // room factor 1
    int ringDelay[4];
    int diffusers[2];
    int tankAllpass[2];  // room factor 1
    int tankDelay[2];
    // Pre-delay lengths at parameter 0 and 1, which are 0.01 and 0.25 times the rate at both rates
    // (441 and 11025 at 44100), matching the formula used in PreDelayShiftsTheFirstOutput.
    int preDelayMin, preDelayMax;
};

const RateCase kRates[] = {
    {44100.0f, 864, {207, 299, 445, 599}, {1680, 2354, 1940, 1803, 2125, 2663, 1711, 1856},
     {4789, 3960, 5349, 5979}, {165, 329}, {1727, 1886}, {4203, 3963}, 441, 11025},
    {48000.0f, 940, {225, 326, 484, 652}, {1828, 2563, 2112, 1963, 2313, 2899, 1862, 2020},
     {5212, 4310, 5822, 6508}, {180, 358}, {1880, 2052}, {4574, 4313}, 480, 12000},
};

// Maps a 0 to 127 controller step onto the 0 to 1 parameter scale, so V(64) is about 0.5039 and
// V(127) is exactly 1.
float V(int value)
{
    return static_cast<float>(value) / 127.0f;
}

// True when all n floats from p are exactly 0.0. An n of zero also yields true, because all_of
// over an empty range is true.
bool IsZero(const float* p, int n)
{
    return std::all_of(p, p + n, [](float x) { return x == 0.0f; });
}

// Overload for stage members that own their storage, read through buffer.get(). Only the active
// length is inspected, not the spare capacity.
template <typename Delay>
bool HasContent(const Delay& d)
{
    return !IsZero(d.buffer.get(), d.length);
}

// The view overloads read the raw buffer pointer that the RingAllpass and RingDelay views expose.
bool HasContent(const CStudioReverb::AllpassView& ap)
{
    return !IsZero(ap.buffer, ap.length);
}

bool HasContent(const CStudioReverb::DelayView& d)
{
    return !IsZero(d.buffer, d.length);
}

// The four ring delays, in order.
std::vector<CStudioReverb::DelayView> RingDelays(const CStudioReverb& m)
{
    std::vector<CStudioReverb::DelayView> views;
    for (int k = 0; k < 4; ++k)
        views.push_back(m.RingDelay(k));
    return views;
}

// The eight ring allpasses, in order, as single allpasses.
std::vector<CStudioReverb::AllpassView> RingAllpasses(const CStudioReverb& m)
{
    std::vector<CStudioReverb::AllpassView> views;
    for (int i = 0; i < 8; ++i)
        views.push_back(m.RingAllpass(i));
    return views;
}

// Index of the first sample whose left output is not exactly zero, for an
// impulse on the first sample.
int FirstNonZeroOutput(CStudioReverb& m, int limit)
{
    // Feeds a unit impulse into the left input on sample 0 and silence afterwards. Process writes
    // its output back into l and r, so l is tested after the call. The returned index is 0-based,
    // and -1 means no non-zero left output within limit samples.
    for (int i = 0; i < limit; ++i)
    {
        float l = i == 0 ? 1.0f : 0.0f, r = 0.0f;
        m.Process(l, r);
        if (l != 0.0f)
            return i;
    }
    return -1;
}
}  // namespace

// Checks every construction-time length against kRates, streaming the rate and stage index so a
// failure names the table entry.
TEST(DigitalReverb, LengthsAtBothRates)
{
    for (const RateCase& c : kRates)
    {
        CStudioReverb m(c.rate);
        EXPECT_EQ(m.preDelay.length, c.preDelay) << c.rate;
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(m.seriesAllpass[i].length, c.series[i]) << c.rate << " series " << i;
            EXPECT_EQ(m.RingDelay(i).length, c.ringDelay[i]) << c.rate << " ring delay " << i;
        }
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(m.RingAllpass(i).length, c.ringAllpass[i]) << c.rate << " ring allpass " << i;
        for (int i = 0; i < 2; ++i)
        {
            EXPECT_EQ(m.diffusers[i].length, c.diffusers[i]) << c.rate << " diffuser " << i;
            EXPECT_EQ(m.tankAllpass[i].length, c.tankAllpass[i]) << c.rate << " tank allpass " << i;
            EXPECT_EQ(m.tankDelay[i].length, c.tankDelay[i]) << c.rate << " tank delay " << i;
        }
    }
}

// Capacity is fixed at the maximum when the model is built, so moving the pre-delay changes only
// its length. The second SetParameter is checked before and after ApplyPendingChanges to show that
// the length change is deferred.
TEST(DigitalReverb, PreDelayRangeAndStorage)
{
    for (const RateCase& c : kRates)
    {
        CStudioReverb m(c.rate);
        EXPECT_EQ(m.preDelay.capacity, c.preDelayMax);
        m.SetParameter(13, 0.0f);
        m.ApplyPendingChanges();
        EXPECT_EQ(m.preDelay.length, c.preDelayMin);
        m.SetParameter(13, 1.0f);
        EXPECT_EQ(m.preDelay.length, c.preDelayMin) << "applied only by ApplyPendingChanges";
        m.ApplyPendingChanges();
        EXPECT_EQ(m.preDelay.length, c.preDelayMax);
    }
}

// At 44100, room sizes 0 and 1 are checked through the shortest and longest ring allpass and
// through both tank allpasses. lo starts at 1 << 30 so that the first view always replaces it.
TEST(DigitalReverb, RoomSizeRangeAndStorage)
{
    struct Case
    {
        float rate, s;
        int ringMin, ringMax, tank0, tank1;
    };
    const Case cases[] = {
        {44100.0f, 0.0f, 420, 665, 431, 471},
        {44100.0f, 1.0f, 5460, 8656, 5615, 6129},
    };
    for (const Case& c : cases)
    {
        CStudioReverb m(c.rate);
        m.SetParameter(16, c.s);
        m.ApplyPendingChanges();
        int lo = 1 << 30, hi = 0;
        for (const CStudioReverb::AllpassView& ap : RingAllpasses(m))
        {
            lo = std::min(lo, ap.length);
            hi = std::max(hi, ap.length);
        }
        EXPECT_EQ(lo, c.ringMin) << c.s;
        EXPECT_EQ(hi, c.ringMax) << c.s;
        EXPECT_EQ(m.tankAllpass[0].length, c.tank0) << c.s;
        EXPECT_EQ(m.tankAllpass[1].length, c.tank1) << c.s;
    }

    // Storage is sized for the largest room at either rate.
    for (const RateCase& c : kRates)
    {
        CStudioReverb m(c.rate);
        m.SetParameter(16, 1.0f);
        m.ApplyPendingChanges();
        // At room size 1 every ring and tank allpass uses its whole buffer, leaving no spare
        // capacity at the largest setting.
        for (const CStudioReverb::AllpassView& ap : RingAllpasses(m))
            EXPECT_EQ(ap.length, ap.capacity);
        for (const CAllpassDelay& ap : m.tankAllpass)
            EXPECT_EQ(ap.length, ap.capacity);
    }
}

// Defaults right after construction. The ring allpass gain sits 0.1 above the series gain, each
// tank damping a is 0.8 times the ring damping a, and quarterRate is 44100 divided by 4.
TEST(DigitalReverb, ConstructionValues)
{
    CStudioReverb m(44100.0f);
    EXPECT_EQ(m.level.load(), 0.0625f);
    EXPECT_EQ(m.ringFeedback.load(), 0.734f);
    EXPECT_EQ(m.tankFeedback.load(), 0.7f * 0.35f);
    EXPECT_EQ(m.earlyLevel.load(), 0.75f);
    for (const COnePole& d : m.ringDamping)
    {
        EXPECT_EQ(d.a.load(), 0.475f);
        EXPECT_EQ(d.b.load(), 0.525f);
    }
    for (const COnePole& d : m.tankDamping)
    {
        EXPECT_EQ(d.a.load(), 0.38f);
        EXPECT_EQ(d.b.load(), 0.62f);
    }
    for (const CAllpassDelay& ap : m.seriesAllpass)
        EXPECT_EQ(ap.gain.load(), 0.595662f);
    for (const CStudioReverb::AllpassView& ap : RingAllpasses(m))
        EXPECT_EQ(ap.gain, 0.695662f);
    for (const CAllpassDelay* ap : {&m.diffusers[0], &m.diffusers[1], &m.tankAllpass[0], &m.tankAllpass[1]})
        EXPECT_EQ(ap->gain.load(), 0.5f);
    EXPECT_FLOAT_EQ(m.highpassFilter.f.load(), 0.01f);
    EXPECT_FLOAT_EQ(m.lowpassFilter.f.load(), 0.7f);
    EXPECT_EQ(m.quarterRate, 11025.0f);
}

// The cases run in order on one model, so each reads state left by the earlier ones; the tank
// feedback case sets index 11 back to 1 after the 0 case. No ApplyPendingChanges is called.
// Examples: V(100), about 0.787402, reaches the low-pass f unchanged, while V(20), about 0.15748,
// gives a high-pass f of 0.0248, its square.
TEST(DigitalReverb, ParameterMappings)
{
    CStudioReverb m(48000.0f);
    struct Case
    {
        int index;
        float v;
        const char* what;
        float (*read)(const CStudioReverb&);
        float expected;
    };
    // At 0.25 the ring gain still sits 0.1 above the series gain, as it does at construction, and
    // the diffuser gain stays at 0.5.
    const Case cases[] = {
        {9, V(100), "low-pass f", [](const CStudioReverb& s) { return s.lowpassFilter.f.load(); }, 0.787402f},
        {9, 0.0f, "low-pass f", [](const CStudioReverb& s) { return s.lowpassFilter.f.load(); }, 0.0f},
        {10, V(20), "high-pass f", [](const CStudioReverb& s) { return s.highpassFilter.f.load(); }, 0.0248000f},
        {10, 1.0f, "high-pass f", [](const CStudioReverb& s) { return s.highpassFilter.f.load(); }, 1.0f},
        {11, 1.0f, "ring feedback", [](const CStudioReverb& s) { return s.ringFeedback.load(); }, 0.92f},
        {11, 0.0f, "ring feedback", [](const CStudioReverb& s) { return s.ringFeedback.load(); }, 0.3f},
        {11, 1.0f, "tank feedback", [](const CStudioReverb& s) { return s.tankFeedback.load(); }, 0.35f},
        {12, 1.0f, "ring damping a", [](const CStudioReverb& s) { return s.ringDamping[3].a.load(); }, 0.95f},
        {12, 1.0f, "ring damping b", [](const CStudioReverb& s) { return s.ringDamping[0].b.load(); }, 0.05f},
        {12, 1.0f, "tank damping a", [](const CStudioReverb& s) { return s.tankDamping[1].a.load(); }, 0.76f},
        {12, 1.0f, "tank damping b", [](const CStudioReverb& s) { return s.tankDamping[0].b.load(); }, 0.24f},
        {14, 1.0f, "early level", [](const CStudioReverb& s) { return s.earlyLevel.load(); }, 1.5f},
        {15, 0.25f, "series gain", [](const CStudioReverb& s) { return s.seriesAllpass[2].gain.load(); }, 0.36f},
        {15, 0.25f, "ring gain", [](const CStudioReverb& s) { return s.RingAllpass(7).gain; }, 0.46f},
        {15, 0.25f, "diffuser gain", [](const CStudioReverb& s) { return s.diffusers[0].gain.load(); }, 0.5f},
        {17, 0.5f, "level", [](const CStudioReverb& s) { return s.level.load(); }, 0.25f},
    };
    for (const Case& c : cases)
    {
        m.SetParameter(c.index, c.v);
        EXPECT_NEAR(c.read(m), c.expected, 1e-6f) << c.what << " index " << c.index << " v " << c.v;
    }
}

TEST(DigitalReverb, PreDelayShiftsTheFirstOutput)
{
    // With the early reflections off the first output appears after the
    // pre-delay (length − 1 samples) plus one sample of the input low-pass.
    struct Case
    {
        float rate;
        int value;
        int first;
    };
    // Each expected index equals the pre-delay length for its setting: 441 and 480 at value 0, and
    // 11025 at 127. At 48000 with V(64), (0.24 × 0.2540 + 0.01) × 48000 is about 3405.5, which
    // truncates to 3405.
    for (const Case& c : {Case{44100.0f, 0, 441}, Case{44100.0f, 127, 11025}, Case{48000.0f, 0, 480},
                          Case{48000.0f, 64, static_cast<int>((0.24f * V(64) * V(64) + 0.01f) * 48000.0f)}})
    {
        CStudioReverb m(c.rate);
        // Index 14 at 0 mutes the early reflections, so only the delayed path can produce the
        // first output.
        m.SetParameter(14, 0.0f);
        m.SetParameter(13, V(c.value));
        m.ApplyPendingChanges();
        // A limit of 20000 covers the longest expected index, 11025.
        EXPECT_EQ(FirstNonZeroOutput(m, 20000), c.first) << c.rate << " value " << c.value;
    }
}

// Each value is applied twice to show that repeating a length still resets the affected buffers
// and indices. The burst leaves content in every stage, so cleared stages can be told apart from
// untouched ones.
TEST(DigitalReverb, SettingTheSameLengthAgainClearsOnlyThoseElements)
{
    for (int index : {13, 16})
    {
        CStudioReverb m(44100.0f);
        m.SetParameter(index, V(64));
        m.ApplyPendingChanges();
        StereoBuffer b = Burst(6000, 6000, 17);
        Render(m, b);

        m.SetParameter(index, V(64));
        m.ApplyPendingChanges();
        if (index == 13)
        {
            // Ten elements past the active length are checked as well, so stale samples beyond it
            // must also be zero.
            EXPECT_TRUE(IsZero(m.preDelay.buffer.get(), m.preDelay.length + 10));
            EXPECT_EQ(m.preDelay.index, 0);
            for (const CStudioReverb::AllpassView& ap : RingAllpasses(m))
                EXPECT_TRUE(HasContent(ap));
        }
        else
        {
            for (const CStudioReverb::AllpassView& ap : RingAllpasses(m))
            {
                EXPECT_TRUE(IsZero(ap.buffer, ap.length + 10));
                EXPECT_EQ(ap.index, 0);
            }
            for (const CAllpassDelay& ap : m.tankAllpass)
            {
                EXPECT_TRUE(IsZero(ap.buffer.get(), ap.length + 10));
                EXPECT_EQ(ap.index, 0);
            }
            EXPECT_TRUE(HasContent(m.preDelay));
        }
        // The room size changes neither the ring and tank delays nor the
        // series allpasses or the diffusers; the pre-delay touches only itself.
        for (const CStudioReverb::DelayView& d : RingDelays(m))
            EXPECT_TRUE(HasContent(d));
        for (const CAllpassDelay& d : m.tankDelay)
            EXPECT_TRUE(HasContent(d));
        for (const CAllpassDelay& d : m.seriesAllpass)
            EXPECT_TRUE(HasContent(d));
        for (const CAllpassDelay& d : m.diffusers)
            EXPECT_TRUE(HasContent(d));
    }
}

// Sweeps room sizes 0, 1 and 0.3 and compares every length that room size should not move, the
// pre-delay included, with its construction value.
TEST(DigitalReverb, RoomSizeLeavesOtherLengthsAlone)
{
    CStudioReverb m(48000.0f);
    std::vector<int> before;
    for (const CAllpassDelay& d : m.seriesAllpass)
        before.push_back(d.length);
    for (const CStudioReverb::DelayView& d : RingDelays(m))
        before.push_back(d.length);
    for (const CAllpassDelay* d : {&m.diffusers[0], &m.diffusers[1], &m.tankDelay[0], &m.tankDelay[1], &m.preDelay})
        before.push_back(d->length);
    for (float s : {0.0f, 1.0f, 0.3f})
    {
        m.SetParameter(16, s);
        m.ApplyPendingChanges();
        std::vector<int> after;
        for (const CAllpassDelay& d : m.seriesAllpass)
            after.push_back(d.length);
        for (const CStudioReverb::DelayView& d : RingDelays(m))
            after.push_back(d.length);
        for (const CAllpassDelay* d : {&m.diffusers[0], &m.diffusers[1], &m.tankDelay[0], &m.tankDelay[1], &m.preDelay})
            after.push_back(d->length);
        EXPECT_EQ(after, before) << s;
    }
}

// Index 9 at 0 sets the input low-pass f to 0 (see ParameterMappings). The test expects every
// output sample to then be exactly 0, even with a burst at the input.
TEST(DigitalReverb, LowShelfAtZeroFreezesTheInputAndSilencesTheModel)
{
    CStudioReverb m(44100.0f);
    m.SetParameter(9, 0.0f);
    StereoBuffer b = Burst(8000, 8000, 23);
    Render(m, b);
    EXPECT_EQ(Peak(b), 0.0f);
}

// With index 10 at 0 the high-pass f is 0. Its high output on each sample must then equal the sum
// of that sample's left and right input, taken before Process overwrites them. ASSERT stops at the
// first mismatch.
TEST(DigitalReverb, HighShelfAtZeroPassesTheInputUnchanged)
{
    CStudioReverb m(44100.0f);
    m.SetParameter(10, 0.0f);
    Noise noise(29);
    for (int i = 0; i < 1000; ++i)
    {
        float l = noise.Next(), r = noise.Next();
        const float sum = l + r;
        m.Process(l, r);
        ASSERT_EQ(m.highpassFilter.high, sum) << i;
    }
}

// A warm-up burst first lifts the meter above 0.001. After level 0, the 88200-sample render must
// be exactly silent and the meter must fall below 1e-6.
TEST(DigitalReverb, LevelAtZeroIsExactSilenceAndTheMeterDecays)
{
    CStudioReverb m(44100.0f);
    StereoBuffer warm = Burst(4000, 4000, 31);
    Render(m, warm);
    ASSERT_GT(m.meterLevel.load(), 0.001f);
    m.SetParameter(17, 0.0f);
    StereoBuffer b = Burst(88200, 20000, 37);
    Render(m, b);
    EXPECT_EQ(Peak(b), 0.0f);
    EXPECT_LT(m.meterLevel.load(), 1e-6f);
}

// The two models both have early level 0 and differ only in tank damping, so their outputs must
// match exactly. The tank delays still fill, which shows the tank keeps running while muted.
TEST(DigitalReverb, EarlyReflectionsAtZeroRunButAddNothing)
{
    CStudioReverb a(44100.0f), b(44100.0f);
    a.SetParameter(14, 0.0f);
    b.SetParameter(14, 0.0f);
    // A different tank changes nothing when its level is 0.
    b.tankDamping[0].Set(0.9f, 0.1f);
    b.tankDamping[1].Set(0.1f, 0.9f);
    StereoBuffer x = Burst(6000, 2000, 41), y = x;
    Render(a, x);
    Render(b, y);
    EXPECT_EQ(Checksum(x), Checksum(y));
    EXPECT_TRUE(HasContent(a.tankDelay[0]));
    EXPECT_TRUE(HasContent(a.tankDelay[1]));
}

// The pre-delay is set to V(10) without applying it, so Clear has a pending change to apply. Clear
// must zero every line and index, the ring one-poles and both state-variable filters. It must keep
// the LFO phases, the tank one-pole states and the meter.
TEST(DigitalReverb, FlushClearsLinesAndKeepsOscillatorsAndTankOnePoles)
{
    CStudioReverb m(44100.0f);
    m.SetParameter(13, V(10));
    StereoBuffer b = Burst(5000, 5000, 43);
    Render(m, b);
    const float phase1 = m.lfo1.phase, phase2 = m.lfo2.phase;
    const float tank0 = m.tankDamping[0].state, tank1 = m.tankDamping[1].state;
    const float meter = m.meterLevel.load();
    // Requires the tank one-pole to have moved off zero, since keeping a zero state could not be
    // told apart from clearing it.
    ASSERT_NE(tank0, 0.0f);

    m.Clear();
    // V(10) is about 0.07874, so (0.24 × 0.0062 + 0.01) × 44100 is about 506.6, which truncates to
    // 506.
    EXPECT_EQ(m.preDelay.length, static_cast<int>((0.24f * V(10) * V(10) + 0.01f) * 44100.0f))
        << "a pending pre-delay change is applied first";
    EXPECT_TRUE(IsZero(m.preDelay.buffer.get(), m.preDelay.length + 10));
    for (const CAllpassDelay& d : m.seriesAllpass)
        EXPECT_TRUE(IsZero(d.buffer.get(), d.length + 10) && d.index == 0);
    for (const CStudioReverb::AllpassView& d : RingAllpasses(m))
        EXPECT_TRUE(IsZero(d.buffer, d.length + 10) && d.index == 0);
    for (const CStudioReverb::DelayView& d : RingDelays(m))
        EXPECT_TRUE(IsZero(d.buffer, d.length + 10) && d.index == 0);
    for (const CAllpassDelay* d : {&m.diffusers[0], &m.diffusers[1], &m.tankAllpass[0], &m.tankAllpass[1],
                                   &m.tankDelay[0], &m.tankDelay[1]})
        EXPECT_TRUE(IsZero(d->buffer.get(), d->length + 10) && d->index == 0);
    for (const COnePole& d : m.ringDamping)
        EXPECT_EQ(d.state, 0.0f);
    for (const CStateVariableFilter* f : {&m.highpassFilter, &m.lowpassFilter})
        EXPECT_TRUE(f->low == 0.0f && f->band == 0.0f && f->high == 0.0f);

    EXPECT_EQ(m.lfo1.phase, phase1);
    EXPECT_EQ(m.lfo2.phase, phase2);
    EXPECT_EQ(m.tankDamping[0].state, tank0);
    EXPECT_EQ(m.tankDamping[1].state, tank1);
    EXPECT_EQ(m.meterLevel.load(), meter);
}

// Indices -1, 0, 8, 18, 19 and 99 fall outside the 9 to 17 range used above. After applying them,
// b must render the same checksum as an untouched model.
TEST(DigitalReverb, IndicesOutsideItsRangeChangeNothing)
{
    CStudioReverb a(44100.0f), b(44100.0f);
    for (int index : {-1, 0, 8, 18, 19, 99})
        b.SetParameter(index, 0.9f);
    b.ApplyPendingChanges();
    StereoBuffer x = Burst(4000, 1000, 47), y = x;
    Render(a, x);
    Render(b, y);
    EXPECT_EQ(Checksum(x), Checksum(y));
}
