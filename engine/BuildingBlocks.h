// BuildingBlocks.h - the small signal-processing elements both reverb models
// are made of: one-pole low-pass, damped comb, resonant low-pass,
// state-variable filter, envelope follower, parameter smoother, allpass
// delay, modulated delay and sine oscillator.
//
// Arithmetic: 32-bit float, evaluated exactly in the order written (the engine
// is compiled without fast-math and without FMA contraction, so results are
// bit-reproducible); float-to-int conversions truncate toward zero.
//
// Threads:
//  - Per-sample steps (Process, ProcessAllpass, WriteAdvance, ReadCurrent,
//    ReadFraction) run on the audio thread.
//  - Coefficient setters (SetCoefficients, SetCutoff, assignments to gain,
//    a, b, target, f) may run on any thread while a step runs. Those fields
//    are Relaxed<> values: each write is a whole 32-bit value, and a step that
//    sees part of a multi-field change is acceptable.
//  - Allocate / construction / Init allocate or fill tables: never while the
//    element is used by another thread, never on the audio thread.
//  - SetLength, SetRunningLength and Clear touch buffer contents and
//    positions: audio thread only, or while no step of the element runs.
//    They never allocate: every buffer is allocated once at its maximum size.

#pragma once

#include "Relaxed.h"

#include <cmath>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine_detail
{
// 2π as the engine uses it everywhere (6.2831855 in float).
constexpr float kTwoPi = 6.2831855f;

// Truncates a sample count toward zero after pinning it into
// [minLength, maxLength]. For counts inside that range the result is exactly
// (int)samples; NaN and out-of-range values (only possible from invalid
// parameter values) can never produce an out-of-range length.
inline int ClampedLength(float samples, int minLength, int maxLength) noexcept
{
    const float lo = static_cast<float>(minLength);
    const float hi = static_cast<float>(maxLength);
    if (!(samples >= lo))
        samples = lo;
    if (samples > hi)
        samples = hi;
    return static_cast<int>(samples);
}

// Rates the engine can be built for. The product runs it at 44100 or 48000 Hz;
// anything outside 1 kHz .. 768 kHz (or NaN) builds a 44100 Hz engine instead
// of allocating absurd buffers.
inline float SanitizeSampleRate(float sampleRate) noexcept
{
    if (!(sampleRate >= 1000.0f && sampleRate <= 768000.0f))
        return 44100.0f;
    return sampleRate;
}

// Linear interpolated read of a circular buffer, t × length samples behind
// position index (t = 0 reads buffer[index]). For 0 <= t < 1 this is the
// plain computation; any other t (including NaN and inf) is pinned so that
// both reads stay within [0, length).
inline float ReadFractionalTap(const float* buffer, int length, int index, float t) noexcept
{
    const float len = static_cast<float>(length);
    const float d = t * len;
    float p = len - d;
    if (!(p >= 0.0f))
        p = 0.0f;
    if (p > len)
        p = len;
    const int whole = static_cast<int>(p);
    int i = index + whole;
    if (i >= length)
        i -= length;
    int j = i + 1;
    if (j >= length)
        j -= length;
    const float frac = p - static_cast<float>(whole);
    return frac * (buffer[j] - buffer[i]) + buffer[i];
}

// Coefficient of an envelope follower for a time in ms: the envelope moves to
// 1 % of the distance in that time. A time of 0 gives 0, an instant response
// (the division would give -inf and exp(-inf) = 0).
inline float EnvelopeTimeCoefficient(float sampleRate, float timeMs) noexcept
{
    const float samples = (sampleRate * timeMs) * 0.001f;
    if (!(samples > 0.0f))
        return 0.0f;
    return std::exp(-4.6051702f / samples);
}
}  // namespace engine_detail

// ---------------------------------------------------------------------------
// One-pole low-pass: state = x × b + state × a. The owner keeps b = 1 − a.
struct COnePole
{
    float state = 0.0f;       // audio thread
    Relaxed<float> a{0.0f};   // written by parameter setters, read by Process
    Relaxed<float> b{0.0f};   // written by parameter setters, read by Process

    void Set(float newA, float newB) noexcept
    {
        a = newA;
        b = newB;
    }

    float Process(float x) noexcept { return Process(x, a, b); }

