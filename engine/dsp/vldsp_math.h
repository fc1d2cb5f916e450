#pragma once

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstring>

/** Small helpers shared by the signal blocks: the guards that keep a block finite whatever
    its owner sets, and the subnormal flush of recursive states. */
namespace vldsp
{
constexpr double pi = 3.14159265358979323846;

/** Lowest usable sample rate; lower, zero, negative or non-finite rates are ignored. */
constexpr float minSampleRate = 1.0f;

/** Corners of the recursive filters stay inside [minCornerRatio, maxCornerRatio] x rate:
    at or above half the rate the coefficients become unstable, at zero or below they degenerate. */
constexpr float minCornerRatio = 1.0e-5f;
constexpr float maxCornerRatio = 0.49f;

/** Quality factors used for coefficients: below minQ the damping terms overflow, above maxQ the
    poles sit on the unit circle in single precision. */
constexpr float minQ = 0.1f;
constexpr float maxQ = 1000.0f;

/** x limited to [lo, hi]; NaN gives lo. */
inline float clampOrLow (float x, float lo, float hi) noexcept { return std::max (lo, std::min (x, hi)); }
inline double clampOrLow (double x, double lo, double hi) noexcept { return std::max (lo, std::min (x, hi)); }

inline bool isUsableSampleRate (float sr) noexcept { return sr >= minSampleRate && sr <= 3.0e38f; }

/** The corner actually used for coefficients: f kept strictly between 0 and half the rate. */
inline float safeCorner (float f, float sampleRate) noexcept
{
    return clampOrLow (f, minCornerRatio * sampleRate, maxCornerRatio * sampleRate);
}

inline float safeQ (float q) noexcept { return clampOrLow (q, minQ, maxQ); }

/** exp(-pi f T) of a one-pole section, the product formed in double precision and rounded to
    float first. The exponent is kept positive and finite, so the result stays inside (0, 1)
    and never reaches 1, where the sections would stop decaying or divide by zero. */
inline float onePolePole (float f, float inverseSampleRate) noexcept
{
    constexpr float minExponent = float (pi * minCornerRatio);
    constexpr float maxExponent = 80.0f; // exp(-80) is still a normal float
    const auto exponent = float (pi * double (f) * double (inverseSampleRate));
    return std::exp (-clampOrLow (exponent, minExponent, maxExponent));
}

/** Zero for a zero or subnormal value (exponent bits all zero), the value itself otherwise. */
inline float flushSubnormal (float x) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return (bits & 0x7f800000u) != 0 ? x : 0.0f;
}
} // namespace vldsp
