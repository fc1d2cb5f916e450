#pragma once

#include "engine/dsp/vldsp_lanes.h"

#include <cstdint>
#include <cstring>

/** Approximations of the transcendental functions that the voices evaluate per sample, for
    the lane renderer. The signal blocks keep calling the standard library; these stand
    beside it with their error bounds stated and tested. Each function has a scalar form and
    a four-lane form that compute the same values lane by lane. Both work in double
    precision internally and round once to float, so they land within one unit in the last
    place of the exact value and keep the shape of the exact function after rounding. */
namespace vldsp
{
namespace fastmath
{
// tanh: x P(x^2) / Q(x^2), P and Q of degree 4 with P(0) = Q(0) = 1, fitted to relative error.
constexpr double tanhLimit = 9.0; // beyond it tanh rounds to within 2^-24 of 1
constexpr double tanhP[] = { 1.0, 0.13384641743499308, 0.0034997813588567422, 2.0674186391837957e-5, 1.3437784934585274e-8 };
constexpr double tanhQ[] = { 1.0, 0.46717963390613674, 0.02589319467203524, 0.00032923224065514616, 7.8120664060970585e-7 };

// 2^r on |r| <= 1/2: degree 7 with the constant term exactly 1, so whole powers of two are exact.
constexpr double exp2C[] = { 1.0, 0.69314718070080873, 0.24022651059466073, 0.055504103757404213, 0.0096180392984517806,
                             0.0013333930081184707, 0.00015466349165604263, 1.5196556790818938e-5 };
constexpr double exp2Lowest = -160.0;  // 2^-160 is 0 in float
constexpr double exp2Highest = 130.0;  // 2^130 is infinite in float
constexpr double roundingShift = 6755399441055744.0; // 1.5 x 2^52: adding it rounds to an integer

template <typename T>
inline T tanhRatio (T x) noexcept
{
    const T s = x * x;
    const T p = (((tanhP[4] * s + tanhP[3]) * s + tanhP[2]) * s + tanhP[1]) * s + tanhP[0];
    const T q = (((tanhQ[4] * s + tanhQ[3]) * s + tanhQ[2]) * s + tanhQ[1]) * s + tanhQ[0];
    return x * p / q;
}

template <typename T>
inline T exp2Polynomial (T r) noexcept
{
    const auto* c = exp2C;
    return ((((((c[7] * r + c[6]) * r + c[5]) * r + c[4]) * r + c[3]) * r + c[2]) * r + c[1]) * r + c[0];
}
} // namespace fastmath

/** tanh as an odd rational x P(x^2)/Q(x^2) fitted on |x| <= 9, +-1 beyond; max error 8e-8
    relative over all floats (1 ulp), slope exactly 1 at 0, monotone, never beyond +-1;
    NaN stays NaN. */
inline float fastTanh (float x) noexcept
{
    using namespace fastmath;
    const double d = x;
    const double clamped = d < -tanhLimit ? -tanhLimit : (d > tanhLimit ? tanhLimit : d);
    const float y = float (tanhRatio (clamped));
    return y > 1.0f ? 1.0f : (y < -1.0f ? -1.0f : y);
}

/** 2^x as 2^k x p(r) with k the nearest integer and p a degree-7 fit of 2^r on |r| <= 1/2;
    max error 5e-11 relative before the one rounding to float (so within 1 ulp, exact at
    integers); 0 below -150, infinity above 128, NaN stays NaN. */
inline float fastExp2 (float x) noexcept
{
    using namespace fastmath;
    const double d = x;
    const double clamped = d < exp2Lowest ? exp2Lowest : (d > exp2Highest ? exp2Highest : d);
    const double shifted = clamped + roundingShift;
    const double r = clamped - (shifted - roundingShift);
    std::uint64_t bits;
    std::memcpy (&bits, &shifted, sizeof bits);
    // The low bits of the shifted value hold k; a NaN argument gives some k, and r stays NaN.
    const std::uint64_t exponent = ((bits - 0x4338000000000000ull + 1023u) & 0x7ffu) << 52;
    double scale;
    std::memcpy (&scale, &exponent, sizeof scale);
    return float (exp2Polynomial (r) * scale);
}

namespace lanes
{
/** fastTanh in four lanes: the same value in each lane as the scalar form. */
inline f32 fastTanh (f32 x) noexcept
{
    using namespace fastmath;
    const auto half = [] (f64 d) {
        const f64 lo = f64 { -tanhLimit, -tanhLimit }, hi = f64 { tanhLimit, tanhLimit };
        const f64 clamped = d < lo ? lo : (d > hi ? hi : d);
        return tanhRatio (clamped);
    };
    const f64x4 d = widen (x);
    const f32 y = narrow ({ half (d.lo), half (d.hi) });
    const f32 one = splat (1.0f), minusOne = splat (-1.0f);
    return y > one ? one : (y < minusOne ? minusOne : y);
}

/** fastExp2 in four lanes: the same value in each lane as the scalar form. */
inline f32 fastExp2 (f32 x) noexcept
{
    using namespace fastmath;
    const auto half = [] (f64 d) {
        const f64 lowest = f64 { exp2Lowest, exp2Lowest }, highest = f64 { exp2Highest, exp2Highest };
        const f64 shift = f64 { roundingShift, roundingShift };
        const f64 clamped = d < lowest ? lowest : (d > highest ? highest : d);
        const f64 shifted = clamped + shift;
        const f64 r = clamped - (shifted - shift);
        const i64 exponent = (((i64) shifted - 0x4338000000000000ll + 1023) & 0x7ff) << 52;
        return exp2Polynomial (r) * (f64) exponent;
    };
    const f64x4 d = widen (x);
    return narrow ({ half (d.lo), half (d.hi) });
}
} // namespace lanes
} // namespace vldsp
