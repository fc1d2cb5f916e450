// The output chain's blocks: the parabolic soft clipper and the tilt equaliser.
#include "tests/engine/dsp/DspTestSupport.h"

#include "engine/dsp/vldsp_distort_parabolic.h"
#include "engine/dsp/vldsp_tilting_eq.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
/** The curve from its definition, in double precision. */
double parabolicCurve (double a)
{
    // The joins are the single-precision constants widened to double, so the reference curve
    // breaks at the same points as the block.
    const double m = std::abs (a);
    double y;
    if (m < double (0.333333f))
        y = 2.0 * m;
    else if (m > double (0.666666f))
        y = 1.0;
    else
        y = (3.0 - (2.0 - 3.0 * m) * (2.0 - 3.0 * m)) / 3.0;
    // An input of zero returns -0.0, which compares equal to 0.
    return a > 0 ? y : -y;
}
} // namespace

TEST (DspDistortParabolic, CurveValues)
{
    struct Case
    {
        float drive, x, y;
    };
    vldsp_distort_parabolic shaper;
    // The drive scales the input before the curve: drive 2 turns 0.25 into 0.5, which gives
    // 0.9166667; drive 0.5 turns 0.4 into 0.2, which gives 0.4; drive 0 gives 0; a negative drive
    // flips the sign of the output.
    for (const auto& c : { Case { 1, 0.2f, 0.4f }, Case { 1, 0.5f, 0.9166667f }, Case { 1, 0.7f, 1.0f },
                           Case { 1, -0.5f, -0.9166667f }, Case { 1, -3.0f, -1.0f }, Case { 2, 0.25f, 0.9166667f },
                           Case { 0.5f, 0.4f, 0.4f }, Case { 0, 5.0f, 0.0f }, Case { -1, 0.2f, -0.4f } })
    {
        shaper.setDrive (c.drive);
        EXPECT_NEAR (shaper.processSample (c.x), c.y, 1e-6) << "drive " << c.drive << ", x " << c.x;
    }
}

TEST (DspDistortParabolic, ThresholdsAreTheRoundedThirdsAndTheCurveIsContinuousThere)
{
    vldsp_distort_parabolic shaper;
    // Just above the stored lower join but below the single-precision 1/3: the parabola, which
    // meets the straight part there.
    const float justAbove = 0.3333331f;
    ASSERT_GT (justAbove, vldsp_distort_parabolic::lowerJoin);
    // The value lies strictly between the stored lower join and the float nearest 1/3, so it
    // checks which side of the join the block takes.
    ASSERT_LT (justAbove, 1.0f / 3.0f);
    EXPECT_NEAR (shaper.processSample (justAbove), parabolicCurve (justAbove), 1e-7);

    for (float join : { vldsp_distort_parabolic::lowerJoin, vldsp_distort_parabolic::upperJoin })
        for (float sign : { 1.0f, -1.0f })
        {
            // For each join and each sign, the floats just inside and just outside the join must
            // give almost the same output, so there is no step at either join.
            const float below = sign * std::nextafter (join, 0.0f), above = sign * std::nextafter (join, 1.0f);
            EXPECT_NEAR (shaper.processSample (below), shaper.processSample (above), 1e-5) << sign * join;
            EXPECT_NEAR (shaper.processSample (sign * join), parabolicCurve (sign * join), 1e-6) << sign * join;
        }
    EXPECT_NEAR (shaper.processSample (vldsp_distort_parabolic::lowerJoin), 2.0 / 3.0, 1e-5);
    EXPECT_NEAR (shaper.processSample (vldsp_distort_parabolic::upperJoin), 1.0, 1e-5);
    // Slope 0 where the parabola meets full output.
    EXPECT_NEAR ((shaper.processSample (0.666f) - shaper.processSample (0.665f)) / 0.001f, 0.0, 0.01);
}

TEST (DspDistortParabolic, FollowsTheCurveAndStaysOddAcrossItsRange)
{
    vldsp_distort_parabolic shaper;
    // 2001 points from -1 to 1; odd symmetry is required exactly, not within a tolerance.
    for (int i = -1000; i <= 1000; ++i)
    {
        const float x = float (i) * 0.001f;
        ASSERT_NEAR (shaper.processSample (x), parabolicCurve (x), 2e-6) << x;
        ASSERT_EQ (shaper.processSample (-x), -shaper.processSample (x)) << x;
    }
}

