// The approximations of the lane renderer: their error bounds over the whole input range,
// the shape the ladder needs from tanh, their special values, and lane forms that agree
// with the scalar forms.
#include "engine/dsp/vldsp_fast_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
using namespace vldsp;

float fromBits (std::uint32_t b)
{
    float x;
    std::memcpy (&x, &b, sizeof x);
    return x;
}

std::uint32_t toBits (float x)
{
    std::uint32_t b;
    std::memcpy (&b, &x, sizeof b);
    return b;
}

/** Calls f with every `stride`-th float from 0 <= lo up to hi: the floats lie densest near 0. */
template <typename F>
void forEachFloat (float lo, float hi, std::uint32_t stride, F f)
{
    for (std::uint64_t b = toBits (lo); b <= toBits (hi); b += stride)
        f (fromBits (std::uint32_t (b)));
}

/** Every `stride`-th float from -limit to limit. */
std::vector<float> sweep (float limit, std::uint32_t stride)
{
    std::vector<float> xs;
    forEachFloat (0.0f, limit, stride, [&] (float x) {
        xs.push_back (x);
        xs.push_back (-x);
    });
    return xs;
}

/** Distance in units in the last place between two finite floats of the same sign. */
long ulpsApart (float a, float b)
{
    std::int32_t ia, ib;
    std::memcpy (&ia, &a, sizeof a);
    std::memcpy (&ib, &b, sizeof b);
    return std::labs (long (ia) - long (ib));
}

template <typename F, typename G>
void expectLanesMatchScalar (const std::vector<float>& xs, F lanes, G scalar)
{
    for (size_t i = 0; i + 8 <= xs.size(); i += 8)
    {
        const lanes::f32x8 x8 { xs[i], xs[i + 1], xs[i + 2], xs[i + 3], xs[i + 4], xs[i + 5], xs[i + 6], xs[i + 7] };
        const lanes::f32x4 x4 { xs[i], xs[i + 1], xs[i + 2], xs[i + 3] };
        const auto y8 = lanes (x8);
        const auto y4 = lanes (x4);
        for (int k = 0; k < 8; ++k)
        {
            const float expected = scalar (xs[i + size_t (k)]);
            const auto same = [expected] (float y) { return std::isnan (expected) ? std::isnan (y) : y == expected; };
            ASSERT_TRUE (same (y8[k])) << xs[i + size_t (k)] << ": " << y8[k] << " against " << expected;
            if (k < 4)
            {
                ASSERT_TRUE (same (y4[k])) << xs[i + size_t (k)] << ": " << y4[k] << " against " << expected;
            }
        }
    }
}

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float smallestNormal = std::numeric_limits<float>::min();
constexpr float denormal = std::numeric_limits<float>::denorm_min() * 1000.0f;
} // namespace

TEST (DspFastMath, TanhIsWithinItsBoundMonotoneAndBoundedOverTheWholeRange)
{
    // Every 64th float from 0 to 12: about 17 million inputs, dense near 0 where floats are.
    double worst = 0.0;
    float previous = 0.0f;
    bool monotone = true, bounded = true, odd = true;
    forEachFloat (0.0f, 12.0f, 64, [&] (float x) {
        const float y = fastTanh (x);
        monotone = monotone && y >= previous;
        bounded = bounded && y <= 1.0f;
        odd = odd && fastTanh (-x) == -y;
        previous = y;
        const double exact = std::tanh (double (x));
        if (exact > 0.0)
            worst = std::max (worst, std::abs (double (y) / exact - 1.0));
    });
    EXPECT_TRUE (monotone);
    EXPECT_TRUE (bounded);
    EXPECT_TRUE (odd);
    EXPECT_LT (worst, 1.0e-7); // the stated 8e-8: one unit in the last place
}

TEST (DspFastMath, TanhHasSlopeOneAtZeroAndSaturates)
{
    // Small arguments come back unchanged: the slope at 0 is exactly 1.
    for (const float x : { 1.0e-30f, 1.0e-10f, 1.0e-5f, 3.0e-4f })
        EXPECT_EQ (fastTanh (x), x) << x;
    // tanh(x) = x - x^3/3 + ...: the approximation bends away from x as tanh does.
    const double x = 0.1f;
    EXPECT_NEAR ((x - double (fastTanh (0.1f))) / (x * x * x), (x - std::tanh (x)) / (x * x * x), 1.0e-4);

    // Beyond 9 the value is 1, as the rounded tanh is.
    for (const float x : { 9.0f, 9.5f, 10.0f, 1.0e4f, 3.0e38f })
    {
        EXPECT_EQ (fastTanh (x), 1.0f) << x;
        EXPECT_EQ (fastTanh (-x), -1.0f) << x;
    }
    // Close to 1 but below it where tanh still is.
    EXPECT_LT (fastTanh (5.0f), 1.0f);
    EXPECT_GT (fastTanh (5.0f), 0.9999f);
}