    // The same step with coefficients the caller keeps (working copies).
    float Process(float x, float ca, float cb) noexcept
    {
        state = x * cb + state * ca;
        return state;
    }
};

// ---------------------------------------------------------------------------
// Feedback comb with a one-pole low-pass in its loop. The buffer has a fixed
// size (maxLength); the comb runs over its first `length` elements.
class CDampedComb
{
public:
    CDampedComb() = default;
    explicit CDampedComb(int maxLen) { Allocate(maxLen); }

    // Not on the audio thread: buffer of maxLen zeros (at least 1), index 0,
    // running length = maxLen.
    void Allocate(int maxLen)
    {
        maxLength = maxLen < 1 ? 1 : maxLen;
        buffer = std::make_unique<float[]>(static_cast<size_t>(maxLength));
        index = 0;
        length = maxLength;
        damping.state = 0.0f;
    }

    // Audio thread. Returns the delayed sample read before the write.
    float Process(float x) noexcept
    {
        float* const slot = buffer.get() + index;
        const float d = *slot;
        const float y = damping.Process(d);
        *slot = y * gain + x;
        // Tested against the running length: after a shrink an index beyond
        // it is used once more and then wraps.
        if (++index >= length)
            index = 0;
        return d;
    }

    // Audio thread (or while no Process runs). length = (int)(maxLength × k),
    // at least 1. Every element from the new length up is zeroed, so the
    // part of the buffer the comb does not read is always silent and a later
    // growth never replays old audio.
    void SetRunningLength(float k) noexcept
    {
        length = engine_detail::ClampedLength(static_cast<float>(maxLength) * k, 1, maxLength);
        std::memset(buffer.get() + length, 0, sizeof(float) * static_cast<size_t>(maxLength - length));
    }

    // Audio thread (or while no Process runs). Zeroes the whole buffer; the
    // index and the damping state are kept.
    void Clear() noexcept { std::memset(buffer.get(), 0, sizeof(float) * static_cast<size_t>(maxLength)); }

    std::unique_ptr<float[]> buffer;  // audio thread
    Relaxed<float> gain{0.0f};        // written by parameter setters, read by Process
    COnePole damping;                 // a, b from setters; state audio thread
    int index = 0;                    // audio thread
    int maxLength = 0;                // fixed after Allocate
    int length = 0;                   // audio thread (SetRunningLength)
};

// ---------------------------------------------------------------------------
// Four damped combs that take the same input, stepped together. Each lane
// computes exactly what CDampedComb::Process computes, in the same order
// (state = d × b + state × a; buffer = state × gain + x; advance with the
// wrap tested against the running length), but the lanes are kept side by
// side so that the arithmetic of all four runs as one vector operation.
//
// The four delay lines share one allocation; lane k occupies
// [start[k], start[k] + maxLength[k]) and keeps its position as an absolute
// element number (position = start + index).
//
// Coefficients: gain, dampingA and dampingB are the Relaxed<> values the
// parameter setters write (any thread). Process reads plain copies of them
// that LoadCoefficients refreshes (audio thread); the owner calls it before a
// step whenever a setter has flagged a change.
class CDampedCombQuad
{
public:
    static constexpr int kLanes = 4;

    // Not on the audio thread: lane k gets a line of maxLengths[k] zeros (at
    // least 1), index 0, running length = its maxLength, damping state 0.
    void Allocate(const int (&maxLengths)[kLanes])
    {
        int total = 0;
        for (int k = 0; k < kLanes; ++k)
        {
            maxLength[k] = maxLengths[k] < 1 ? 1 : maxLengths[k];
            start[k] = total;
            total += maxLength[k];
        }
        storage = std::make_unique<float[]>(static_cast<size_t>(total));
        for (int k = 0; k < kLanes; ++k)
        {
            position[k] = start[k];
            end[k] = start[k] + maxLength[k];
            state[k] = 0.0f;
        }
    }

    // Audio thread (or while no Process runs): every lane as
    // CDampedComb::SetRunningLength(k).
    void SetRunningLength(float k) noexcept
    {
        for (int lane = 0; lane < kLanes; ++lane)
        {
            const int n = engine_detail::ClampedLength(static_cast<float>(maxLength[lane]) * k, 1, maxLength[lane]);
            end[lane] = start[lane] + n;
            std::memset(storage.get() + end[lane], 0, sizeof(float) * static_cast<size_t>(maxLength[lane] - n));
        }
    }

