/*
 * Sizes, configures and flushes the digital room reverb. Fixed delays take their lengths from
 * seconds tables or from a rate-based unit. Pre-delay and room-size elements are allocated once,
 * at construction, for the longest length any of the 128 parameter values gives. SetParameter
 * either writes Relaxed fields and raises the reload flag, or records pre-delay and room size for
 * ApplyPendingChanges. LoadCoefficients copies the fields into the working copies Process uses,
 * and Clear applies pending changes before emptying buffers.
 */
#include "CStudioReverb.h"

#include <cmath>

namespace
{
constexpr float kSeriesSeconds[4] = {0.0047f, 0.0068f, 0.0101f, 0.0136f};
constexpr float kRingAllpassSeconds[8] = {0.0381f, 0.0534f, 0.044f, 0.0409f, 0.0482f, 0.0604f, 0.0388f, 0.0421f};
constexpr float kRingDelaySeconds[4] = {0.1086f, 0.0898f, 0.1213f, 0.1356f};

// Parameter values reach the model as value ÷ 127 for value 0..127.
constexpr int kParameterSteps = 127;

int LengthFor(float samples)
{
    return engine_detail::ClampedLength(samples, 1, 1 << 24);
}

// Sample rate ÷ 32768. At 48000 Hz one unit is about 1.465 samples, so diffuser 0 (123 units) is
// about 180 samples.
float Unit(float sampleRate)
{
    return sampleRate * (1.0f / 32768.0f);
}

void ZeroIfNotFinite(float& x)
{
    if (!std::isfinite(x))
        x = 0.0f;
}
}  // namespace

// Scale k = 3s² + 0.25 runs from 0.25 to 3.25. At s = 0.5, k = 1, so ring allpass 0 at 48000 Hz is
// 48000 × 0.0381 ≈ 1829 samples. At s = 1, ring allpass 5 is 48000 × 3.25 × 0.0604 ≈ 9422 samples.
void CStudioReverb::RoomSizeSamples(float rate, float s, float samples[kNumRoomElements]) noexcept
{
    const float k = s * s * 3.0f + 0.25f;
    for (int i = 0; i < 8; ++i)
        samples[i] = (rate * k) * kRingAllpassSeconds[i];
    const float m = (k * Unit(rate)) * 0.65f;
    samples[8] = 1975.0f * m;
    samples[9] = m * 2156.0f;
}

// 0.01 + 0.24v² seconds, so 10 ms at v = 0 and 250 ms at v = 1; at 48000 Hz that is 480 to 12000
// samples.
float CStudioReverb::PreDelaySamples(float rate, float v) noexcept
{
    return (0.24f * v * v + 0.01f) * rate;
}

