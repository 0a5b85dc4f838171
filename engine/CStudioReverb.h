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
//    and levels are Relaxed<> fields written here; SetParameter then raises
//    coefficientsChanged, and Process (one relaxed load per sample) reloads
//    its plain working copies when it sees the flag.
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
    // Ring allpasses, stepped four at a time: allpass 2k (the first of
    // branch k) is lane k of ringAllpasses[0], allpass 2k + 1 (the second)
    // lane k of ringAllpasses[1].
    CAllpassQuad ringAllpasses[2];
    CModulatedDelayQuad ringDelays;  // lane k (ring delay k) receives the output of branch k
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

    // Audio thread: working copies of every coefficient, gain and level
    // Process uses. SetParameter (and the constructor) write the Relaxed<>
    // fields and raise coefficientsChanged; Process checks it once per sample
    // and, when raised, reloads every working copy (LoadCoefficients). Ring
    // damping lane k = branch k; the ring allpass quads keep their own gain
    // copies.
    std::atomic<bool> coefficientsChanged{true};
    alignas(16) float ringDampingA[4] = {};
    alignas(16) float ringDampingB[4] = {};
    struct SerialCoefficients
    {
        float highpassF, lowpassF;
        float diffuserGain[2];
        float tankFeedback;
        float tankGain[2];
        float tankDampingA[2], tankDampingB[2];
        float earlyLevel;
        float seriesGain[4];
        float ringFeedback;
        float level;
    };
    SerialCoefficients coef{};

    // Inspection of ring allpass i (0..7) as a single allpass. Not while
    // Process runs.
    struct AllpassView
    {
        int capacity;
        int length;
        int index;
        float gain;
        const float* buffer;  // capacity + CAllpassDelay::kHeadroom elements
    };
    AllpassView RingAllpass(int i) const noexcept;

    // Inspection of ring delay k (0..3). Not while Process runs.
    struct DelayView
    {
        int length;
        int index;
        const float* buffer;  // length + CModulatedDelay::kHeadroom elements
    };
    DelayView RingDelay(int k) const noexcept
    {
        return DelayView{ringDelays.Length(k), ringDelays.Index(k), ringDelays.Line(k)};
    }

private:
    void LoadCoefficients() noexcept;
    void CoefficientsChanged() noexcept { coefficientsChanged.store(true, std::memory_order_release); }
};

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

    if (coefficientsChanged.load(std::memory_order_relaxed))
        LoadCoefficients();

    // Input band limit.
    const float x = left + right;
    highpassFilter.Process(x, coef.highpassF);
    lowpassFilter.Process(highpassFilter.high, coef.lowpassF);
    const float y = lowpassFilter.low;

    // Diffusion.
    const float z =
        diffusers[1].ProcessAllpass(diffusers[0].ProcessAllpass(y, coef.diffuserGain[0]), coef.diffuserGain[1]);

    // Early-reflection tank.
    const float tf = coef.tankFeedback;
    const float r1 = tankDelay[1].ReadCurrent();  // before this sample's write
    const float p = tankAllpass[0].ProcessAllpass(r1 * tf + z, coef.tankGain[0]);
    const float s1 = tankDamping[0].Process(p, coef.tankDampingA[0], coef.tankDampingB[0]);
    tankDelay[0].WriteAdvance(s1);
    const float r0 = tankDelay[0].ReadCurrent();  // after the advance
    const float q = tankAllpass[1].ProcessAllpass(r0 * tf + z, coef.tankGain[1]);
    const float s2 = tankDamping[1].Process(q, coef.tankDampingA[1], coef.tankDampingB[1]);
    tankDelay[1].WriteAdvance(s2);
    const float el = coef.earlyLevel;
    const float e1 = s1 * el;
    const float e2 = s2 * el;

    // Pre-delay (delays by its length − 1) and series allpasses.
    preDelay.WriteAdvance((e1 + e2) * 0.1f + y);
    const float w = preDelay.ReadCurrent();
    const float c = seriesAllpass[3].ProcessAllpass(
        seriesAllpass[2].ProcessAllpass(
            seriesAllpass[1].ProcessAllpass(seriesAllpass[0].ProcessAllpass(w, coef.seriesGain[0]), coef.seriesGain[1]),
            coef.seriesGain[2]),
        coef.seriesGain[3]);

    // Ring.
    const float rf = coef.ringFeedback;
