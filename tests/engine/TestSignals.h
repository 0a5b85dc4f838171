// Shared helpers of the engine tests: deterministic signals, renders and
// checksums.

#pragma once

#include "COstrilon.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace enginetest
{
// Small deterministic noise source (64-bit LCG); values in -1..1.
class Noise
{
public:
    explicit Noise(uint64_t seed) : state(seed) {}
    float Next()
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<float>(static_cast<double>(state >> 40) / static_cast<double>(1ull << 23) - 1.0);
    }

private:
    uint64_t state;
};

struct StereoBuffer
{
    std::vector<float> left, right;
    explicit StereoBuffer(size_t n = 0) : left(n, 0.0f), right(n, 0.0f) {}
    size_t size() const { return left.size(); }
};

// A short noise burst (first burstLength samples, different on the two
// channels) followed by silence.
inline StereoBuffer Burst(size_t length, size_t burstLength, uint64_t seed, float gain = 0.5f)
{
    StereoBuffer b(length);
    Noise noise(seed);
    for (size_t i = 0; i < burstLength && i < length; ++i)
    {
        b.left[i] = noise.Next() * gain;
        b.right[i] = noise.Next() * gain;
    }
    return b;
}

// The parameter table's defaults, in parameter order.
constexpr int kDefaultValues[COstrilon::kNumParameters] = {64, 64, 64, 64, 64, 64, 64, 0,  32, 100,
                                                          20, 64, 64, 64, 64, 64, 64, 32, 127, 1};

inline void SetDefaults(COstrilon& engine)
{
    for (int i = 0; i < COstrilon::kNumParameters; ++i)
        engine.SetParameter(i, kDefaultValues[i]);
    engine.ApplyPendingChanges();
}

// Runs a model over a buffer in place.
template <typename Model>
void Render(Model& model, StereoBuffer& b)
{
    for (size_t i = 0; i < b.size(); ++i)
        model.Process(b.left[i], b.right[i]);
}

// The wet pair of the engine for one input pair, the way the audio callback
// forms it for each routing.
inline void Wet(COstrilon& engine, float l, float r, float& outL, float& outR)
{
    switch (engine.routing.load())
    {
        case SpringToDigital:
            engine.spring->Process(l, r);
            engine.digital->Process(l, r);
            outL = l;
            outR = r;
            break;
        case DigitalToSpring:
            engine.digital->Process(l, r);
            engine.spring->Process(l, r);
            outL = l;
            outR = r;
            break;
        default:
        {
            float a = l, b = r, c = l, d = r;
            engine.spring->Process(a, b);
            engine.digital->Process(c, d);
            outL = a + c;
            outR = b + d;
            break;
        }
    }
}

inline StereoBuffer RenderWet(COstrilon& engine, const StereoBuffer& in)
{
    StereoBuffer out(in.size());
    for (size_t i = 0; i < in.size(); ++i)
        Wet(engine, in.left[i], in.right[i], out.left[i], out.right[i]);
    return out;
}

inline uint32_t Bits(float x)
{
    uint32_t u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}

// FNV-1a over the bit patterns of both channels, interleaved.
inline uint64_t Checksum(const StereoBuffer& b)
{
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](float x) {
        uint32_t u = Bits(x);
        for (int k = 0; k < 4; ++k)
        {
            h ^= (u >> (8 * k)) & 0xffu;
            h *= 1099511628211ull;
        }
    };
    for (size_t i = 0; i < b.size(); ++i)
    {
        mix(b.left[i]);
        mix(b.right[i]);
    }
    return h;
}

inline bool AllFinite(const StereoBuffer& b)
{
    for (size_t i = 0; i < b.size(); ++i)
        if (!std::isfinite(b.left[i]) || !std::isfinite(b.right[i]))
            return false;
    return true;
}

inline float Peak(const StereoBuffer& b, size_t from = 0, size_t to = SIZE_MAX)
{
    float p = 0.0f;
    for (size_t i = from; i < b.size() && i < to; ++i)
        p = std::fmax(p, std::fmax(std::fabs(b.left[i]), std::fabs(b.right[i])));
    return p;
}
}  // namespace enginetest