// quarterRate and the filters are declared after sampleRate, so they are built from the sanitized
// rate.
CStudioReverb::CStudioReverb(float rate)
    : sampleRate(engine_detail::SanitizeSampleRate(rate)),
      quarterRate(sampleRate * 0.25f),
      highpassFilter(sampleRate),
      lowpassFilter(sampleRate)
{
    lfo1.Init(sampleRate, 1.3f, 0.0035f);
    lfo2.Init(sampleRate, 1.8f, 0.003f);

    // Fixed lengths.
    const float u = Unit(sampleRate);
    for (int i = 0; i < 4; ++i)
        seriesAllpass[i].Allocate(LengthFor(sampleRate * kSeriesSeconds[i]));
    {
        int ringLengths[CModulatedDelayQuad::kLanes];
        for (int i = 0; i < 4; ++i)
            ringLengths[i] = LengthFor(sampleRate * kRingDelaySeconds[i]);
        ringDelays.Allocate(ringLengths);
    }
    diffusers[0].Allocate(LengthFor(123.0f * u));
    diffusers[1].Allocate(LengthFor(245.0f * u));
    tankDelay[0].Allocate(LengthFor(3123.0f * u));
    tankDelay[1].Allocate(LengthFor(u * 2945.0f));

    // Pre-delay and room-size elements are allocated for the longest length
    // any parameter value (and the construction value) gives; later changes
    // only move their running length inside that storage.
    int preDelayMax = LengthFor(sampleRate * 0.0196f);
    // Seeded with the size-0.5 lengths, so the constructor's setSize(0.5) always fits.
    int roomMax[kNumRoomElements] = {};
    float samples[kNumRoomElements];
    RoomSizeSamples(sampleRate, 0.5f, samples);
    for (int e = 0; e < kNumRoomElements; ++e)
        roomMax[e] = LengthFor(samples[e]);
    for (int value = 0; value <= kParameterSteps; ++value)
    {
        // Computed as COstrilon computes v, so every value SetParameter can deliver has its length
        // covered.
        const float v = static_cast<float>(value) / static_cast<float>(kParameterSteps);
        const int pre = LengthFor(PreDelaySamples(sampleRate, v));
        preDelayMax = pre > preDelayMax ? pre : preDelayMax;
        RoomSizeSamples(sampleRate, v, samples);
        for (int e = 0; e < kNumRoomElements; ++e)
        {
            const int len = LengthFor(samples[e]);
            roomMax[e] = len > roomMax[e] ? len : roomMax[e];
        }
    }
    preDelay.Allocate(preDelayMax);
    for (int q = 0; q < 2; ++q)
    {
        // Quad q takes elements q, 2+q, 4+q and 6+q, so lane k is element 2k+q, the same split
        // setSize uses (i % 2, i / 2).
        const int ringMax[CAllpassQuad::kLanes] = {roomMax[q], roomMax[2 + q], roomMax[4 + q], roomMax[6 + q]};
        ringAllpasses[q].Allocate(ringMax);
    }
    tankAllpass[0].Allocate(roomMax[8]);
    tankAllpass[1].Allocate(roomMax[9]);

    // Gains, levels, one-poles.
    level = 0.0625f;
    // These starting values equal what SetParameter gives for decay 0.7 (0.62×0.7+0.3 = 0.734,
    // 0.7×0.35) and damping 0.5 (0.475, then 0.38 for the tank). They also match diffusion 0.7
    // (√0.7×0.7+0.01 ≈ 0.5957, plus 0.1 for the ring) and level 0.25 (0.25² = 0.0625).
    ringFeedback = 0.734f;
    tankFeedback = 0.7f * 0.35f;
    for (COnePole& d : ringDamping)
        d.Set(0.475f, 0.525f);
    for (COnePole& d : tankDamping)
        d.Set(0.38f, 0.62f);
    for (CAllpassDelay& ap : seriesAllpass)
        ap.gain = 0.595662f;
    for (CAllpassQuad& quad : ringAllpasses)
        for (Relaxed<float>& gain : quad.gain)
            gain = 0.695662f;

    preDelay.SetLength(LengthFor(sampleRate * 0.0196f));
    setSize(0.5f);

    highpassFilter.SetCutoff((0.1f * 0.1f) * quarterRate);
    lowpassFilter.SetCutoff(0.7f * quarterRate);
    earlyLevel = 0.75f;

    meter.Init(sampleRate, 0.0f, 500.0f);
    meterLevel = 0.0f;
    // Fills the working copies with the constructor values so Process starts from them.
    LoadCoefficients();
}

void CStudioReverb::LoadCoefficients() noexcept
{
    // The flag is cleared before copying. A SetParameter that raises it during the copy leaves it
    // set, so the next Process reloads instead of missing that change.
    coefficientsChanged.exchange(false, std::memory_order_acquire);
    coef.highpassF = highpassFilter.f;
    coef.lowpassF = lowpassFilter.f;
    for (int k = 0; k < 2; ++k)
    {
        coef.diffuserGain[k] = diffusers[k].gain;
        coef.tankGain[k] = tankAllpass[k].gain;
        coef.tankDampingA[k] = tankDamping[k].a;
        coef.tankDampingB[k] = tankDamping[k].b;
    }
    coef.tankFeedback = tankFeedback;
    coef.earlyLevel = earlyLevel;
    for (int k = 0; k < 4; ++k)
        coef.seriesGain[k] = seriesAllpass[k].gain;
    coef.ringFeedback = ringFeedback;
    coef.level = level;
    for (CAllpassQuad& quad : ringAllpasses)
        quad.LoadCoefficients();
    for (int k = 0; k < 4; ++k)
    {
        ringDampingA[k] = ringDamping[k].a;
        ringDampingB[k] = ringDamping[k].b;
    }
}

CStudioReverb::~CStudioReverb() = default;

// Example: allpass 5 is lane 2 of ringAllpasses[1].
CStudioReverb::AllpassView CStudioReverb::RingAllpass(int i) const noexcept
{
    const CAllpassQuad& quad = ringAllpasses[i % 2];
    const int k = i / 2;
    return AllpassView{quad.Capacity(k), quad.Length(k), quad.Index(k), quad.gain[k].load(), quad.Line(k)};
}

void CStudioReverb::setSize(float s) noexcept
{
    float samples[kNumRoomElements];
    RoomSizeSamples(sampleRate, s, samples);
    for (int i = 0; i < 8; ++i)
    {
        CAllpassQuad& quad = ringAllpasses[i % 2];
        const int k = i / 2;
        // Clamping to capacity keeps a size outside 0..1 inside the allocated storage.
        quad.SetLength(k, engine_detail::ClampedLength(samples[i], 1, quad.Capacity(k)));
    }
    tankAllpass[0].SetLength(engine_detail::ClampedLength(samples[8], 1, tankAllpass[0].capacity));
    tankAllpass[1].SetLength(engine_detail::ClampedLength(samples[9], 1, tankAllpass[1].capacity));
}