    // Audio thread (or while no Process runs): zeroes every line; positions
    // and damping states are kept.
    void Clear() noexcept
    {
        std::memset(storage.get(), 0,
                    sizeof(float) * static_cast<size_t>(start[kLanes - 1] + maxLength[kLanes - 1]));
    }

    // Audio thread: copies the shared coefficients for Process.
    void LoadCoefficients() noexcept
    {
        for (int k = 0; k < kLanes; ++k)
        {
            coefA[k] = dampingA[k];
            coefB[k] = dampingB[k];
            coefGain[k] = gain[k];
        }
    }

    // Audio thread: one step of all four combs with input x; d[k] receives
    // the sample lane k read before its write.
    inline void Process(float x, float (&d)[kLanes]) noexcept;

    // Inspection.
    int Length(int lane) const noexcept { return end[lane] - start[lane]; }
    int Index(int lane) const noexcept { return position[lane] - start[lane]; }
    const float* Line(int lane) const noexcept { return storage.get() + start[lane]; }

    Relaxed<float> gain[kLanes];      // written by parameter setters
    Relaxed<float> dampingA[kLanes];  // written by parameter setters
    Relaxed<float> dampingB[kLanes];  // written by parameter setters

    // Audio thread.
    alignas(16) float state[kLanes] = {};
    alignas(16) int position[kLanes] = {};
    alignas(16) int end[kLanes] = {};  // start + running length
    alignas(16) int start[kLanes] = {};
    alignas(16) float coefA[kLanes] = {};
    alignas(16) float coefB[kLanes] = {};
    alignas(16) float coefGain[kLanes] = {};
    int maxLength[kLanes] = {};  // fixed after Allocate
    std::unique_ptr<float[]> storage;
};

inline void CDampedCombQuad::Process(float x, float (&d)[kLanes]) noexcept
{
    float* const line = storage.get();
    const int p0 = position[0];
    const int p1 = position[1];
    const int p2 = position[2];
    const int p3 = position[3];
    d[0] = line[p0];
    d[1] = line[p1];
    d[2] = line[p2];
    d[3] = line[p3];
#if defined(__SSE2__)
    const __m128 delayed = _mm_setr_ps(d[0], d[1], d[2], d[3]);
    const __m128 s = _mm_add_ps(_mm_mul_ps(delayed, _mm_load_ps(coefB)), _mm_mul_ps(_mm_load_ps(state), _mm_load_ps(coefA)));
    _mm_store_ps(state, s);
    const __m128 w = _mm_add_ps(_mm_mul_ps(s, _mm_load_ps(coefGain)), _mm_set1_ps(x));
    line[p0] = _mm_cvtss_f32(w);
    line[p1] = _mm_cvtss_f32(_mm_shuffle_ps(w, w, _MM_SHUFFLE(1, 1, 1, 1)));
    line[p2] = _mm_cvtss_f32(_mm_movehl_ps(w, w));
    line[p3] = _mm_cvtss_f32(_mm_shuffle_ps(w, w, _MM_SHUFFLE(3, 3, 3, 3)));
    const __m128i next = _mm_add_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(position)), _mm_set1_epi32(1));
    const __m128i keep = _mm_cmplt_epi32(next, _mm_load_si128(reinterpret_cast<const __m128i*>(end)));
    const __m128i wrapped = _mm_or_si128(_mm_and_si128(keep, next),
                                         _mm_andnot_si128(keep, _mm_load_si128(reinterpret_cast<const __m128i*>(start))));
    _mm_store_si128(reinterpret_cast<__m128i*>(position), wrapped);
#else
    const int p[kLanes] = {p0, p1, p2, p3};
    for (int k = 0; k < kLanes; ++k)
    {
        state[k] = d[k] * coefB[k] + state[k] * coefA[k];
        line[p[k]] = state[k] * coefGain[k] + x;
        const int next = p[k] + 1;
        position[k] = next < end[k] ? next : start[k];
    }
#endif
}

