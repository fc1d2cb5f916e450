// The block interface, the RBJ low-pass, the one-pole shelves, the DC blocker and the noise source.
#include "tests/engine/dsp/DspTestSupport.h"

#include "engine/dsp/vldsp_filter_dc_blocker.h"
#include "engine/dsp/vldsp_filter_pellam.h"
#include "engine/dsp/vldsp_filter_rbj.h"
#include "engine/dsp/vldsp_noise_white_fast.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

using dsptest::Biquad;
using dsptest::pi;

namespace
{
/** Counts coefficient updates, to observe the setters' change test. */
struct CountingLowPass : vldsp_filter_rbj_low_pass
{
    // Counts, then defers to the base, so the filter behaves as usual and updates equals the
    // number of recomputations.
    void updateCoefficients() override
    {
        ++updates;
        vldsp_filter_rbj_low_pass::updateCoefficients();
    }
    int updates = 0;
};

// Doubles each sample and counts the calls, so a test sees how many samples processBuffer passed
// through processSample and where the results landed.
struct CountingBlock : vldsp_block
{
    float processSample (float x) override
    {
        ++calls;
        return 2.0f * x;
    }
    int calls = 0;
};
} // namespace

// Input and output are the same array, so processBuffer must work in place; a length of 0 must
// make no call at all.
TEST (DspBlock, ProcessBufferRunsEverySampleInPlaceAndNothingForAnEmptyBuffer)
{
    CountingBlock block;
    float buffer[3] = { 1.0f, -2.0f, 0.5f };
    block.processBuffer (buffer, buffer, 0);
    EXPECT_EQ (block.calls, 0);
    block.processBuffer (buffer, buffer, 3);
    EXPECT_EQ (block.calls, 3);
    EXPECT_FLOAT_EQ (buffer[0], 2.0f);
    EXPECT_FLOAT_EQ (buffer[1], -4.0f);
    EXPECT_FLOAT_EQ (buffer[2], 1.0f);
}

// Rates of 0, negative, 0.5, NaN or infinity keep the earlier 48 kHz, and the samples-per-ms value
// stays at 48.
TEST (DspBlock, UnusableSampleRatesAreIgnored)
{
    vldsp_block block;
    block.setSampleRate (48000.0f);
    for (float sr : { 0.0f, -44100.0f, 0.5f, NAN, INFINITY })
    {
        block.setSampleRate (sr);
        EXPECT_EQ (block.getSampleRate(), 48000.0f) << sr;
        EXPECT_FLOAT_EQ (block.getSamplesPerMs(), 48.0f) << sr;
    }
}

// Setting the values already held, 1000 Hz and Q 0.707, causes no update; a change of one float
// step in frequency or Q, or a new sample rate, causes exactly one.
TEST (DspFilter, SettersRecomputeOnlyOnARealChange)
{
    CountingLowPass filter;
    filter.setFrequency (1000.0f);
    filter.setQ (0.707f);
    EXPECT_EQ (filter.updates, 0);
    filter.setFrequency (std::nextafter (1000.0f, 2000.0f));
    EXPECT_EQ (filter.updates, 1);
    filter.setQ (std::nextafter (0.707f, 0.0f));
    EXPECT_EQ (filter.updates, 2);
    filter.setSampleRate (48000.0f);
    EXPECT_EQ (filter.updates, 3);
}

// Resonance 0 maps to Q 1 and resonance 1 to Q 11; only the two ends are checked.
TEST (DspRbj, ResonanceMapsOntoQFromOneToEleven)
{
    vldsp_filter_rbj_low_pass filter;
    filter.setResonance (0.0f);
    EXPECT_EQ (filter.getQ(), 1.0f);
    filter.setResonance (1.0f);
    EXPECT_EQ (filter.getQ(), 11.0f);
}

// From zero state the first output for an impulse is b0, so this checks the defaults, 1 kHz and Q
// 0.707 at 44.1 kHz, before comparing the full response.
TEST (DspRbj, FreshLowPassIsTheCookbook1kHzFilter)
{
    vldsp_filter_rbj_low_pass filter;
    const auto reference = dsptest::cookbook (dsptest::lowPass, 1000.0, 0.707, 44100.0);
    EXPECT_NEAR (filter.processSample (1.0f), reference.b0, 1e-5 * reference.b0);
    filter.reset();
    dsptest::expectMatchesReference (filter, reference, 44100.0, { 100.0, 1000.0, 5000.0 });
}

