#pragma once

#include "engine/dsp/vldsp_lanes.h"

#include <cstdint>
#include <cstring>

/** Approximations of the transcendental functions that the voices evaluate per sample, for
    the lane renderer. The signal blocks keep calling the standard library; these stand
    beside it with their error bounds stated and tested. Each function has a scalar form and
    a lane form (four or eight lanes) that compute the same values lane by lane. Both work
    in double precision inside and round once to float, so they land within one unit in the
    last place of the exact value and keep the shape of the exact function after rounding. */
namespace vldsp
{
namespace fastmath
{
// tanh: x P(x^2) / Q(x^2), P and Q of degree 4 with P(0) = Q(0) = 1 (so the slope at 0 is
// exactly 1), fitted to relative error. Odd by its form; monotone and never beyond +-1 for
// every float after rounding (the ladder's self-oscillation and its bound depend on both).
constexpr double tanhLimit = 9.0; // beyond it tanh rounds to within 2^-24 of 1
constexpr double tanhP[] = { 1.0, 0.13384641743499308, 0.0034997813588567422, 2.0674186391837957e-5, 1.3437784934585274e-8 };
constexpr double tanhQ[] = { 1.0, 0.46717963390613674, 0.02589319467203524, 0.00032923224065514616, 7.8120664060970585e-7 };

// tan: x P(x^2) / Q(x^2), P of degree 2 and Q of degree 3 with P(0) = Q(0) = 1, fitted to relative error.
constexpr double tanLimit = 1.45; // beyond 0.45 pi, the highest corner a filter takes
constexpr double tanP[] = { 1.0, -0.12168084501276946, 0.0020653501121014433 };
constexpr double tanQ[] = { 1.0, -0.45501417984136768, 0.020403417666341713, -0.00010084793770788026 };

// 2^r on |r| <= 1/2: degree 7 with the constant term exactly 1, so whole powers of two are exact.
constexpr double exp2C[] = { 1.0, 0.69314718070080873, 0.24022651059466073, 0.055504103757404213, 0.0096180392984517806,
                             0.0013333930081184707, 0.00015466349165604263, 1.5196556790818938e-5 };
constexpr double exp2Lowest = -160.0;  // 2^-160 is 0 in float
constexpr double exp2Highest = 130.0;  // 2^130 is infinite in float
constexpr double roundingShift = 6755399441055744.0; // 1.5 x 2^52: adding it rounds to an integer

/** x P(x^2) and Q(x^2) for x already limited to +-tanhLimit, the polynomials in Estrin's
    form (shorter chains of dependent operations than Horner's; in double, the difference
    is far below the final rounding to float). */
template <typename T>
struct TanhRatio
{
    T numerator, denominator;
};

template <typename T>
VLDSP_LANES_INLINE TanhRatio<T> tanhRatio (T x) noexcept
{
    const T s = x * x;
    const T s2 = s * s;
    const T p = (tanhP[0] + tanhP[1] * s) + s2 * (tanhP[2] + tanhP[3] * s) + s2 * s2 * tanhP[4];
    const T q = (tanhQ[0] + tanhQ[1] * s) + s2 * (tanhQ[2] + tanhQ[3] * s) + s2 * s2 * tanhQ[4];
    return { x * p, q };
}

template <typename T>
VLDSP_LANES_INLINE T tanRatio (T x) noexcept
{
    const T s = x * x;
    const T p = tanP[0] + tanP[1] * s + tanP[2] * (s * s);
    const T q = (tanQ[0] + tanQ[1] * s) + (s * s) * (tanQ[2] + tanQ[3] * s);
    return x * p / q;
}

template <typename T>
VLDSP_LANES_INLINE T exp2Polynomial (T r) noexcept
{
    const auto* c = exp2C;
    return ((((((c[7] * r + c[6]) * r + c[5]) * r + c[4]) * r + c[3]) * r + c[2]) * r + c[1]) * r + c[0];
}
} // namespace fastmath

/** tanh: odd rational x P(x^2)/Q(x^2) of degree 9/8 in double on |x| <= 9, +-1 beyond; max error 8e-8 relative (1 ulp). */
inline float fastTanh (float x) noexcept
{
    using namespace fastmath;
    const auto r = tanhRatio (lanes::clampOrNaN (double (x), -tanhLimit, tanhLimit));
    return float (r.numerator / r.denominator);
}

/** tanh (x) / d as fastTanh's ratio over d, rounded once: within 1 ulp of fastTanh (x) / d. */
inline float fastTanhOver (float x, float d) noexcept
{
    using namespace fastmath;
    const auto r = tanhRatio (lanes::clampOrNaN (double (x), -tanhLimit, tanhLimit));
    return float (r.numerator / (r.denominator * double (d)));
}

/** tan: odd rational x P(x^2)/Q(x^2) of degree 5/6 in double on |x| <= 1.45 (corners to 0.46 of the rate), held beyond; max
    error 1e-10 relative, 1 ulp after rounding. */
inline float fastTan (float x) noexcept
{
    using namespace fastmath;
    return float (tanRatio (lanes::clampOrNaN (double (x), -tanLimit, tanLimit)));
}

/** 2^x: 2^k times a degree-7 polynomial of 2^r in double, x = k + r, |r| <= 1/2, all floats; max error 5e-11 relative, 1 ulp
    after rounding, exact at integers. */
inline float fastExp2 (float x) noexcept
{
    using namespace fastmath;
    const double clamped = lanes::clampOrNaN (double (x), exp2Lowest, exp2Highest);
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
template <typename F64>
VLDSP_LANES_INLINE fastmath::TanhRatio<F64> tanhRatioHalf (F64 x) noexcept
{
    using namespace fastmath;
    return tanhRatio (clampOrNaN (x, -tanhLimit, tanhLimit));
}

/** fastTanh lane by lane: the same value in each lane as the scalar form. */
template <typename V>
VLDSP_LANES_INLINE V fastTanh (V x) noexcept
{
    const auto d = widen (x);
    const auto lo = tanhRatioHalf (d.lo), hi = tanhRatioHalf (d.hi);
    return narrow (decltype (d) { lo.numerator / lo.denominator, hi.numerator / hi.denominator });
}

/** fastTanhOver lane by lane: the same value in each lane as the scalar form; the divisor
    comes widened to double (see widen), as a caller that keeps it across samples holds it. */
template <typename V, typename Pair>
VLDSP_LANES_INLINE V fastTanhOver (V x, Pair by) noexcept
{
    const auto d = widen (x);
    const auto lo = tanhRatioHalf (d.lo), hi = tanhRatioHalf (d.hi);
    return narrow (decltype (d) { lo.numerator / (lo.denominator * by.lo), hi.numerator / (hi.denominator * by.hi) });
}

/** fastTan lane by lane: the same value in each lane as the scalar form. */
template <typename V>
VLDSP_LANES_INLINE V fastTan (V x) noexcept
{
    using namespace fastmath;
    const auto d = widen (x);
    return narrow (decltype (d) { tanRatio (clampOrNaN (d.lo, -tanLimit, tanLimit)),
                                  tanRatio (clampOrNaN (d.hi, -tanLimit, tanLimit)) });
}

template <typename F64>
VLDSP_LANES_INLINE F64 exp2Half (F64 d) noexcept
{
    using namespace fastmath;
    using Bits = typename BitsOf<F64>::type;
    const F64 clamped = clampOrNaN (d, exp2Lowest, exp2Highest);
    const F64 shifted = clamped + roundingShift;
    const F64 r = clamped - (shifted - roundingShift);
    const Bits exponent = (((Bits) shifted - 0x4338000000000000ll + 1023) & 0x7ff) << 52;
    return exp2Polynomial (r) * (F64) exponent;
}

/** fastExp2 lane by lane: the same value in each lane as the scalar form. */
template <typename V>
VLDSP_LANES_INLINE V fastExp2 (V x) noexcept
{
    const auto d = widen (x);
    return narrow (decltype (d) { exp2Half (d.lo), exp2Half (d.hi) });
}

} // namespace lanes
} // namespace vldsp