// ---------------------------------------------------------------------------
// Two-pole resonant low-pass; s2 is the output.
struct CResonantLowpass
{
    Relaxed<float> f{0.0f};         // written by SetCoefficients, read by Process
    Relaxed<float> feedback{0.0f};  // written by SetCoefficients, read by Process
    float s1 = 0.0f;                // audio thread
    float s2 = 0.0f;                // audio thread

    void SetCoefficients(float newF, float q) noexcept
    {
        f = newF;
        feedback = q / (1.0f - newF) + q;
    }

    float Process(float x) noexcept
    {
        const float cf = f;
        const float fb = feedback;
        const float xin = x + 1e-8f;  // keeps both stages away from denormals
        const float t = (s1 - s2) * fb + (xin - s1);
        s1 = t * cf + s1;
        s2 = (s1 - s2) * cf + s2;
        return s2;
    }

    void Clear() noexcept
    {
        s1 = 0.0f;
        s2 = 0.0f;
    }
};

// ---------------------------------------------------------------------------
// State-variable filter with damping 1. The caller reads low or high.
struct CStateVariableFilter
{
    explicit CStateVariableFilter(float sampleRate) noexcept : invSampleRate(1.0f / sampleRate) {}

    // f = 4 × cutoff ÷ rate (a cutoff of a quarter of the rate gives f = 1).
    void SetCutoff(float cutoffHz) noexcept { f = cutoffHz * invSampleRate * 4.0f; }

    void Process(float x) noexcept { Process(x, f); }

    // The same step with a coefficient the caller keeps (a working copy).
    void Process(float x, float cf) noexcept
    {
        low = cf * band + low;
        high = x - low - band;
        band = cf * high + band;
    }

    void Clear() noexcept
    {
        low = 0.0f;
        band = 0.0f;
        high = 0.0f;
    }

    float invSampleRate;      // fixed at construction
    Relaxed<float> f{0.0f};   // written by SetCutoff, read by Process
    float low = 0.0f;         // audio thread
    float band = 0.0f;        // audio thread
    float high = 0.0f;        // audio thread
};

// ---------------------------------------------------------------------------
// Peak envelope with separate attack and release. T is float for followers
// owned by one model (audio thread only), Relaxed<float> for the follower
// shared by every plug-in instance (efDry); the arithmetic is the same.
template <typename T>
struct TEnvelopeFollower
{
    T envelope{0.0f};
    T input{0.0f};
    T attackCoef{0.0f};
    T releaseCoef{0.0f};

    void Init(float sampleRate, float attackMs, float releaseMs) noexcept
    {
        attackCoef = engine_detail::EnvelopeTimeCoefficient(sampleRate, attackMs);
        releaseCoef = engine_detail::EnvelopeTimeCoefficient(sampleRate, releaseMs);
        envelope = 0.0f;
        input = 0.0f;
    }

    float Process(float x) noexcept
    {
        const float in = std::fabs(x);
        input = in;
        const float env = envelope;
        // Both coefficients are read first so that the choice compiles to a
        // select rather than a branch on the signal.
        const float attack = attackCoef;
        const float release = releaseCoef;
        const float c = in > env ? attack : release;
        const float next = (env - in) * c + in;
        envelope = next;
        return next;
    }
};

using CEnvelopeFollower = TEnvelopeFollower<float>;
using CSharedEnvelopeFollower = TEnvelopeFollower<Relaxed<float>>;

// ---------------------------------------------------------------------------
// First-order smoother of a control value. The 1e-6 added to the state keeps
// it out of denormals; the state settles about 0.000099 above the target.
struct CParamSmoother
{
    static constexpr float a = 0.99f;
    static constexpr float b = 1.0f - 0.99f;  // formed in float: 0.0099999905

    // The recurrence on its own, for callers that keep their own state.
    static float Step(float state, float target) noexcept { return target * b + (state + 0.000001f) * a; }

    float Process() noexcept
    {
        state = Step(state, target);
        return state;
    }

    Relaxed<float> target{0.0f};  // written by parameter setters, read by Process
    float state = 0.0f;           // audio thread
};

