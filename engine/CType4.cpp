/*
 * Implements the spring reverb model declared in CType4.h. The constructor sizes each comb, the
 * width line and the excitation buffer from the sample rate, and loads coefficients equal to every
 * parameter at 0.5. SetParameter writes gains, damping and filter coefficients directly and flags
 * the combs to reload them. Tension changes and kicks are only recorded, then carried out by
 * ApplyPendingChanges on the audio thread. Clear runs that hand-over first and then zeroes the
 * filter and delay state.
 */
#include "CType4.h"

#include <cmath>
#include <cstring>

namespace
{
// Base time of each comb in seconds; a comb runs about this long at the
// running-length factor 0.5 (its buffer holds twice that).
constexpr float kCombSeconds[CType4::kNumCombs] = {
    0.001f,  0.0011f, 0.0013f, 0.0016f,  // group 1
    0.0177f, 0.0194f, 0.0225f, 0.0257f,  // group 2
    0.0418f, 0.0435f, 0.0471f, 0.0494f,  // group 3
    0.0674f, 0.0677f, 0.0678f, 0.068f,   // group 4
};

// Every buffer length in samples goes through ClampedLength with the bounds 1 and 1 << 24.
int LengthFor(float samples)
{
    return engine_detail::ClampedLength(samples, 1, 1 << 24);
}

// After a bad input a kept state may hold NaN or inf, which would keep the
// model silent-with-NaN forever. The flush zeroes such values; finite ones
// are kept as they are.
void ZeroIfNotFinite(float& x)
{
    if (!std::isfinite(x))
        x = 0.0f;
}
}  // namespace

// Member initialisers run in declaration order, and sampleRate is declared before widthLength and
// kickHighpass, so both use the sanitized rate.
CType4::CType4(float rate)
    : sampleRate(engine_detail::SanitizeSampleRate(rate)),
      widthLength(LengthFor(0.05f * sampleRate)),
      noiseSeed(1900.0 / 99.0),
      kickHighpass(sampleRate),
      excitationLength(1)
{
    for (int g = 0; g < kNumGroups; ++g)
    {
        CDampedCombQuad& group = combGroups[g];
        int maxLengths[CDampedCombQuad::kLanes];
        for (int k = 0; k < CDampedCombQuad::kLanes; ++k)
        {
            const int i = g * CDampedCombQuad::kLanes + k;
            // The buffer holds twice the base time. At 48 kHz comb 0 gets 96000 × 0.001 = 96
            // samples, and running length 0.5 then makes it about 48 samples long.
            maxLengths[k] = LengthFor((sampleRate + sampleRate) * kCombSeconds[i]);
            // Combs 12..15 (group 4) get 0.94 × 0.94 = 0.8836, which is what Spr_Dcy gives them at
            // v = 0.5.
            group.gain[k] = i < 12 ? 0.94f : 0.8836f;
            // 0.6 is 0.5 × 0.2 + 0.5, the Spr_Dmp value at v = 0.5.
            group.dampingA[k] = 0.6f;
            group.dampingB[k] = 1.0f - 0.6f;
        }
        group.Allocate(maxLengths);
        group.SetRunningLength(0.5f);
    }
    // Copies the defaults into the lanes' working copies and clears the flag, which starts out
    // true.
    LoadCombCoefficients();

    // The values the setters give for a parameter value of 0.5.
    inputLowpass.SetCoefficients(0.15f, 0.1f);
    outputLowpass.SetCoefficients(0.4f, 0.1f);
    timbreLowpass2.SetCoefficients(0.57f, 0.8f);
    timbreLowpass3.SetCoefficients(0.66f, 0.8f);

    dispersion = 1.0f;
    levelSmoother.target = 0.5f;
    widthSmoother.target = 0.0f;

    meter.Init(sampleRate, 0.0f, 500.0f);
    meterLevel = 0.0f;

    // make_unique for arrays value-initialises, so the width line (2400 floats at 48 kHz) and the
    // excitation buffer start at zero.
    widthBuffer = std::make_unique<float[]>(static_cast<size_t>(widthLength));

    kickHighpass.SetCutoff(250.0f);

    const int excitation = engine_detail::ClampedLength(0.075f * sampleRate, 0, 1 << 24);
    // Lengths below 2 become 1. At 48 kHz the excitation comb is 0.075 × 48000 = 3600 samples
    // long.
    excitationLength = excitation >= 2 ? excitation : 1;
    excitationBuffer = std::make_unique<float[]>(static_cast<size_t>(excitationLength + 1));
}

CType4::~CType4() = default;

