// The multimode zero-delay-feedback filter: clamps, drive, and each mode's small-signal response
// against the bilinear transform (with prewarping at the corner) of its analogue prototype.
#include "tests/engine/dsp/DspTestSupport.h"

#include "engine/dsp/vldsp_orvik_filters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using cplx = std::complex<double>;

// The limits follow from the cases: 45% of 48000 is 21600, NaN and negative values are stored as
// 20, and infinity as the ceiling. At a rate of 10 the ceiling of 4.5 lies below the 20 Hz floor
// and is what gets stored, so the upper limit wins when the two limits cross.
TEST (DspOrvik, FrequencyIsClampedToTwentyHzAndFortyFivePercentOfTheRate)
{
    struct Case
    {
        float sampleRate, set, stored;
    };
    for (const auto& c : { Case { 44100, 10, 20 }, Case { 48000, 30000, 21600 }, Case { 48000, -5, 20 },
                           Case { 48000, NAN, 20 }, Case { 48000, INFINITY, 21600 }, Case { 10, 100, 4.5f } })
    {
        vldsp_orvik_filters filter;
        filter.setSampleRate (c.sampleRate);
        filter.setFrequency (c.set);
        EXPECT_FLOAT_EQ (filter.getFrequency(), c.stored) << c.set << " Hz at " << c.sampleRate;
    }
}

TEST (DspOrvik, StoredCornerFollowsALoweredSampleRate)
{
    vldsp_orvik_filters filter;
    filter.setMode (3);
    filter.setSampleRate (96000.0f);
    filter.setFrequency (40000.0f);
    EXPECT_FLOAT_EQ (filter.getFrequency(), 40000.0f);
    filter.setSampleRate (44100.0f);
    // Lowering the rate clamps the stored corner again: 0.45 × 44100 = 19845.
    EXPECT_FLOAT_EQ (filter.getFrequency(), 19845.0f);
    // A full-scale square wave at Nyquist with the corner near the ceiling must not blow up.
    for (int i = 0; i < 10000; ++i)
        ASSERT_TRUE (std::isfinite (filter.processSample (i % 2 ? 1.0f : -1.0f)));
}

TEST (DspOrvik, ResonanceIsClampedToTheUnitRange)
{
    vldsp_orvik_filters filter;
    // NaN is stored as 0, and setQ and setResonance both land in the value that getQ reads.
    for (auto [set, stored] : { std::pair { 1.5f, 1.0f }, { -0.2f, 0.0f }, { 0.3f, 0.3f }, { NAN, 0.0f } })
    {
        filter.setQ (set);
        EXPECT_EQ (filter.getQ(), stored) << set;
        filter.setResonance (set);
        EXPECT_EQ (filter.getQ(), stored) << set;
    }
}

TEST (DspOrvik, DriveScalesTheSaturatorInput)
{
    // A constant 1 through the ladder at resonance 0 settles at tanh(D) / D, D = 1 + 5 drive (clamped 0..1).
    for (auto [drive, factor] : { std::pair { 0.0f, 1.0 }, { 0.5f, 3.5 }, { 2.0f, 6.0 }, { -1.0f, 1.0 } })
    {
        vldsp_orvik_filters filter;
        filter.setMode (3);
        filter.setDrive (drive);
        float y = 0.0f;
        for (int i = 0; i < 20000; ++i)
            y = filter.processSample (1.0f);
        EXPECT_NEAR (y, std::tanh (factor) / factor, 1e-5) << "drive " << drive;
    }
}

namespace
{
// One mode under test, the resonance it is set to, and the analogue transfer function H(s, r) it
// should match.
struct ModeCase
{
    int mode;
    float resonance;
    std::function<cplx (cplx s, double r)> prototype; // s normalised to the corner
    const char* name;
};

cplx lowPass (cplx s, int order) { return std::pow (1.0 / (1.0 + s), order); }
cplx highPass (cplx s, int order) { return std::pow (s / (1.0 + s), order); }
// A four-pole low-pass inside a negative feedback loop of gain K, so the DC gain is 1 / (1 + K).
cplx ladderLoop (cplx s, double K) { return lowPass (s, 4) / (1.0 + K * lowPass (s, 4)); }

const ModeCase modeCases[] = {
    { 0, 0.0f, [] (cplx s, double) { return lowPass (s, 2); }, "svf low-pass" },
    { 0, 0.5f, [] (cplx s, double r) { return 1.0 / (s * s + (2.0 - 1.98 * r) * s + 1.0); }, "resonant svf low-pass" },
    { 1, 0.0f, [] (cplx s, double) { return highPass (s, 2); }, "svf high-pass" },
    { 2, 0.5f, [] (cplx s, double r) { return s / (s * s + (2.0 - 1.98 * r) * s + 1.0); }, "svf band-pass" },
    { 3, 0.0f, [] (cplx s, double) { return lowPass (s, 4); }, "ladder low-pass" },
    { 3, 0.5f, [] (cplx s, double r) { return ladderLoop (s, 4.0 * r); }, "resonant ladder low-pass" },
    { 4, 0.0f, [] (cplx s, double) { return 4.0 * s * s * lowPass (s, 4); }, "ladder band-pass" },
    { 5, 0.0f, [] (cplx s, double) { return highPass (s, 4); }, "ladder high-pass" },
    { 6, 0.1f, [] (cplx s, double r) { return (1.0 + 0.5 * r) * ladderLoop (s, 17.0 * r); }, "strong ladder" },
    { 7, 0.0f, [] (cplx s, double) { return lowPass (s, 2); }, "two-pole low-pass" },
    { 8, 0.0f, [] (cplx s, double) { return highPass (s, 2); }, "two-pole high-pass" },
    { 9, 0.0f, [] (cplx s, double) { return lowPass (s, 3); }, "three-pole low-pass" },
    { 10, 0.0f, [] (cplx s, double) { return highPass (s, 2); }, "three-pole high-pass" },
};
} // namespace