// ---------------------------------------------------------------------------
// Circular delay storage shared by the delay elements. Its buffer is
// allocated once for the largest length it will ever be given; SetLength only
// changes the running length and clears.
class CDelayLine
{
public:
    static constexpr int kHeadroom = 10;  // elements beyond length, never addressed

    // Not on the audio thread: buffer for lengths up to maxLength (at least 1),
    // all zero; length = maxLength, index 0.
    void Allocate(int maxLength)
    {
        capacity = maxLength < 1 ? 1 : maxLength;
        buffer = std::make_unique<float[]>(static_cast<size_t>(capacity + kHeadroom));
        length = capacity;
        index = 0;
    }

    // Audio thread (or while no step runs); never allocates. length = n
    // (pinned into 1..capacity), the first n + 10 elements zeroed, index 0.
    // Also clears when n equals the current length.
    void SetLength(int n) noexcept
    {
        length = n < 1 ? 1 : (n > capacity ? capacity : n);
        std::memset(buffer.get(), 0, sizeof(float) * static_cast<size_t>(length + kHeadroom));
        index = 0;
    }

    void Clear() noexcept { SetLength(length); }

    void WriteAdvance(float x) noexcept
    {
        buffer.get()[index] = x;
        if (++index >= length)
            index = 0;
    }

    std::unique_ptr<float[]> buffer;  // audio thread
    int length = 0;                   // audio thread
    int index = 0;                    // audio thread
    int capacity = 0;                 // fixed after Allocate
};

// ---------------------------------------------------------------------------
// Delay element used as a Schroeder allpass or as a plain delay.
class CAllpassDelay : public CDelayLine
{
public:
    float ReadCurrent() const noexcept { return buffer.get()[index]; }

    // The advance of WriteAdvance and ProcessAllpass on its own.
    void AdvanceIndex() noexcept
    {
        if (++index >= length)
            index = 0;
    }

    // Transfer function (g − z^−N) ÷ (1 − g·z^−N), N = length.
    float ProcessAllpass(float x) noexcept { return ProcessAllpass(x, gain); }

    // The same step with a gain the caller keeps (a working copy).
    float ProcessAllpass(float x, float g) noexcept
    {
        float* const slot = buffer.get() + index;
        const float d = *slot;
        const float y = x * g + d;
        *slot = g * y - x;
        if (++index >= length)
            index = 0;
        return y;
    }

    Relaxed<float> gain{0.5f};  // written by parameter setters, read by ProcessAllpass
};

// ---------------------------------------------------------------------------
// Four allpasses stepped together. Each lane computes exactly what
// CAllpassDelay::ProcessAllpass computes, in the same order (y = x × g + d;
// buffer = g × y − x; advance with the wrap tested against the length), but
// the lanes are kept side by side so that the arithmetic and the position
// steps of all four run as vector operations.
//
// The four delay lines share one allocation; lane k occupies
// [start[k], start[k] + capacity[k] + kHeadroom) and keeps its position as
// an absolute element number (position = start + index).
//
// Coefficients: gain holds the Relaxed<> values the parameter setters write
// (any thread). The steps read plain copies that LoadCoefficients refreshes
// (audio thread); the owner calls it before a step whenever a setter has
// flagged a change.
class CAllpassQuad
{
public:
    static constexpr int kLanes = 4;
    static constexpr int kHeadroom = CDelayLine::kHeadroom;  // elements beyond a lane's length, never addressed

    // Not on the audio thread: lane k gets a line for lengths up to
    // maxLengths[k] (at least 1), all zero; length = its capacity, index 0.
    void Allocate(const int (&maxLengths)[kLanes])
    {
        int total = 0;
        for (int k = 0; k < kLanes; ++k)
        {
            capacity[k] = maxLengths[k] < 1 ? 1 : maxLengths[k];
            start[k] = total;
            total += capacity[k] + kHeadroom;
        }
        storage = std::make_unique<float[]>(static_cast<size_t>(total));
        for (int k = 0; k < kLanes; ++k)
        {
            position[k] = start[k];
            end[k] = start[k] + capacity[k];
        }
    }

