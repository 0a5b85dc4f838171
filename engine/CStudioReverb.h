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

    // Audio thread: working copies of the ring allpass gains and ring damping
    // coefficients, lane k = branch k (first allpass 2k, second 2k + 1).
    // SetParameter writes the Relaxed<> fields of the elements and raises
    // ringCoefficientsChanged; Process reloads these copies when it sees it.
    std::atomic<bool> ringCoefficientsChanged{true};
    alignas(16) float ringGainFirst[4] = {};
    alignas(16) float ringGainSecond[4] = {};
    alignas(16) float ringDampingA[4] = {};
    alignas(16) float ringDampingB[4] = {};

private:
    void LoadRingCoefficients() noexcept;
    void RingCoefficientsChanged() noexcept { ringCoefficientsChanged.store(true, std::memory_order_release); }
};

namespace engine_detail
{
#if defined(__SSE2__)
// One ProcessAllpass of four allpasses (the lanes of x and g), each exactly
// as CAllpassDelay::ProcessAllpass computes it with gain g.
inline __m128 AllpassLanes(CAllpassDelay& ap0, CAllpassDelay& ap1, CAllpassDelay& ap2, CAllpassDelay& ap3, __m128 x,
                           __m128 g) noexcept
{
    float* const s0 = ap0.buffer.get() + ap0.index;
    float* const s1 = ap1.buffer.get() + ap1.index;
    float* const s2 = ap2.buffer.get() + ap2.index;
    float* const s3 = ap3.buffer.get() + ap3.index;
    const __m128 d = _mm_setr_ps(*s0, *s1, *s2, *s3);
    const __m128 y = _mm_add_ps(_mm_mul_ps(x, g), d);
    const __m128 w = _mm_sub_ps(_mm_mul_ps(g, y), x);
    *s0 = _mm_cvtss_f32(w);
    *s1 = _mm_cvtss_f32(_mm_shuffle_ps(w, w, _MM_SHUFFLE(1, 1, 1, 1)));
    *s2 = _mm_cvtss_f32(_mm_movehl_ps(w, w));
    *s3 = _mm_cvtss_f32(_mm_shuffle_ps(w, w, _MM_SHUFFLE(3, 3, 3, 3)));
    ap0.AdvanceIndex();
    ap1.AdvanceIndex();
    ap2.AdvanceIndex();
    ap3.AdvanceIndex();
    return y;
}
#endif
}  // namespace engine_detail

inline void CStudioReverb::Process(float& left, float& right) noexcept
{
#if defined(__SSE2__)
    // Oscillators: both phase steps, then the four table lookups side by side
    // (lanes a1, b1, a2, b2), each as CSineLfo::Lookup computes it.
    float thetaA1, thetaB1, thetaA2, thetaB2;
    lfo1.Advance(thetaA1, thetaB1);
    lfo2.Advance(thetaA2, thetaB2);
    __m128 taps;
    {
        const __m128 p = _mm_mul_ps(_mm_setr_ps(thetaA1, thetaB1, thetaA2, thetaB2),
                                    _mm_setr_ps(lfo1.tableScale, lfo1.tableScale, lfo2.tableScale, lfo2.tableScale));
        const __m128i whole = _mm_cvttps_epi32(p);
        alignas(16) int w[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(w), whole);
        const __m128 lo = _mm_setr_ps(lfo1.table[w[0]], lfo1.table[w[1]], lfo2.table[w[2]], lfo2.table[w[3]]);
        const __m128 hi = _mm_setr_ps(lfo1.table[w[0] + 1], lfo1.table[w[1] + 1], lfo2.table[w[2] + 1], lfo2.table[w[3] + 1]);
        taps = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(hi, lo), _mm_sub_ps(p, _mm_cvtepi32_ps(whole))), lo);
    }
#else
    float a1, b1, a2, b2;
    lfo1.Process(a1, b1);
    lfo2.Process(a2, b2);
#endif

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
    if (ringCoefficientsChanged.load(std::memory_order_relaxed))
        LoadRingCoefficients();
    const float rf = ringFeedback;
