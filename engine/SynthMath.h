#pragma once

#include "engine/dsp/vldsp_lanes.h"

#include <cmath>

/** Small single-precision helpers shared by the voice, the engine and the game sounds. */
namespace vl
{
/** A one-pole smoothing coefficient that closes 60 dB of a step in `seconds` at `rate`;
    0 (the value jumps) when the time is 0 or less. */
inline float smoothingCoefficient (float seconds, float rate) noexcept
{
    if (! (seconds > 0.0f))
        return 0.0f;
    return std::exp (std::log (0.001f) / (seconds * rate));
}

/** The polynomial band-limited step correction for a phase t in 0..1 advancing by dt per sample. */
inline float polyBlep (float t, float dt) noexcept
{
    if (t < dt)
    {
        const float x = t / dt;
        return 2.0f * x - x * x - 1.0f;
    }
    if (t > 1.0f - dt)
    {
        const float x = (t - 1.0f) / dt;
        return x * x + 2.0f * x + 1.0f;
    }
    return 0.0f;
}

/** Linear up to |x| = 0.5, then bending smoothly toward +-1. */
inline float softClip (float x) noexcept
{
    const float magnitude = std::abs (x);
    if (magnitude <= 0.5f)
        return x;
    const float sign = x > 0.0f ? 1.0f : -1.0f;
    return sign * (magnitude - 0.25f) / magnitude;
}

namespace lanes
{
using namespace vldsp::lanes;

/** polyBlep lane by lane: the same value as the scalar form in each lane. */
template <typename V>
VLDSP_LANES_INLINE V polyBlep (V t, V dt) noexcept
{
    const auto rising = t < dt;
    const auto falling = t > 1.0f - dt;
    const V x = (rising ? t : t - 1.0f) / dt;
    const V before = 2.0f * x - x * x - 1.0f;
    const V after = x * x + 2.0f * x + 1.0f;
    return rising ? before : (falling ? after : V {});
}

/** softClip lane by lane: the same value as the scalar form in each lane. */
template <typename V>
VLDSP_LANES_INLINE V softClip (V x) noexcept
{
    const V magnitude = abs (x);
    const V sign = x > 0.0f ? splat<V> (1.0f) : splat<V> (-1.0f);
    const V bent = sign * (magnitude - 0.25f) / magnitude;
    return magnitude <= 0.5f ? x : bent;
}
} // namespace lanes

/** A note frequency the voices can play: finite and above 0 Hz. */
inline bool isUsableFrequency (float hz) noexcept
{
    return std::isfinite (hz) && hz > 0.0f;
}

/** The largest sample count any duration turns into; far beyond any real time setting. */
constexpr int maximumSampleCount = 1 << 30;

/** A duration in samples truncated to an integer, clamped to 0..maximumSampleCount before
    the conversion so that huge or non-finite values cannot overflow it. */
inline int truncateToSampleCount (float samples) noexcept
{
    if (! (samples > 0.0f))
        return 0;
    if (! (samples < static_cast<float> (maximumSampleCount)))
        return maximumSampleCount;
    return static_cast<int> (samples);
}

/** Wraps a phase that reached 1 or more back into 0..1 and returns how many whole cycles it
    passed (0 when it was below 1). A non-finite phase restarts at 0. */
inline float wrapPhase (float& phase) noexcept
{
    if (! (phase >= 1.0f))
    {
        if (! std::isfinite (phase))
            phase = 0.0f;
        return 0.0f;
    }
    const float cycles = std::floor (phase);
    phase -= cycles;
    if (! (phase >= 0.0f && phase < 1.0f))
        phase = 0.0f;
    return cycles;
}
} // namespace vl