TEST (DspOrvik, SmallSignalResponseOfEveryModeIsItsPrewarpedPrototype)
{
    constexpr double sr = 48000.0;
    for (const auto& c : modeCases)
        for (double corner : { 1000.0, 6000.0 })
            for (double f : { corner / 4.0, corner, 3.0 * corner })
            {
                vldsp_orvik_filters filter;
                filter.setMode (c.mode);
                filter.setSampleRate (float (sr));
                filter.setFrequency (float (corner));
                filter.setQ (c.resonance);
                // Prewarping maps the corner exactly onto s = j, and the other test points land at
                // the ratio of their tangents.
                const cplx s { 0.0, std::tan (dsptest::pi * f / sr) / std::tan (dsptest::pi * corner / sr) };
                const cplx want = c.prototype (s, c.resonance);
                // An amplitude of 1e-4 keeps the saturator in its linear range, so the linear
                // prototype applies.
                const cplx got = dsptest::measureResponse (filter, f, sr, 1e-4);
                EXPECT_NEAR (std::abs (got - want), 0.0, 2e-3 * std::abs (want) + 2e-5)
                    << c.name << ", corner " << corner << " Hz, at " << f << " Hz: got " << got << ", want " << want;
            }
}

// With s = j, (1 / (1 + j))^4 = 1 / -4, which is a quarter of the input with its sign inverted, at
// every corner and rate tested.
TEST (DspOrvik, LadderAtTheCornerIsAQuarterInvertedAtResonanceZero)
{
    for (auto [corner, sr] : { std::pair { 1000.0, 44100.0 }, { 200.0, 96000.0 }, { 15000.0, 48000.0 } })
    {
        vldsp_orvik_filters filter;
        filter.setMode (3);
        filter.setSampleRate (float (sr));
        filter.setFrequency (float (corner));
        const cplx got = dsptest::measureResponse (filter, corner, sr, 1e-4);
        EXPECT_NEAR (std::abs (got), 0.25, 5e-4) << corner;
        EXPECT_NEAR (got.real(), -0.25, 5e-4) << corner;
    }
}

TEST (DspOrvik, FullResonanceRingsAtTheCornerWithoutDiverging)
{
    constexpr float sr = 48000.0f, corner = 1000.0f;
    vldsp_orvik_filters filter;
    filter.setMode (3);
    filter.setSampleRate (sr);
    filter.setFrequency (corner);
    filter.setQ (1.0f);
    // A single unit impulse starts the ringing; after that the input is zero for one second.
    float previous = filter.processSample (1.0f), peak = 0.0f;
    int crossings = 0;
    const int length = int (sr);
    for (int i = 0; i < length; ++i)
    {
        const float y = filter.processSample (0.0f);
        ASSERT_TRUE (std::isfinite (y));
        peak = std::max (peak, std::abs (y));
        crossings += (y < 0.0f) != (previous < 0.0f);
        previous = y;
    }
    EXPECT_LT (peak, 2.0f);
    // Zero crossings over one second: two per cycle of the ringing.
    EXPECT_NEAR (crossings / 2.0, corner, 0.05 * corner);
}

TEST (DspOrvik, UnknownModePassesTheInput)
{
    vldsp_orvik_filters filter;
    // Mode 11 is outside 0..10; it is stored as given and passes samples through exactly, even
    // 1e6.
    filter.setMode (11);
    EXPECT_EQ (filter.getMode(), 11);
    for (float x : { 0.5f, -3.0f, 1e6f })
        EXPECT_EQ (filter.processSample (x), x);
}

TEST (DspOrvik, EveryModeSettlesToExactZeroAfterSilence)
{
    for (int mode = 0; mode <= 10; ++mode)
    {
        vldsp_orvik_filters filter;
        filter.setMode (mode);
        filter.setQ (0.2f); // below the strong ladder's self-oscillation (K = 17 r < 4)
        filter.processSample (1.0f);
        float y = 1.0f;
        // Exact zero is required, not merely a small value, after 400000 samples of silence at the
        // default rate and corner.
        for (int i = 0; i < 400000; ++i)
            y = filter.processSample (0.0f);
        EXPECT_EQ (y, 0.0f) << "mode " << mode;
    }
}