struct LowPassCase
{
    double frequency, q, sampleRate;
};

std::ostream& operator<< (std::ostream& out, const LowPassCase& c)
{
    return out << c.frequency << " Hz, Q " << c.q << " at " << c.sampleRate << " Hz";
}

class DspRbjLowPass : public testing::TestWithParam<LowPassCase>
{
};

// The probes are a quarter of the corner, the corner, and twice it but no more than 0.45 of the
// rate, e.g. for 16 kHz at 48 kHz the last probe is 21.6 kHz, below Nyquist.
TEST_P (DspRbjLowPass, MatchesTheCookbookResponse)
{
    const auto c = GetParam();
    vldsp_filter_rbj_low_pass filter;
    filter.setSampleRate (float (c.sampleRate));
    filter.setFrequency (float (c.frequency));
    filter.setQ (float (c.q));
    dsptest::expectMatchesReference (filter, dsptest::cookbook (dsptest::lowPass, c.frequency, c.q, c.sampleRate),
                                     c.sampleRate,
                                     { c.frequency / 4.0, c.frequency, std::min (c.frequency * 2.0, c.sampleRate * 0.45) });
}

INSTANTIATE_TEST_SUITE_P (Corners, DspRbjLowPass,
                          testing::Values (LowPassCase { 16000, 0.707, 48000 }, LowPassCase { 500, 11, 96000 },
                                           LowPassCase { 5000, 1, 44100 }, LowPassCase { 100, 0.5, 22050 }));

// A corner at or above half the rate behaves as 0.49 of the rate: 16 kHz at 22.05 kHz acts as
// 10804.5 Hz, and at 32 kHz as 15680 Hz.
TEST (DspRbj, CornerAtOrAboveHalfTheRateIsHeldJustBelowIt)
{
    // The voices' 16 kHz noise filter at rates of 32 kHz and below.
    for (float sr : { 32000.0f, 22050.0f, 8000.0f })
    {
        vldsp_filter_rbj_low_pass filter;
        filter.setSampleRate (sr);
        filter.setFrequency (16000.0f);
        dsptest::expectMatchesReference (filter, dsptest::cookbook (dsptest::lowPass, 0.49 * sr, 0.707, sr), sr,
                                         { 0.1 * sr });
    }
}

// An impulse decays for 200000 samples. processSampleRaw, which lacks the offset, must go
// subnormal at some point, showing the check can see the problem, while processSample never
// outputs a subnormal.
TEST (DspRbj, AlternatingOffsetKeepsTheDecayOutOfSubnormals)
{
    vldsp_filter_rbj_low_pass withOffset, raw;
    bool rawWentSubnormal = false;
    for (int i = 0; i < 200000; ++i)
    {
        const float x = i == 0 ? 1.0f : 0.0f;
        ASSERT_NE (std::fpclassify (withOffset.processSample (x)), FP_SUBNORMAL) << "sample " << i;
        rawWentSubnormal |= std::fpclassify (raw.processSampleRaw (x)) == FP_SUBNORMAL;
    }
    EXPECT_TRUE (rawWentSubnormal);
}

// Bypass returns each input unchanged. Once bypass is off, the first impulse output is the default
// b0, so the bypassed samples did not enter the filter state.
TEST (DspRbj, BypassPassesTheInputAndOffRestoresTheFilter)
{
    vldsp_filter_rbj_low_pass filter;
    filter.setBypass (true);
    EXPECT_FLOAT_EQ (filter.processSample (0.75f), 0.75f);
    EXPECT_FLOAT_EQ (filter.processSample (-0.25f), -0.25f);
    filter.setBypass (false);
    const double b0 = dsptest::cookbook (dsptest::lowPass, 1000.0, 0.707, 44100.0).b0;
    EXPECT_NEAR (filter.processSample (1.0f), b0, 1e-5 * b0);
}

// One-pole shelves, from their closed forms.
namespace
{
struct ShelfCase
{
    bool low;
    double gainDb, frequency, sampleRate;
};

std::ostream& operator<< (std::ostream& out, const ShelfCase& c)
{
    return out << (c.low ? "low shelf " : "high shelf ") << c.gainDb << " dB at " << c.frequency << " Hz, rate "
               << c.sampleRate;
}

} // namespace