TEST (DspDistortParabolic, NonFiniteDriveKeepsTheOutputFinite)
{
    vldsp_distort_parabolic shaper;
    // A NaN drive is stored as 1.
    shaper.setDrive (NAN);
    EXPECT_EQ (shaper.getDrive(), 1.0f);
    shaper.setDrive (INFINITY);
    // An infinite drive gives 0 rather than NaN at zero input, and fully saturates any nonzero
    // input to ±1.
    EXPECT_EQ (shaper.processSample (0.0f), 0.0f);
    EXPECT_EQ (shaper.processSample (1e-3f), 1.0f);
    shaper.setDrive (-INFINITY);
    EXPECT_EQ (shaper.processSample (1e-3f), -1.0f);
}

TEST (DspTiltingEq, TiltSetsOppositeShelfGains)
{
    struct Case
    {
        float maxGain, tilt, low, high;
    };
    // The low shelf gain is (1 - 2 tilt) × maxGain and the high shelf gain is its negative: tilt
    // 0.75 at 12 dB gives -6 / +6, and tilt 0.5 is flat. Setting the tilt before the maximum gain
    // still gives these values.
    for (const auto& c : { Case { 12, 0.5f, 0, 0 }, Case { 12, 0, 12, -12 }, Case { 12, 1, -12, 12 },
                           Case { 12, 0.75f, -6, 6 }, Case { 6, 1, -6, 6 }, Case { 6, 0.25f, 3, -3 } })
    {
        vldsp_tilting_eq eq;
        eq.setTilt (c.tilt);
        eq.setMaxGain (c.maxGain);
        EXPECT_FLOAT_EQ (eq.getLowShelfGain(), c.low) << c.maxGain << " dB, tilt " << c.tilt;
        EXPECT_FLOAT_EQ (eq.getHighShelfGain(), c.high) << c.maxGain << " dB, tilt " << c.tilt;
    }
    vldsp_tilting_eq eq;
    // A default equaliser reports zero for frequency and Q.
    EXPECT_EQ (eq.getFrequency(), 0.0f);
    EXPECT_EQ (eq.getQ(), 0.0f);
}

TEST (DspTiltingEq, ResponseIsBothShelvesWithThePolarityKept)
{
    constexpr double sr = 48000.0;
    for (float tilt : { 0.0f, 0.25f, 0.5f, 1.0f })
        for (auto [lowCorner, highCorner] : { std::pair { 1000.0, 1000.0 }, { 200.0, 4000.0 } })
        {
            vldsp_tilting_eq eq;
            eq.setSampleRate (float (sr));
            eq.setLowFrequency (float (lowCorner));
            eq.setHighFrequency (float (highCorner));
            eq.setTilt (tilt);
            const double lowGain = (1.0 - 2.0 * tilt) * 12.0;
            const auto low = dsptest::pellamShelf (true, lowGain, lowCorner, sr);
            const auto high = dsptest::pellamShelf (false, -lowGain, highCorner, sr);
            // Polarity kept: the product of the shelves, negated once for the low shelf's inversion.
            EXPECT_GT (-std::real (low.response (0.0, sr) * high.response (0.0, sr)), 0.0);
            for (double f : { 30.0, 1000.0, 12000.0 })
            {
                const auto want = -low.response (f, sr) * high.response (f, sr);
                // The state is reset before each measurement so that one frequency's tail does not
                // leak into the next.
                eq.reset();
                const auto got = dsptest::measureResponse (eq, f, sr);
                EXPECT_NEAR (std::abs (got - want), 0.0, 3e-3 * std::abs (want))
                    << "tilt " << tilt << ", corners " << lowCorner << "/" << highCorner << ", at " << f << " Hz";
            }
        }
}

TEST (DspTiltingEq, FlatSettingPassesALowSineUnchangedInSignAndSize)
{
    vldsp_tilting_eq eq;
    // A default-constructed equaliser must pass 50 Hz at unit gain without inverting it, measured
    // at 44100 Hz.
    const auto got = dsptest::measureResponse (eq, 50.0, 44100.0);
    EXPECT_NEAR (got.real(), 1.0, 1e-3);
    EXPECT_NEAR (got.imag(), 0.0, 1e-2);
}