void CStudioReverb::SetParameter(int index, float v) noexcept
{
    switch (index)
    {
        case 9:  // Dig_LSh: the low-pass, f = v
            // The cutoff argument is v × quarterRate; v = 0.5 at 48000 Hz passes 6000.
            lowpassFilter.SetCutoff(v * quarterRate);
            CoefficientsChanged();
            break;
        case 10:  // Dig_HSh: the high-pass, f = v²
            highpassFilter.SetCutoff(v * v * quarterRate);
            CoefficientsChanged();
            break;
        case 11:  // Dig_Dcy
            // Ring feedback runs 0.3..0.92 and tank feedback 0..0.35.
            ringFeedback = 0.62f * v + 0.3f;
            tankFeedback = v * 0.35f;
            CoefficientsChanged();
            break;
        case 12:  // Dig_Dmp
        {
            // Ring one-poles take a = 0.95v and b = 1 − a; the tank uses 80% of a.
            const float a = v * 0.95f;
            for (COnePole& d : ringDamping)
                d.Set(a, 1.0f - a);
            const float a2 = a * 0.8f;
            for (COnePole& d : tankDamping)
                d.Set(a2, 1.0f - a2);
            CoefficientsChanged();
            break;
        }
        case 13:  // Dig_PDl: 10 to 250 ms, resized on the audio thread
            // The value is stored before the bit is set with release, so the acquire exchange in
            // ApplyPendingChanges sees it.
            pendingPreDelaySamples = PreDelaySamples(sampleRate, v);
            pendingChanges.fetch_or(kPendingPreDelay, std::memory_order_release);
            break;
        case 14:  // Dig_ERf
            earlyLevel = v * 1.5f;
            CoefficientsChanged();
            break;
        case 15:  // Dig_Dif
        {
            // Series gain runs 0.01..0.71 and ring gain 0.11..0.81.
            const float g = std::sqrt(v) * 0.7f + 0.01f;
            for (CAllpassDelay& ap : seriesAllpass)
                ap.gain = g;
            const float gr = g + 0.1f;
            for (CAllpassQuad& quad : ringAllpasses)
                for (Relaxed<float>& gain : quad.gain)
                    gain = gr;
            CoefficientsChanged();
            break;
        }
        case 16:  // Dig_Rsz: resized on the audio thread
            pendingSize = v;
            pendingChanges.fetch_or(kPendingSize, std::memory_order_release);
            break;
        case 17:  // Dig_Lvl
            // Squared: v = 0.5 gives 0.25.
            level = v * v;
            CoefficientsChanged();
            break;
        default:
            break;
    }
}

void CStudioReverb::ApplyPendingChanges() noexcept
{
    // A relaxed load skips the exchange when nothing is pending. The exchange takes every bit at
    // once, so a change recorded twice runs once, with the latest recorded value.
    if (pendingChanges.load(std::memory_order_relaxed) == 0)
        return;
    const unsigned changes = pendingChanges.exchange(0, std::memory_order_acquire);

    if ((changes & kPendingPreDelay) != 0)
        preDelay.SetLength(engine_detail::ClampedLength(pendingPreDelaySamples, 1, preDelay.capacity));
    if ((changes & kPendingSize) != 0)
        setSize(pendingSize);
}

void CStudioReverb::Clear() noexcept
{
    // Applied first so the buffers are cleared at their new lengths.
    ApplyPendingChanges();

    preDelay.Clear();
    for (CAllpassDelay& ap : seriesAllpass)
        ap.Clear();
    for (CAllpassQuad& quad : ringAllpasses)
        quad.Clear();
    ringDelays.Clear();
    for (CAllpassDelay& ap : diffusers)
        ap.Clear();
    for (CAllpassDelay& ap : tankAllpass)
        ap.Clear();
    for (CAllpassDelay& d : tankDelay)
        d.Clear();
    highpassFilter.Clear();
    lowpassFilter.Clear();
    // Ring one-poles always restart at zero.
    for (COnePole& d : ringDamping)
        d.state = 0.0f;

    // Kept states are only reset when a bad input left them non-finite.
    for (COnePole& d : tankDamping)
        ZeroIfNotFinite(d.state);
    if (!std::isfinite(meter.envelope) || !std::isfinite(meter.input))
    {
        meter.envelope = 0.0f;
        meter.input = 0.0f;
        meterLevel = 0.0f;
    }
}