class DspShelf : public testing::TestWithParam<ShelfCase>
{
};

// The shelf is driven through its base-class reference so the same steps run for either type; the
// response is probed at 20 Hz, at the corner and at 15 kHz.
TEST_P (DspShelf, MatchesItsClosedForm)
{
    const auto c = GetParam();
    vldsp_filter_pellam_low_shelf low;
    vldsp_filter_pellam_high_shelf high;
    vldsp_filter_pellam_shelf& shelf = c.low ? static_cast<vldsp_filter_pellam_shelf&> (low) : high;
    shelf.setSampleRate (float (c.sampleRate));
    shelf.setFrequency (float (c.frequency));
    shelf.setGain (float (c.gainDb));
    const auto reference = dsptest::pellamShelf (c.low, c.gainDb, c.frequency, c.sampleRate);
    dsptest::expectMatchesReference (shelf, reference, c.sampleRate, { 20.0, c.frequency, 15000.0 });

    // Far below the corner: the low shelf gives about -g (inverted; the one-pole mapping of the
    // moved corner bends the exact figure), the high shelf exactly 1.
    const double g = std::pow (10.0, c.gainDb / 20.0);
    const double dc = std::real (reference.response (0.0, c.sampleRate));
    if (c.low)
        EXPECT_NEAR (dc, -g, 0.15 * g);
    else
        EXPECT_NEAR (dc, 1.0, 1e-12);
}

INSTANTIATE_TEST_SUITE_P (Gains, DspShelf,
                          testing::Values (ShelfCase { true, 0, 1000, 44100 }, ShelfCase { true, 12, 1000, 48000 },
                                           ShelfCase { true, -12, 1000, 48000 }, ShelfCase { true, 6, 300, 96000 },
                                           ShelfCase { false, 0, 1000, 44100 }, ShelfCase { false, 12, 1000, 48000 },
                                           ShelfCase { false, -12, 1000, 48000 }, ShelfCase { false, -6, 3000, 96000 }));

// At gain 0 both shelves keep unit magnitude, but the low shelf gives -1 at every probed frequency
// while the high shelf gives +1; reset clears state left over from the previous probe.
TEST (DspShelf, FlatShelvesKeepTheMagnitudeAndOnlyTheLowShelfInverts)
{
    vldsp_filter_pellam_low_shelf low;
    vldsp_filter_pellam_high_shelf high;
    for (double f : { 50.0, 1000.0, 10000.0 })
    {
        low.reset();
        high.reset();
        EXPECT_NEAR (std::real (dsptest::measureResponse (low, f, 44100.0)), -1.0, 1e-4) << f;
        EXPECT_NEAR (std::real (dsptest::measureResponse (high, f, 44100.0)), 1.0, 1e-4) << f;
    }
}

// For a constant input of 1 the output is exactly 0.995^n from the first sample, so the blocker
// passes the step once and then decays with a pole of 0.995 at 96 kHz.
TEST (DspDcBlocker, ConstantInputDecaysWithTheFixedPole)
{
    vldsp_filter_dc_blocker blocker;
    blocker.setSampleRate (96000.0f);
    double expected = 1.0;
    for (int i = 0; i < 1000; ++i, expected *= 0.995)
        ASSERT_NEAR (blocker.processSample (1.0f), expected, 1e-5) << "sample " << i;
}

// A fresh generator's first four values are fixed, so it starts from a deterministic seed.
TEST (DspNoise, FirstValuesOfAFreshGenerator)
{
    vldsp_noise_white_fast noise;
    for (float expected : { -0.34046510f, 0.27981901f, 0.45209077f, -0.76626700f })
        EXPECT_NEAR (noise.nextSample(), expected, 1e-7);
}

// 100000 samples lie from -1 up to but not including 1 and average within 0.02 of zero;
// processSample returns its input rather than noise.
TEST (DspNoise, StaysInRangeWithAZeroMeanAndPassesProcessSampleThrough)
{
    vldsp_noise_white_fast noise;
    double sum = 0;
    for (int i = 0; i < 100000; ++i)
    {
        const float v = noise.nextSample();
        ASSERT_GE (v, -1.0f);
        ASSERT_LT (v, 1.0f);
        sum += v;
    }
    EXPECT_NEAR (sum / 100000.0, 0.0, 0.02);
    EXPECT_EQ (noise.processSample (0.3f), 0.3f);
}
