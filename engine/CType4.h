// CType4.h - the spring reverb model.
//
// One stereo sample in, one stereo sample out, in place. The input is mixed
// to mono and runs through sixteen damped combs in four groups of four whose
// sums modulate one another; the result is saturated, low-passed and scaled
// by a smoothed level. Left is that signal, right is the same signal read
// back from a short delay that follows the stereo width. A kick excites the
// model with an enveloped burst of filtered noise through an excitation comb.
//
// Threads and shared fields:
//  - Process: audio thread.
//  - SetParameter, Kick: any thread, also while Process runs. Coefficients,
//    gains and targets are Relaxed<> fields written here and read by Process.
//    The two changes that touch buffer contents or the kick state are only
//    recorded here (pendingTension / pendingVelocity plus a bit in
//    pendingChanges) and carried out by ApplyPendingChanges:
//      index 4 (tension: running lengths of the combs, clears part of them)
//      Kick (restarts the kick envelope and its noise settings).
//  - ApplyPendingChanges: audio thread, before a sample, typically once at the
//    start of each block after that block's parameter changes and MIDI have
//    been handled. Costs one relaxed load when nothing is pending.
//  - Clear: the flush; only while no Process runs. Applies pending changes
//    first.
//  - meterLevel: written by Process once per sample, read by the editor's
//    timer (message thread).
//  - Construction and destruction: not while another thread uses the model.
//    Nothing else allocates or frees.

#pragma once

#include "BuildingBlocks.h"

#include <atomic>
#include <memory>

class CType4
{
public:
    explicit CType4(float sampleRate);
    ~CType4();

    CType4(const CType4&) = delete;
    CType4& operator=(const CType4&) = delete;

    // Audio thread: one stereo sample in place.
    inline void Process(float& left, float& right) noexcept;

    // Any thread. index 0..8 in parameter order, v = value ÷ 127; other
    // indices do nothing. Index 4 takes effect at ApplyPendingChanges.
    void SetParameter(int index, float v) noexcept;

    // Any thread. velocity 0..1 (note-on velocity ÷ 127; values outside are
    // pinned, NaN counts as 0). Starts at ApplyPendingChanges.
    void Kick(float velocity) noexcept;

    // Audio thread, between samples: carries out recorded tension changes and
    // kicks. Never allocates.
    void ApplyPendingChanges() noexcept;

    // The flush: pending changes applied, then comb buffers, the four
    // resonant low-passes and the width line zeroed. Not while Process runs.
    void Clear() noexcept;

    Relaxed<float> meterLevel{0.0f};  // envelope of the left output; written by Process, read by the editor

    // --- Model state (public for inspection; audio thread unless noted) ---
    static constexpr int kNumCombs = 16;

    static constexpr int kNumGroups = 4;

    float sampleRate;  // fixed at construction
    // Comb i is lane i % 4 of combGroups[i / 4] and belongs to group i / 4 + 1.
    // The lanes' gains and damping coefficients are written by SetParameter,
    // which then raises combCoefficientsChanged; Process reloads the lanes'
    // working copies when it sees that flag.
    CDampedCombQuad combGroups[kNumGroups];
    std::atomic<bool> combCoefficientsChanged{true};
    CResonantLowpass inputLowpass;    // subtracted from the input: the input high-pass
    CResonantLowpass outputLowpass;   // low-pass of the saturated sum
    CResonantLowpass timbreLowpass2;  // low-pass of the group-2 sum
    CResonantLowpass timbreLowpass3;  // low-pass of the group-3 sum
    Relaxed<float> dispersion{1.0f};  // gain of the group-1 sum; written by SetParameter
    CParamSmoother levelSmoother;     // output level
    CEnvelopeFollower meter;
    int widthLength;
    int widthIndex = 0;
    std::unique_ptr<float[]> widthBuffer;
    CParamSmoother widthSmoother;  // right-channel delay as a fraction of widthLength
    float feedbackState = 0.0f;    // output low-pass of the previous sample
    Relaxed<float> feedbackGain{0.0f};  // written by SetParameter

    // Kick envelope: stage 0 idle, 1 attack, 2 decay.
    float noiseAmount = 0.0f;
    float kickEnvelope = 0.0f;
    float kickAttackRate = 0.0f;
    float kickDecayRate = 0.0f;
    float kickPeak = 1.0f;
    int kickStage = 0;
    double noiseSeed;  // noise generator state (64-bit on purpose)
    CStateVariableFilter kickHighpass;