    // Audio thread (or while no step runs); never allocates. Lane as
    // CAllpassDelay::SetLength(n): length = n pinned into 1..capacity, the
    // first length + kHeadroom elements zeroed, index 0.
    void SetLength(int lane, int n) noexcept
    {
        const int len = n < 1 ? 1 : (n > capacity[lane] ? capacity[lane] : n);
        end[lane] = start[lane] + len;
        std::memset(storage.get() + start[lane], 0, sizeof(float) * static_cast<size_t>(len + kHeadroom));
        position[lane] = start[lane];
    }

    // Every lane as CAllpassDelay::Clear.
    void Clear() noexcept
    {
        for (int k = 0; k < kLanes; ++k)
            SetLength(k, Length(k));
    }

    // Audio thread: copies the shared gains for the steps.
    void LoadCoefficients() noexcept
    {
        for (int k = 0; k < kLanes; ++k)
            coefGain[k] = gain[k];
    }

#if defined(__SSE2__)
    // Audio thread: one step of all four allpasses, lane k of x in and out.
    inline __m128 Process(__m128 x) noexcept;
#endif

    // Audio thread: one step of lane k alone.
    float ProcessLane(int k, float x) noexcept
    {
        const float g = coefGain[k];
        float* const slot = storage.get() + position[k];
        const float d = *slot;
        const float y = x * g + d;
        *slot = g * y - x;
        const int next = position[k] + 1;
        position[k] = next < end[k] ? next : start[k];
        return y;
    }

    // Inspection.
    int Length(int lane) const noexcept { return end[lane] - start[lane]; }
    int Index(int lane) const noexcept { return position[lane] - start[lane]; }
    int Capacity(int lane) const noexcept { return capacity[lane]; }
    const float* Line(int lane) const noexcept { return storage.get() + start[lane]; }  // capacity + kHeadroom elements

    Relaxed<float> gain[kLanes];  // written by parameter setters

    // Audio thread.
    alignas(16) int position[kLanes] = {};
    alignas(16) int end[kLanes] = {};  // start + length
    alignas(16) int start[kLanes] = {};
    alignas(16) float coefGain[kLanes] = {};
    int capacity[kLanes] = {};  // fixed after Allocate
    std::unique_ptr<float[]> storage;
};

#if defined(__SSE2__)
inline __m128 CAllpassQuad::Process(__m128 x) noexcept
{
    float* const line = storage.get();
    float* const s0 = line + position[0];
    float* const s1 = line + position[1];
    float* const s2 = line + position[2];
    float* const s3 = line + position[3];
    const __m128 d = _mm_setr_ps(*s0, *s1, *s2, *s3);
    const __m128 g = _mm_load_ps(coefGain);
    const __m128 y = _mm_add_ps(_mm_mul_ps(x, g), d);
    const __m128 w = _mm_sub_ps(_mm_mul_ps(g, y), x);
    *s0 = _mm_cvtss_f32(w);
    *s1 = _mm_cvtss_f32(_mm_shuffle_ps(w, w, _MM_SHUFFLE(1, 1, 1, 1)));
    *s2 = _mm_cvtss_f32(_mm_movehl_ps(w, w));
    *s3 = _mm_cvtss_f32(_mm_shuffle_ps(w, w, _MM_SHUFFLE(3, 3, 3, 3)));
    const __m128i next = _mm_add_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(position)), _mm_set1_epi32(1));
    const __m128i keep = _mm_cmplt_epi32(next, _mm_load_si128(reinterpret_cast<const __m128i*>(end)));
    const __m128i wrapped = _mm_or_si128(_mm_and_si128(keep, next),
                                         _mm_andnot_si128(keep, _mm_load_si128(reinterpret_cast<const __m128i*>(start))));
    _mm_store_si128(reinterpret_cast<__m128i*>(position), wrapped);
    return y;
}
#endif

// ---------------------------------------------------------------------------
// Delay line read at a fractional position.
class CModulatedDelay : public CDelayLine
{
public:
    // Interpolated read t × length samples behind the write position.
    float ReadFraction(float t) const noexcept
    {
        return engine_detail::ReadFractionalTap(buffer.get(), length, index, t);
    }
};