#if defined(__SSE2__)
    // The four branches run side by side, lane k = branch k. Branch k > 0
    // reads ring delay k − 1 after that delay's write of this sample; the tap
    // lies about half the delay back (t = 0.5 ± 0.0035 from the oscillators)
    // and never reaches the element just written, so every read can be taken
    // before the writes, from the positions after the advance.
    int next[4];
    for (int k = 0; k < 4; ++k)
    {
        const int n = ringDelay[k].index + 1;
        next[k] = n >= ringDelay[k].length ? 0 : n;
    }
    const CModulatedDelay& rd0 = ringDelay[3];
    const CModulatedDelay& rd1 = ringDelay[0];
    const CModulatedDelay& rd2 = ringDelay[1];
    const CModulatedDelay& rd3 = ringDelay[2];
    const __m128i lengths = _mm_setr_epi32(rd0.length, rd1.length, rd2.length, rd3.length);
    const __m128i positions = _mm_setr_epi32(rd0.index, next[0], next[1], next[2]);
    const __m128 len = _mm_cvtepi32_ps(lengths);
    __m128 pos = _mm_sub_ps(len, _mm_mul_ps(taps, len));
    pos = _mm_and_ps(_mm_cmpge_ps(pos, _mm_setzero_ps()), pos);  // !(p >= 0) gives 0
    const __m128 beyond = _mm_cmpgt_ps(pos, len);
    pos = _mm_or_ps(_mm_and_ps(beyond, len), _mm_andnot_ps(beyond, pos));
    const __m128i whole = _mm_cvttps_epi32(pos);
    __m128i i = _mm_add_epi32(positions, whole);
    const __m128i lastIndex = _mm_sub_epi32(lengths, _mm_set1_epi32(1));
    i = _mm_sub_epi32(i, _mm_and_si128(_mm_cmpgt_epi32(i, lastIndex), lengths));
    __m128i j = _mm_add_epi32(i, _mm_set1_epi32(1));
    j = _mm_sub_epi32(j, _mm_and_si128(_mm_cmpgt_epi32(j, lastIndex), lengths));
    const __m128 frac = _mm_sub_ps(pos, _mm_cvtepi32_ps(whole));
    alignas(16) int iv[4];
    alignas(16) int jv[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(iv), i);
    _mm_store_si128(reinterpret_cast<__m128i*>(jv), j);
    const float* const b0 = rd0.buffer.get();
    const float* const b1p = rd1.buffer.get();
    const float* const b2p = rd2.buffer.get();
    const float* const b3 = rd3.buffer.get();
    const __m128 bi = _mm_setr_ps(b0[iv[0]], b1p[iv[1]], b2p[iv[2]], b3[iv[3]]);
    const __m128 bj = _mm_setr_ps(b0[jv[0]], b1p[jv[1]], b2p[jv[2]], b3[jv[3]]);
    const __m128 m = _mm_add_ps(_mm_mul_ps(frac, _mm_sub_ps(bj, bi)), bi);

    const __m128 in = _mm_add_ps(_mm_mul_ps(m, _mm_set1_ps(rf)), _mm_set1_ps(c));
    const __m128 ap1 = engine_detail::AllpassLanes(ringAllpass[0], ringAllpass[2], ringAllpass[4], ringAllpass[6], in,
                                                   _mm_load_ps(ringGainFirst));
    const __m128 ap2 = engine_detail::AllpassLanes(ringAllpass[1], ringAllpass[3], ringAllpass[5], ringAllpass[7], ap1,
                                                   _mm_load_ps(ringGainSecond));
    alignas(16) float o[4];
    {
        const __m128 states = _mm_setr_ps(ringDamping[0].state, ringDamping[1].state, ringDamping[2].state,
                                          ringDamping[3].state);
        const __m128 st = _mm_add_ps(_mm_mul_ps(ap2, _mm_load_ps(ringDampingB)), _mm_mul_ps(states, _mm_load_ps(ringDampingA)));
        _mm_store_ps(o, st);
    }
    for (int k = 0; k < 4; ++k)
    {
        ringDamping[k].state = o[k];
        ringDelay[k].buffer.get()[ringDelay[k].index] = o[k];
        ringDelay[k].index = next[k];
    }
    const float o0 = o[0];
    const float o2 = o[2];
#else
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
#endif

    const float g = level;
    left = (o0 + e1) * g;
    right = (o2 + e2) * g;
    meterLevel = meter.Process(right + left);
}