    std::unique_ptr<float[]> excitationBuffer;  // excitationLength + 1 floats
    int excitationLength;
    int excitationIndex = 0;
    float excitationFeedback = 0.0f;

    // Hand-over from SetParameter / Kick to ApplyPendingChanges.
    enum : unsigned
    {
        kPendingTension = 1u,
        kPendingKick = 2u
    };
    std::atomic<unsigned> pendingChanges{0};  // written by SetParameter/Kick (set) and ApplyPendingChanges (clear)
    Relaxed<float> pendingTension{0.5f};      // running-length factor; written by SetParameter
    Relaxed<float> pendingVelocity{0.0f};     // written by Kick

    // Inspection of comb i (0..15) as a single damped comb. Not while
    // Process runs.
    struct CombView
    {
        int maxLength;
        int length;
        int index;
        float gain;
        float dampingA;
        float dampingB;
        float dampingState;
        const float* buffer;  // maxLength elements
    };
    CombView Comb(int i) const noexcept;

private:
    void StartKick(float v) noexcept;
    void LoadCombCoefficients() noexcept;
    void CombCoefficientsChanged() noexcept { combCoefficientsChanged.store(true, std::memory_order_release); }
};

inline void CType4::Process(float& left, float& right) noexcept
{
    // Input with the output feedback, then the input high-pass.
    const float in = feedbackState * feedbackGain + (left + right) * 0.025f;
    const float lp = inputLowpass.Process(in);
    const float u = in - lp;

    // Kick envelope. A step that passes the peak switches to decay and takes
    // the first decay step in the same sample.
    float e = 0.0f;
    if (kickStage != 0)
    {
        if (kickStage == 1)
        {
            kickEnvelope = kickEnvelope + kickAttackRate;
            if (kickEnvelope < kickPeak)
                e = kickEnvelope * kickEnvelope;
            else
                kickStage = 2;
        }
        if (kickStage == 2)
        {
            kickEnvelope = kickEnvelope - kickDecayRate;
            if (kickEnvelope <= 0.0f)
                kickStage = 0;  // e stays 0, the envelope keeps its value
            else
                e = kickEnvelope * kickEnvelope;
        }
    }
    kickHighpass.Process(e);
    const float h = kickHighpass.high;

    // Noise: runs every sample, in doubles.
    const double sq = noiseSeed * noiseSeed;
    const double r = sq - static_cast<double>(static_cast<long long>(sq));
    noiseSeed = r + 19.0;
    const float n = static_cast<float>(2.0 * (r - 0.5));

    // Excitation comb.
    const float xe = n * e * noiseAmount + h;
    float* const excitationSlot = excitationBuffer.get() + excitationIndex;
    const float dx = *excitationSlot;
    *excitationSlot = excitationFeedback * dx + xe;
    if (++excitationIndex >= excitationLength)
        excitationIndex = 0;
    const float exc = (xe + dx) * 0.075f;

    const float in1 = exc + u;

    if (combCoefficientsChanged.load(std::memory_order_relaxed))
        LoadCombCoefficients();

    // Group 1.
    float d[CDampedCombQuad::kLanes];
    combGroups[0].Process(in1, d);
    const float g1 = (d[0] - d[1] + d[2] - d[3]) * dispersion;

    // Group 2.
    const float in2 = (g1 + 1.0f) * in1;
    combGroups[1].Process(in2, d);
    const float s2 = d[0] - d[1] + d[2] - d[3];
    const float bq = timbreLowpass2.Process(s2);

    // Group 3.
    const float in3 = (1.0f + bq) * in2;
    combGroups[2].Process(in3, d);
    const float s3 = d[0] - d[1] + d[2] - d[3];
    const float cq = timbreLowpass3.Process(s3);

    // Group 4.
    const float in4 = g1 + bq + cq + in3;
    combGroups[3].Process(in4, d);
    const float s4 = d[0] + d[1] - d[2] - d[3];

    // Saturation, output low-pass, level.
    const float t = std::tanh(0.5f * cq + (0.5f * bq + g1) + s4);
    const float dq = outputLowpass.Process(t);
    feedbackState = dq;
    const float out = levelSmoother.Process() * dq;

    meterLevel = meter.Process(out);
    left = out;

    // Width: newest sample at widthIndex, right reads w × widthLength behind.
    if (++widthIndex >= widthLength)
        widthIndex = 0;
    widthBuffer.get()[widthIndex] = out;
    const float w = widthSmoother.Process();
    right = engine_detail::ReadFractionalTap(widthBuffer.get(), widthLength, widthIndex, w);
}
