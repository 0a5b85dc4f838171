// CStudioReverb.h - the digital room reverb.
//
// One stereo sample in, one stereo sample out, in place. The input is mixed
// to mono, band-limited by a high-pass and a low-pass and diffused by two
// allpasses. It feeds an early-reflection tank (two cross-coupled branches of
// allpass, one-pole and delay) and, after a pre-delay and four series
// allpasses, a ring of four branches (modulated delay, two allpasses,
// one-pole) whose delays swing with two slow sine oscillators. Left takes
// ring branch 0 and tank branch 0, right ring branch 2 and tank branch 1.
//
// Threads and shared fields:
//  - Process: audio thread.
//  - SetParameter: any thread, also while Process runs. Coefficients, gains
//    and levels are Relaxed<> fields written here and read by Process.
//    Pre-delay (index 13) and room size (index 16) change buffer lengths and
//    clear buffers; SetParameter only records them (pendingPreDelayLength /
//    pendingSize plus a bit in pendingChanges) and ApplyPendingChanges
//    carries them out. A change recorded twice before it is applied clears
//    once, which sounds the same as clearing twice.
//  - ApplyPendingChanges: audio thread, before a sample, typically once at the
//    start of each block after that block's parameter changes. One relaxed
//    load when nothing is pending. Never allocates: every buffer is allocated
//    at construction for the longest length any parameter value can give.
//  - setSize: applies a room size at once; audio thread or while no Process
//    runs.
//  - Clear: the flush; only while no Process runs. Applies pending changes
//    first.
//  - meterLevel: written by Process once per sample, read by the editor's
//    timer (message thread).
//  - Construction and destruction: not while another thread uses the model.

#pragma once

#include "BuildingBlocks.h"

#include <atomic>

class CStudioReverb
{
public:
    explicit CStudioReverb(float sampleRate);
    ~CStudioReverb();

    CStudioReverb(const CStudioReverb&) = delete;
    CStudioReverb& operator=(const CStudioReverb&) = delete;

    // Audio thread: one stereo sample in place.
    inline void Process(float& left, float& right) noexcept;

    // Room size 0..1: rescales and clears the eight ring allpasses and the two
    // tank allpasses. Audio thread, or while no Process runs.
    void setSize(float s) noexcept;

    // Any thread. index 9..17 in parameter order, v = value ÷ 127; other
    // indices do nothing. Indices 13 and 16 take effect at
    // ApplyPendingChanges.
    void SetParameter(int index, float v) noexcept;

    // Audio thread, between samples: carries out recorded pre-delay and room
    // size changes. Never allocates.
    void ApplyPendingChanges() noexcept;

    // The flush: pending changes applied, then every delay element, the two
    // input filters and the ring one-poles cleared. Not while Process runs.
    void Clear() noexcept;

    Relaxed<float> meterLevel{0.0f};  // envelope of |left + right|; written by Process, read by the editor

    // Length of each element for a room size / pre-delay value, before
    // truncation (exposed for the buffer sizing and for tests).
    static constexpr int kNumRoomElements = 10;  // ring allpasses 0..7, tank allpasses 0..1
    static void RoomSizeSamples(float sampleRate, float s, float samples[kNumRoomElements]) noexcept;
    static float PreDelaySamples(float sampleRate, float v) noexcept;

    // --- Model state (public for inspection; audio thread unless noted) ---
    float sampleRate;   // fixed at construction
    float quarterRate;  // sampleRate × 0.25
    Relaxed<float> level{0.0625f};        // output gain; written by SetParameter
    Relaxed<float> ringFeedback{0.734f};  // written by SetParameter
    CSineLfo lfo1;
    CSineLfo lfo2;
    CAllpassDelay preDelay;  // plain delay
    CAllpassDelay seriesAllpass[4];
    CAllpassDelay ringAllpass[8];  // branch k uses 2k and 2k + 1
    CModulatedDelay ringDelay[4];  // ring delay k receives the output of branch k
    COnePole ringDamping[4];
    CStateVariableFilter highpassFilter;
    CStateVariableFilter lowpassFilter;
    Relaxed<float> earlyLevel{0.75f};    // written by SetParameter
    Relaxed<float> tankFeedback{0.0f};   // written by SetParameter
    CAllpassDelay diffusers[2];
    CAllpassDelay tankAllpass[2];
    CAllpassDelay tankDelay[2];  // plain delays
    COnePole tankDamping[2];
    CEnvelopeFollower meter;