TEST (DspFastMath, TanhSpecialValues)
{
    EXPECT_EQ (fastTanh (0.0f), 0.0f);
    EXPECT_TRUE (std::signbit (fastTanh (-0.0f)));
    EXPECT_EQ (fastTanh (denormal), denormal);
    EXPECT_EQ (fastTanh (-denormal), -denormal);
    EXPECT_EQ (fastTanh (smallestNormal), smallestNormal);
    EXPECT_EQ (fastTanh (inf), 1.0f);
    EXPECT_EQ (fastTanh (-inf), -1.0f);
    EXPECT_TRUE (std::isnan (fastTanh (notANumber)));
    EXPECT_TRUE (std::isnan (fastTanhOver (notANumber, 2.0f)));
}

TEST (DspFastMath, TanhOverADivisorIsTheQuotientRoundedOnce)
{
    for (const float d : { 1.0f, 1.5f, 3.5f, 6.0f })
        for (const float x : sweep (11.0f, 1 << 16))
            ASSERT_LE (ulpsApart (fastTanhOver (x, d), fastTanh (x) / d), 1) << x << " / " << d;
}

TEST (DspFastMath, TanhLanesMatchTheScalarForm)
{
    auto xs = sweep (12.0f, 1 << 12);
    xs.insert (xs.end(), { 0.0f, -0.0f, denormal, -denormal, inf, -inf, notANumber, 1.0e30f });
    expectLanesMatchScalar (xs, [] (auto x) { return lanes::fastTanh (x); }, [] (float x) { return fastTanh (x); });
    expectLanesMatchScalar (
        xs, [] (auto x) { return lanes::fastTanhOver (x, lanes::widen (lanes::splat<decltype (x)> (3.5f))); },
        [] (float x) { return fastTanhOver (x, 3.5f); });
}

TEST (DspFastMath, Exp2IsWithinOneUlpAndExactAtWholeNumbers)
{
    // Pitches in octaves (log2 Hz) lie around 3 to 15; the sweep covers all that float can hold.
    long worst = 0;
    for (const float x : sweep (127.9f, 1 << 10))
        if (x > -149.0f)
            worst = std::max (worst, ulpsApart (fastExp2 (x), float (std::exp2 (double (x)))));
    EXPECT_LE (worst, 1);

    for (int k = -149; k <= 127; ++k)
        EXPECT_EQ (fastExp2 (float (k)), std::ldexp (1.0f, k)) << k;
}

TEST (DspFastMath, Exp2SpecialValues)
{
    EXPECT_EQ (fastExp2 (0.0f), 1.0f);
    EXPECT_EQ (fastExp2 (-0.0f), 1.0f);
    EXPECT_EQ (fastExp2 (denormal), 1.0f);
    EXPECT_EQ (fastExp2 (-151.0f), 0.0f);
    EXPECT_EQ (fastExp2 (-inf), 0.0f);
    EXPECT_EQ (fastExp2 (128.5f), inf);
    EXPECT_EQ (fastExp2 (inf), inf);
    EXPECT_TRUE (std::isnan (fastExp2 (notANumber)));
}

TEST (DspFastMath, Exp2LanesMatchTheScalarForm)
{
    auto xs = sweep (160.0f, 1 << 14);
    xs.insert (xs.end(), { 0.0f, -0.0f, denormal, inf, -inf, notANumber, 8.031359f, -3.0e38f });
    expectLanesMatchScalar (xs, [] (auto x) { return lanes::fastExp2 (x); }, [] (float x) { return fastExp2 (x); });
}

TEST (DspFastMath, TanIsWithinOneUlpUpToTheHighestCorner)
{
    // The filters prewarp with tan (pi f / rate) for corners up to 0.45 of the rate.
    long worst = 0;
    for (const float x : sweep (1.45f, 1 << 8))
        worst = std::max (worst, ulpsApart (fastTan (x), float (std::tan (double (x)))));
    EXPECT_LE (worst, 1);
    EXPECT_EQ (fastTan (0.0f), 0.0f);
    EXPECT_EQ (fastTan (denormal), denormal);
    EXPECT_EQ (fastTan (3.0f), fastTan (1.45f)); // held at the end of its range
    EXPECT_TRUE (std::isnan (fastTan (notANumber)));

    auto xs = sweep (1.5f, 1 << 14);
    xs.insert (xs.end(), { 0.0f, denormal, notANumber, inf, 1.4137167f });
    expectLanesMatchScalar (xs, [] (auto x) { return lanes::fastTan (x); }, [] (float x) { return fastTan (x); });
}