void CType4::SetParameter(int index, float v) noexcept
{
    switch (index)
    {
        case 0:  // Spr_LoP
            outputLowpass.SetCoefficients(v * 0.3f + 0.25f, 0.1f);
            break;
        case 1:  // Spr_HiP
            inputLowpass.SetCoefficients(v * 0.1f + 0.1f, 0.1f);
            break;
        case 2:  // Spr_Dcy
        {
            // g runs from 0.9 at v = 0 to 0.98 at v = 1. Group 4 always gets g × 0.94, so at v = 1
            // its gain is 0.9212.
            const float g = 0.08f * v + 0.9f;
            for (int group = 0; group < 3; ++group)
                for (Relaxed<float>& gain : combGroups[group].gain)
                    gain = g;
            const float g4 = g * 0.94f;
            for (Relaxed<float>& gain : combGroups[3].gain)
                gain = g4;
            CombCoefficientsChanged();
            // Output feedback is zero up to v = 0.85 and reaches 0.015 at v = 1.
            feedbackGain = v > 0.85f ? (v - 0.85f) * 0.1f : 0.0f;
            break;
        }
        case 3:  // Spr_Dmp
        {
            const float a = v * 0.2f + 0.5f;
            for (CDampedCombQuad& group : combGroups)
                for (int k = 0; k < CDampedCombQuad::kLanes; ++k)
                {
                    group.dampingA[k] = a;
                    group.dampingB[k] = 1.0f - a;
                }
            CombCoefficientsChanged();
            break;
        }
        case 4:  // Spr_Tns: touches comb buffers, so it is carried out on the audio thread
            // The running-length factor runs from 0.9 at v = 0 down to 0.1 at v = 1. It is stored
            // before the release fetch_or, so the audio thread's acquire exchange sees it.
            pendingTension = 1.0f - (v * 0.8f + 0.1f);
            pendingChanges.fetch_or(kPendingTension, std::memory_order_release);
            break;
        case 5:  // Spr_Tbr
        {
            const float t = v * 0.4f;
            timbreLowpass2.SetCoefficients(0.37f + t, 0.8f);
            timbreLowpass3.SetCoefficients(t + 0.46f, 0.8f);
            break;
        }
        case 6:  // Spr_Dsp
            // Group-1 gain runs from 0 to 2.
            dispersion = v + v;
            break;
        case 7:  // Spr_StW
            widthSmoother.target = v * 0.99f;
            break;
        case 8:  // Spr_Lvl
            levelSmoother.target = v;
            break;
        default:
            break;
    }
}

void CType4::Kick(float velocity) noexcept
{
    float v = velocity;
    // The negated comparison also catches NaN, which fails every comparison.
    if (!(v >= 0.0f))
        v = 0.0f;
    if (v > 1.0f)
        v = 1.0f;
    // If two kicks arrive before ApplyPendingChanges, the later velocity wins and only one kick
    // starts.
    pendingVelocity = v;
    pendingChanges.fetch_or(kPendingKick, std::memory_order_release);
}

void CType4::ApplyPendingChanges() noexcept
{
    if (pendingChanges.load(std::memory_order_relaxed) == 0)
        return;
    // Clearing every bit in one exchange means a change recorded after this point stays pending
    // for the next call. Acquire pairs with the release fetch_or in the setters.
    const unsigned changes = pendingChanges.exchange(0, std::memory_order_acquire);

    if ((changes & kPendingTension) != 0)
    {
        const float k = pendingTension;
        for (CDampedCombQuad& group : combGroups)
            group.SetRunningLength(k);
    }
    if ((changes & kPendingKick) != 0)
        StartKick(pendingVelocity);
}

void CType4::StartKick(float v) noexcept
{
    // The envelope would rise from 0 to 1 in (1.01 − v) × 10 ms and fall from
    // 1 to 0 in (0.19 × v + 0.01) s.
    kickAttackRate = 1.0f / (sampleRate * ((1.01f - v) * 0.01f));
    // The rates are per unit of envelope, so a peak below 1 ends the attack early. At v = 0 the
    // peak is 0.25, reached after about a quarter of 10.1 ms, and decay lasts 10 ms. At v = 1 the
    // attack takes 0.1 ms, about 5 samples at 48 kHz.
    kickDecayRate = 1.0f / (sampleRate * (0.19f * v + 0.01f));
    kickPeak = 0.75f * v + 0.25f;
    kickEnvelope = -kickAttackRate;  // the first attack step yields exactly 0
    kickStage = 1;
    const double vd = static_cast<double>(v);
    // The cube keeps noise small for soft kicks: v = 0.5 gives 0.03125, v = 1 gives 0.25.
    noiseAmount = static_cast<float>(vd * vd * vd * 0.25);
    excitationFeedback = 0.45f * v;
}

void CType4::Clear() noexcept
{
    // Pending running lengths are set before the buffers are zeroed.
    ApplyPendingChanges();

    for (CDampedCombQuad& group : combGroups)
    {
        group.Clear();
        // Any damping state that is still non-finite after group.Clear is zeroed here.
        for (float& state : group.state)
            ZeroIfNotFinite(state);
    }
    inputLowpass.Clear();
    outputLowpass.Clear();
    timbreLowpass2.Clear();
    timbreLowpass3.Clear();
    std::memset(widthBuffer.get(), 0, sizeof(float) * static_cast<size_t>(widthLength));

    ZeroIfNotFinite(feedbackState);
    // The meter is reset only when its state is non-finite. meterLevel is then zeroed with it, so
    // the editor does not show a stale value.
    if (!std::isfinite(meter.envelope) || !std::isfinite(meter.input))
    {
        meter.envelope = 0.0f;
        meter.input = 0.0f;
        meterLevel = 0.0f;
    }
}

void CType4::LoadCombCoefficients() noexcept
{
    // The flag is dropped before the loads, so a setter that raises it again mid-load triggers
    // another reload on the next sample.
    combCoefficientsChanged.exchange(false, std::memory_order_acquire);
    for (CDampedCombQuad& group : combGroups)
        group.LoadCoefficients();
}

CType4::CombView CType4::Comb(int i) const noexcept
{
    // i must be 0..15 because no bounds check is made. For example, i = 13 is lane 1 of
    // combGroups[3].
    const CDampedCombQuad& group = combGroups[i / CDampedCombQuad::kLanes];
    const int k = i % CDampedCombQuad::kLanes;
    return CombView{group.maxLength[k], group.Length(k), group.Index(k), group.gain[k].load(),
                    group.dampingA[k].load(), group.dampingB[k].load(), group.state[k], group.Line(k)};
}