    // Hand-over from SetParameter to ApplyPendingChanges.
    enum : unsigned
    {
        kPendingPreDelay = 1u,
        kPendingSize = 2u
    };
    std::atomic<unsigned> pendingChanges{0};   // set by SetParameter, cleared by ApplyPendingChanges
    Relaxed<float> pendingPreDelaySamples{0.0f};  // written by SetParameter
    Relaxed<float> pendingSize{0.5f};             // written by SetParameter
};

inline void CStudioReverb::Process(float& left, float& right) noexcept
{
    float a1, b1, a2, b2;
    lfo1.Process(a1, b1);
    lfo2.Process(a2, b2);

    // Input band limit.
    const float x = left + right;
    highpassFilter.Process(x);
    lowpassFilter.Process(highpassFilter.high);
    const float y = lowpassFilter.low;

    // Diffusion.
    const float z = diffusers[1].ProcessAllpass(diffusers[0].ProcessAllpass(y));

    // Early-reflection tank.
    const float tf = tankFeedback;
    const float r1 = tankDelay[1].ReadCurrent();  // before this sample's write
    const float p = tankAllpass[0].ProcessAllpass(r1 * tf + z);
    const float s1 = tankDamping[0].Process(p);
    tankDelay[0].WriteAdvance(s1);
    const float r0 = tankDelay[0].ReadCurrent();  // after the advance
    const float q = tankAllpass[1].ProcessAllpass(r0 * tf + z);
    const float s2 = tankDamping[1].Process(q);
    tankDelay[1].WriteAdvance(s2);
    const float el = earlyLevel;
    const float e1 = s1 * el;
    const float e2 = s2 * el;

    // Pre-delay (delays by its length − 1) and series allpasses.
    preDelay.WriteAdvance((e1 + e2) * 0.1f + y);
    const float w = preDelay.ReadCurrent();
    const float c = seriesAllpass[3].ProcessAllpass(
        seriesAllpass[2].ProcessAllpass(seriesAllpass[1].ProcessAllpass(seriesAllpass[0].ProcessAllpass(w))));

    // Ring.
    const float rf = ringFeedback;
    float m = ringDelay[3].ReadFraction(a1);
    const float o0 = ringDamping[0].Process(ringAllpass[1].ProcessAllpass(ringAllpass[0].ProcessAllpass(m * rf + c)));
    ringDelay[0].WriteAdvance(o0);
    m = ringDelay[0].ReadFraction(b1);
    const float o1 = ringDamping[1].Process(ringAllpass[3].ProcessAllpass(ringAllpass[2].ProcessAllpass(m * rf + c)));
    ringDelay[1].WriteAdvance(o1);
    m = ringDelay[1].ReadFraction(a2);
    const float o2 = ringDamping[2].Process(ringAllpass[5].ProcessAllpass(ringAllpass[4].ProcessAllpass(m * rf + c)));
    ringDelay[2].WriteAdvance(o2);
    m = ringDelay[2].ReadFraction(b2);
    const float o3 = ringDamping[3].Process(ringAllpass[7].ProcessAllpass(ringAllpass[6].ProcessAllpass(m * rf + c)));
    ringDelay[3].WriteAdvance(o3);

    const float g = level;
    left = (o0 + e1) * g;
    right = (o2 + e2) * g;
    meterLevel = meter.Process(right + left);
}
