#pragma once
// The per-sample output stage of the audio callback: the dry-level smoother
// and the soft clipper. Inline, allocation-free; audio thread.

#include "BuildingBlocks.h"

#include <atomic>

namespace OutputStage
{
// The smoothed dry level, shared by every instance in the process. Each audio
// block loads it once and stores it back once (audio threads of all instances).
extern std::atomic<float> smDryLevel;

// One step of the dry-level smoother towards target: the engine's smoother
// recurrence.
inline float stepDrySmoother (float level, float target) noexcept
{
    return CParamSmoother::Step (level, target);
}

// Bounded to -1..1, reached from |x| >= 1 / 0.667; a NaN passes through.
inline float softClip (float x) noexcept
{
    float c = 0.667f * x;
    if (c > 1.0f)
        c = 1.0f;
    else if (c < -1.0f)
        c = -1.0f;
    return 1.5f * c + ((-0.5f * c) * c) * c;
}
} // namespace OutputStage