// ---------------------------------------------------------------------------
// Four delay lines of fixed lengths read at fractional positions, kept side
// by side so that an owner can step their positions as one vector operation.
// Lane k behaves exactly as a CModulatedDelay of length maxLengths[k]:
// WriteAdvance and ReadFraction compute what that element's functions
// compute. The lines share one allocation; lane k occupies
// [start[k], start[k] + length + kHeadroom) and keeps its position as an
// absolute element number (position = start + index).
class CModulatedDelayQuad
{
public:
    static constexpr int kLanes = 4;
    static constexpr int kHeadroom = CDelayLine::kHeadroom;

    // Not on the audio thread: lane k gets a line of length maxLengths[k]
    // (at least 1), all zero, index 0.
    void Allocate(const int (&maxLengths)[kLanes])
    {
        int total = 0;
        for (int k = 0; k < kLanes; ++k)
        {
            const int len = maxLengths[k] < 1 ? 1 : maxLengths[k];
            start[k] = total;
            end[k] = total + len;
            position[k] = total;
            total += len + kHeadroom;
        }
        storage = std::make_unique<float[]>(static_cast<size_t>(total));
    }

    // Audio thread (or while no step runs): every lane as
    // CModulatedDelay::Clear (length + kHeadroom elements zeroed, index 0).
    void Clear() noexcept
    {
        for (int k = 0; k < kLanes; ++k)
        {
            std::memset(storage.get() + start[k], 0, sizeof(float) * static_cast<size_t>(Length(k) + kHeadroom));
            position[k] = start[k];
        }
    }

    // Audio thread: lane k alone, as CModulatedDelay's functions.
    void WriteAdvance(int k, float x) noexcept
    {
        storage.get()[position[k]] = x;
        const int next = position[k] + 1;
        position[k] = next < end[k] ? next : start[k];
    }
    float ReadFraction(int k, float t) const noexcept
    {
        return engine_detail::ReadFractionalTap(Line(k), Length(k), Index(k), t);
    }

    // Inspection.
    int Length(int lane) const noexcept { return end[lane] - start[lane]; }
    int Index(int lane) const noexcept { return position[lane] - start[lane]; }
    const float* Line(int lane) const noexcept { return storage.get() + start[lane]; }  // length + kHeadroom elements

    // Audio thread.
    alignas(16) int position[kLanes] = {};
    alignas(16) int end[kLanes] = {};  // start + length; fixed after Allocate
    alignas(16) int start[kLanes] = {};  // fixed after Allocate
    std::unique_ptr<float[]> storage;
};

// ---------------------------------------------------------------------------
// Table sine oscillator with two taps, the second 0.25 radian behind.
struct CSineLfo
{
    static constexpr int kTableSize = 512;

    // Not on the audio thread (uses the library sine).
    void Init(float sampleRate, float rateHz, float depth) noexcept
    {
        invSampleRate = 1.0f / sampleRate;
        tableScale = 81.487328f;  // 512 ÷ 2π
        phase = 0.0f;
        for (int i = 0; i < kTableSize; ++i)
            table[i] = std::sin(static_cast<float>(i) * 0.012271847f) * depth + 0.5f;
        table[kTableSize] = table[0];
        table[kTableSize + 1] = table[0];
        increment = (engine_detail::kTwoPi * rateHz) * invSampleRate;
    }

    void Process(float& tapA, float& tapB) noexcept
    {
        float thetaA, thetaB;
        Advance(thetaA, thetaB);
        tapA = Lookup(thetaA);
        tapB = Lookup(thetaB);
    }

    // The phase step of Process on its own: the angles of both taps, for a
    // caller that looks them up itself (exactly as Lookup does).
    void Advance(float& thetaA, float& thetaB) noexcept
    {
        phase = phase + increment;
        if (phase > engine_detail::kTwoPi)
            phase = phase - engine_detail::kTwoPi;
        thetaA = phase;
        float q = phase - 0.25f;
        if (q < 0.0f)
            q = q + engine_detail::kTwoPi;
        thetaB = q;
    }

    // θ in 0..2π; exactly 2π reads the guard points.
    float Lookup(float theta) const noexcept
    {
        const float p = theta * tableScale;
        const int i = static_cast<int>(p);
        return (table[i + 1] - table[i]) * (p - static_cast<float>(i)) + table[i];
    }

    float invSampleRate = 0.0f;
    float tableScale = 81.487328f;
    float phase = 0.0f;
    float increment = 0.0f;
    float table[kTableSize + 2] = {};
};