#if defined(__SSE2__)
    // The four branches run side by side, lane k = branch k. Branch k > 0
    // reads ring delay k − 1 after that delay's write of this sample; the tap
    // lies about half the delay back (t = 0.5 ± 0.0035 from the oscillators)
    // and never reaches the element just written, so every read can be taken
    // before the writes, from the positions after the advance.
    // Positions of the four ring delays after this sample's advance.
    const __m128i positions = _mm_load_si128(reinterpret_cast<const __m128i*>(ringDelays.position));
    const __m128i starts = _mm_load_si128(reinterpret_cast<const __m128i*>(ringDelays.start));
    const __m128i ends = _mm_load_si128(reinterpret_cast<const __m128i*>(ringDelays.end));
    __m128i next = _mm_add_epi32(positions, _mm_set1_epi32(1));
    {
        const __m128i keep = _mm_cmplt_epi32(next, ends);
        next = _mm_or_si128(_mm_and_si128(keep, next), _mm_andnot_si128(keep, starts));
    }
    // Lane k reads ring delay k − 1 (lane 0 delay 3, at its position before
    // the advance), each as engine_detail::ReadFractionalTap computes it.
    const __m128i readStarts = _mm_shuffle_epi32(starts, _MM_SHUFFLE(2, 1, 0, 3));
    const __m128i lengths = _mm_sub_epi32(_mm_shuffle_epi32(ends, _MM_SHUFFLE(2, 1, 0, 3)), readStarts);
    const __m128i readPositions = _mm_castps_si128(
        _mm_move_ss(_mm_castsi128_ps(_mm_shuffle_epi32(next, _MM_SHUFFLE(2, 1, 0, 0))),
                    _mm_castsi128_ps(_mm_shuffle_epi32(positions, _MM_SHUFFLE(3, 3, 3, 3)))));
    const __m128 len = _mm_cvtepi32_ps(lengths);
    __m128 pos = _mm_sub_ps(len, _mm_mul_ps(taps, len));
    pos = _mm_and_ps(_mm_cmpge_ps(pos, _mm_setzero_ps()), pos);  // !(p >= 0) gives 0
    const __m128 beyond = _mm_cmpgt_ps(pos, len);
    pos = _mm_or_ps(_mm_and_ps(beyond, len), _mm_andnot_ps(beyond, pos));
    const __m128i whole = _mm_cvttps_epi32(pos);
    __m128i i = _mm_add_epi32(_mm_sub_epi32(readPositions, readStarts), whole);
    const __m128i lastIndex = _mm_sub_epi32(lengths, _mm_set1_epi32(1));
    i = _mm_sub_epi32(i, _mm_and_si128(_mm_cmpgt_epi32(i, lastIndex), lengths));
    __m128i j = _mm_add_epi32(i, _mm_set1_epi32(1));
    j = _mm_sub_epi32(j, _mm_and_si128(_mm_cmpgt_epi32(j, lastIndex), lengths));
    const __m128 frac = _mm_sub_ps(pos, _mm_cvtepi32_ps(whole));
    alignas(16) int iv[4];
    alignas(16) int jv[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(iv), _mm_add_epi32(i, readStarts));
    _mm_store_si128(reinterpret_cast<__m128i*>(jv), _mm_add_epi32(j, readStarts));
    float* const line = ringDelays.storage.get();
    const __m128 bi = _mm_setr_ps(line[iv[0]], line[iv[1]], line[iv[2]], line[iv[3]]);
    const __m128 bj = _mm_setr_ps(line[jv[0]], line[jv[1]], line[jv[2]], line[jv[3]]);
    const __m128 m = _mm_add_ps(_mm_mul_ps(frac, _mm_sub_ps(bj, bi)), bi);

    const __m128 in = _mm_add_ps(_mm_mul_ps(m, _mm_set1_ps(rf)), _mm_set1_ps(c));
    const __m128 ap2 = ringAllpasses[1].Process(ringAllpasses[0].Process(in));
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
        line[ringDelays.position[k]] = o[k];
    }
    _mm_store_si128(reinterpret_cast<__m128i*>(ringDelays.position), next);
    const float o0 = o[0];
    const float o2 = o[2];
#else
    float m = ringDelays.ReadFraction(3, a1);
    const float o0 = ringDamping[0].Process(ringAllpasses[1].ProcessLane(0, ringAllpasses[0].ProcessLane(0, m * rf + c)),
                                            ringDampingA[0], ringDampingB[0]);
    ringDelays.WriteAdvance(0, o0);
    m = ringDelays.ReadFraction(0, b1);
    const float o1 = ringDamping[1].Process(ringAllpasses[1].ProcessLane(1, ringAllpasses[0].ProcessLane(1, m * rf + c)),
                                            ringDampingA[1], ringDampingB[1]);
    ringDelays.WriteAdvance(1, o1);
    m = ringDelays.ReadFraction(1, a2);
    const float o2 = ringDamping[2].Process(ringAllpasses[1].ProcessLane(2, ringAllpasses[0].ProcessLane(2, m * rf + c)),
                                            ringDampingA[2], ringDampingB[2]);
    ringDelays.WriteAdvance(2, o2);
    m = ringDelays.ReadFraction(2, b2);
    const float o3 = ringDamping[3].Process(ringAllpasses[1].ProcessLane(3, ringAllpasses[0].ProcessLane(3, m * rf + c)),
                                            ringDampingA[3], ringDampingB[3]);
    ringDelays.WriteAdvance(3, o3);
#endif

    const float g = coef.level;
    left = (o0 + e1) * g;
    right = (o2 + e2) * g;
    meterLevel = meter.Process(right + left);
}
