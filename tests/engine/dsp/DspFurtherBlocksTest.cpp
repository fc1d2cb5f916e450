// The rest of the block family: RBJ variants and cascades, first- and second-order sections,
// the double-precision one-poles and ladder, the tuned ladder and the gain table, each against
// its closed form.
#include "tests/engine/dsp/DspTestSupport.h"

#include "engine/dsp/vldsp_filter_allpass.h"
#include "engine/dsp/vldsp_filter_first_order.h"
#include "engine/dsp/vldsp_filter_ladder_double.h"
#include "engine/dsp/vldsp_filter_ladder_tuned.h"
#include "engine/dsp/vldsp_filter_onepole_double.h"
#include "engine/dsp/vldsp_filter_rbj_cascade.h"
#include "engine/dsp/vldsp_filter_rbj_variants.h"
#include "engine/dsp/vldsp_gain_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using cplx = std::complex<double>;
using dsptest::Biquad;
using dsptest::pi;

namespace
{
// Every test in this file tunes filters and measures responses at this rate, and the closed-form
// references are built from it too, so changing it moves both sides together.
constexpr double sr = 48000.0;

/** Sets the rate, corner and Q of a filter. */
template <class Filter>
Filter& tuned (Filter& filter, double corner, double q)
{
    // The double arguments are narrowed to float here, while the references use the unrounded
    // doubles. The relative tolerances absorb that difference. The filter is returned so a call
    // can be nested inside expectResponse.
    filter.setSampleRate (float (sr));
    filter.setFrequency (float (corner));
    filter.setQ (float (q));
    return filter;
}

/** The analogue frequency s / wc that the prewarped bilinear transform maps f onto. */
cplx prewarped (double f, double corner) { return { 0.0, std::tan (pi * f / sr) / std::tan (pi * corner / sr) }; }

// Measures the block's complex response at each frequency and compares it to the wanted value by
// the distance between the two complex numbers, not just their magnitudes, so phase errors also
// fail.
void expectResponse (vldsp_block& block, const std::function<cplx (double)>& want, std::initializer_list<double> freqs,
                     const char* name, double amplitude = 0.25)
{
    for (double f : freqs)
    {
        // Cleared before every frequency so that ringing from the previous measurement does not
        // leak into this one.
        block.reset();
        const cplx expected = want (f);
        const cplx got = dsptest::measureResponse (block, f, sr, amplitude);
        // Allows 0.3 % of the expected magnitude plus 1e-5. For an expected magnitude of 0.5 that
        // is 1.51e-3. The absolute floor keeps deep-stopband values near zero from demanding an
        // exact match.
        EXPECT_NEAR (std::abs (got - expected), 0.0, 3e-3 * std::abs (expected) + 1e-5)
            << name << " at " << f << " Hz: got " << got << ", want " << expected;
    }
}
} // namespace

TEST (DspRbjVariants, ResponsesMatchTheCookbook)
{
    struct Case
    {
        const char* name;
        // The factory returns the common base type so that plain, multimode and shelf cases fit
        // one table.
        std::function<std::unique_ptr<vldsp_filter_rbj>()> make;
        dsptest::Cookbook kind;
        double corner, q, gainDb, slope;
    };
    // Builds a factory for one multimode type. The type is captured by value because the returned
    // lambda outlives this call.
    const auto multimode = [] (int type) {
        return [type] {
            auto f = std::make_unique<vldsp_filter_rbj_multimode>();
            f->setType (type);
            return std::unique_ptr<vldsp_filter_rbj> (std::move (f));
        };
    };
    // Wraps a shelf factory so gain (dB) and slope are set before tuning. These values must match
    // the gainDb and slope fields of the same case, or the filter and its reference diverge.
    const auto shelf = [] (auto make, double gainDb, double slope) {
        return [make, gainDb, slope] {
            auto f = make();
            f->setGain (float (gainDb));
            f->setSlope (float (slope));
            return std::unique_ptr<vldsp_filter_rbj> (std::move (f));
        };
    };
    const auto lowShelf = [] { return std::make_unique<vldsp_filter_rbj_low_shelf>(); };
    const auto highShelf = [] { return std::make_unique<vldsp_filter_rbj_high_shelf>(); };
    const Case cases[] = {
        { "high-pass", [] { return std::make_unique<vldsp_filter_rbj_high_pass>(); }, dsptest::highPass, 2000, 0.707, 0, 0 },
        { "band-pass", [] { return std::make_unique<vldsp_filter_rbj_band_pass>(); }, dsptest::bandPass, 1000, 4, 0, 0 },
        { "notch", [] { return std::make_unique<vldsp_filter_rbj_notch>(); }, dsptest::notch, 3000, 2, 0, 0 },
        { "multimode low-pass", multimode (0), dsptest::lowPass, 1500, 3, 0, 0 },
        { "multimode high-pass", multimode (1), dsptest::highPass, 1500, 3, 0, 0 },
        { "multimode band-pass", multimode (2), dsptest::bandPass, 1500, 3, 0, 0 },
        { "low shelf +9 dB", shelf (lowShelf, 9, 1), dsptest::lowShelf, 500, 1, 9, 1 },
        { "low shelf -6 dB, S 0.5", shelf (lowShelf, -6, 0.5), dsptest::lowShelf, 800, 1, -6, 0.5 },
        { "high shelf +6 dB", shelf (highShelf, 6, 1), dsptest::highShelf, 4000, 1, 6, 1 },
        { "high shelf -12 dB, S 0.7", shelf (highShelf, -12, 0.7), dsptest::highShelf, 2000, 1, -12, 0.7 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto filter = c.make();
        tuned (*filter, c.corner, c.q);
        // Checks a fifth of the corner, the corner, and four times the corner capped at 20 kHz.
        // For the 3000 Hz notch that is 600, 3000 and 12000 Hz. The cap only bites for corners
        // above 5000 Hz.
        dsptest::expectMatchesReference (*filter, dsptest::cookbook (c.kind, c.corner, c.q, sr, c.gainDb, c.slope), sr,
                                         { c.corner / 5.0, c.corner, std::min (4.0 * c.corner, 20000.0) });
    }
}

TEST (DspRbjVariants, MultimodeTypeChangeClearsTheStateAndIgnoresUnknownTypes)
{
    vldsp_filter_rbj_multimode filter;
    for (int i = 0; i < 100; ++i)
        filter.processSample (1.0f);
    filter.setType (vldsp_filter_rbj_multimode::bandPass);
    // Cleared state: the first output is b0 times the input.
    EXPECT_NEAR (filter.processSample (1.0f), dsptest::cookbook (dsptest::bandPass, 1000, 0.707, 44100).b0, 1e-6);
    // Type 7 is out of range. The getter must still report the band-pass set before it.
    filter.setType (7);
    EXPECT_EQ (filter.getType(), vldsp_filter_rbj_multimode::bandPass);
}

TEST (DspRbjVariants, ShelfWithASlopeTooSteepForItsGainStaysStable)
{
    // S far beyond (A^2 + 1) / (A - 1)^2 would take the root of a negative number.
    vldsp_filter_rbj_low_shelf shelf;
    shelf.setGain (24.0f);
    shelf.setSlope (50.0f);
    float peak = 0.0f;
    shelf.processSample (1.0f);
    for (int i = 0; i < 100000; ++i)
        peak = std::max (peak, std::abs (shelf.processSample (0.0f)));
    EXPECT_TRUE (std::isfinite (peak));
    EXPECT_LT (std::abs (shelf.processSample (0.0f)), 1e-3f);
}

TEST (DspRbjVariants, ConstantPeakBandPassFollowsItsWidthAndPeaksAtUnity)
{
    for (double width : { 0.0, 1.0, 10.0 })
    {
        vldsp_filter_rbj_band_pass_constant_peak filter;
        tuned (filter, 2000.0, width);
        EXPECT_EQ (filter.getQ(), float (width));
        const double w0 = 2 * pi * 2000.0 / sr;
        // The width widens the band through (width + 0.01) / 0.01. At 2000 Hz, w0 = π/12 and sin
        // w0 ≈ 0.259, so width 0 gives k ≈ 0.259 and width 1 gives k ≈ 0.00256.
        const double k = std::sin (w0) / ((width + 0.01) / 0.01), a0 = 1 + k;
        const Biquad reference { k / a0, 0, -k / a0, -2 * std::cos (w0) / a0, (1 - k) / a0 };
        dsptest::expectMatchesReference (filter, reference, sr, { 500.0, 2000.0, 8000.0 });
        // Only the reference is checked for unity peak. The filter inherits that property through
        // the match against the reference above.
        EXPECT_NEAR (std::abs (reference.response (2000.0, sr)), 1.0, 1e-9);
    }
}

TEST (DspRbjCascade, ResponseIsTheMembersResponseToTheirCount)
{
    vldsp_filter_rbj_low_pass_x2 two;
    vldsp_filter_rbj_low_pass_x3 three;
    const auto member = dsptest::cookbook (dsptest::lowPass, 3000, 2, sr);
    expectResponse (tuned (two, 3000, 2), [&] (double f) { return std::pow (member.response (f, sr), 2); },
                    { 1000.0, 3000.0, 6000.0 }, "two low-passes");
    expectResponse (tuned (three, 3000, 2), [&] (double f) { return std::pow (member.response (f, sr), 3); },
                    { 1000.0, 3000.0, 6000.0 }, "three low-passes");
    // The code requires that a resonance of 0 reads back as a Q of 1.
    three.setResonance (0.0f);
    EXPECT_EQ (three.getQ(), 1.0f);
}

TEST (DspFirstOrder, TptOnePoleOutputsArePrewarpedPrototypes)
{
    constexpr double corner = 2500.0;
    const struct
    {
        int type;
        std::function<cplx (cplx)> prototype;
        const char* name;
    } cases[] = {
        { 0, [] (cplx s) { return 1.0 / (1.0 + s); }, "low-pass" },
        { 1, [] (cplx s) { return s / (1.0 + s); }, "high-pass" },
        { 2, [] (cplx s) { return (1.0 - s) / (1.0 + s); }, "all-pass" },
    };
    for (const auto& c : cases)
    {
        vldsp_filter_onepole_tpt filter;
        filter.setType (c.type);
        filter.setType (9); // ignored
        tuned (filter, corner, 0.707);
        // At f equal to the corner, the prewarped s is exactly j, so the low-pass gives 1/(1+j):
        // magnitude 0.707 at -45 degrees.
        expectResponse (filter, [&] (double f) { return c.prototype (prewarped (f, corner)); }, { 300.0, corner, 12000.0 },
                        c.name);
    }
    vldsp_filter_onepole_tpt filter;
    tuned (filter, corner, 0.707);
    const double g = std::tan (pi * corner / sr);
    // With g = tan(π·2500/48000) ≈ 0.165, the coefficient is about -0.717.
    EXPECT_NEAR (filter.getAllPassCoefficient(), (g - 1) / (g + 1), 1e-6);
}

TEST (DspFirstOrder, AllPassHasUnityGainAndAQuarterTurnAtTheCorner)
{
    vldsp_filter_allpass_first_order filter;
    tuned (filter, 1000.0, 0.707);
    const double t = std::tan (pi * 1000.0 / sr), a = (t - 1) / (t + 1);
    // The fields run b0, b1, b2, a1, a2 (compare the band-pass above), giving H = (a + z^-1)/(1 +
    // a z^-1). At the corner this reaches -j.
    const Biquad reference { a, 1, 0, a, 0 };
    dsptest::expectMatchesReference (filter, reference, sr, { 100.0, 1000.0, 10000.0 });
    EXPECT_NEAR (std::abs (reference.response (1000.0, sr) - cplx (0, -1)), 0.0, 1e-9);
}

TEST (DspFirstOrder, OnePoleWithZeroHasUnityGainAtDc)
{
    vldsp_filter_onepole_zero filter;
    tuned (filter, 800.0, 0.707);
    const double c = std::exp (-pi * 800.0 / sr), b0 = (1 - c) / 1.12;
    // The DC gain is b0 (1 + 0.12)/(1 - c). The 1.12 in b0 cancels it to exactly 1, which the
    // check below confirms.
    const Biquad reference { b0, 0.12 * b0, 0, -c, 0 };
    dsptest::expectMatchesReference (filter, reference, sr, { 20.0, 800.0, 9000.0 });
    EXPECT_NEAR (std::real (reference.response (0, sr)), 1.0, 1e-9);
}

TEST (DspSecondOrder, ResonatorAllPassMatchesItsClosedForm)
{
    for (double q : { 0.5, 5.0 })
    {
        vldsp_filter_allpass_resonator filter;
        tuned (filter, 2000.0, q);
        const double r = std::exp (-pi * 2000.0 / (q * sr)), c1 = 2 * r * std::cos (2 * pi * 2000.0 / sr), c2 = r * r;
        // The numerator is the denominator reversed, so the magnitude is 1 at every frequency. For
        // q 0.5 the pole radius is exp(-π/12) ≈ 0.770.
        const Biquad reference { c2, -c1, 1, -c1, c2 };
        dsptest::expectMatchesReference (filter, reference, sr, { 500.0, 2000.0, 8000.0 });
        EXPECT_NEAR (std::abs (reference.response (1234.0, sr)), 1.0, 1e-9);
    }
}

TEST (DspSecondOrder, CanonicalSectionRunsItsFiveCoefficients)
{
    vldsp_filter_section_canonical section;
    // Defaults: a two-sample delay.
    const auto delay = dsptest::impulseResponse (section, 4);
    EXPECT_EQ (delay, (std::vector<float> { 0, 0, 1, 0 }));
    // w = k5 x + k1 w1 + k2 w2, y = k3 w + k4 w1 + w2: H = k5 (k3 + k4 z^-1 + z^-2) / (1 - k1 z^-1 - k2 z^-2).
    section.reset();
    // Maps to k1 0.5, k2 -0.25, k3 0.3, k4 0.2, k5 2. That gives b = (2·0.3, 2·0.2, 2) and a =
    // (-k1, -k2), matching the Biquad below.
    section.setCoefficients (0.5f, -0.25f, 0.3f, 0.2f, 2.0f);
    dsptest::expectMatchesReference (section, Biquad { 0.6, 0.4, 2.0, -0.5, 0.25 }, sr, { 1000.0, 9000.0 });
}

TEST (DspOnePoleDouble, ResponsesAreTheBilinearPrototypes)
{
    constexpr double corner = 1200.0;
    vldsp_filter_onepole_double_low_pass low;
    vldsp_filter_onepole_double_high_pass high;
    vldsp_filter_onepole_double_all_pass all;
    const std::initializer_list<double> freqs { 100.0, corner, 15000.0 };
    const auto s = [] (double f) { return prewarped (f, corner); };
    expectResponse (tuned (low, corner, 0.707), [&] (double f) { return 1.0 / (1.0 + s (f)); }, freqs, "low-pass");
    expectResponse (tuned (high, corner, 0.707), [&] (double f) { return s (f) / (1.0 + s (f)); }, freqs, "high-pass");
    expectResponse (tuned (all, corner, 0.707), [&] (double f) { return (1.0 - s (f)) / (1.0 + s (f)); }, freqs, "all-pass");

    // Bypass passes the input unchanged. The response check after it shows that clearing bypass
    // restores the low-pass.
    low.setBypass (true);
    EXPECT_FLOAT_EQ (low.processSample (0.7f), 0.7f);
    low.setBypass (false);
    expectResponse (low, [] (double f) { return 1.0 / (1.0 + prewarped (f, corner)); }, { corner }, "low-pass after bypass");
}

TEST (DspLadderDouble, SmallSignalResponseIsFourStagesWithTheInputGain)
{
    constexpr double corner = 1000.0;
    vldsp_filter_ladder_double ladder;
    tuned (ladder, corner, 0.707);
    ladder.setResonance (0.0f);
    // Here fk ≈ 0.0483. Each stage has DC gain fk·1.3/fk = 1.3, and 1.3^4 · 2 · 0.35013 ≈ 2.0000,
    // which the last check confirms.
    const double fk = 1.16 * 2.0 * corner / sr;
    const auto want = [&] (double f) {
        const auto z1 = std::polar (1.0, -2 * pi * f / sr);
        return 2.0 * 0.35013 * std::pow (fk, 4) * std::pow ((1.0 + 0.3 * z1) / (1.0 - (1.0 - fk) * z1), 4);
    };
    // The small amplitude of 0.05 keeps the ladder near its linear region so the four-stage
    // formula applies.
    expectResponse (ladder, want, { 50.0, corner, 3000.0 }, "ladder", 0.05);
    EXPECT_NEAR (std::abs (want (0.0)), 2.0, 1e-4);
}

TEST (DspLadderDouble, FullResonanceIsHeldByTheInputLimit)
{
    vldsp_filter_ladder_double ladder;
    tuned (ladder, 2000.0, 0.707);
    ladder.setResonance (10.0f);
    float peak = 0.0f;
    // A 10-sample burst followed by one second of silence. The output must ring audibly (above
    // 0.1) yet stay below 4 with the resonance at 10.
    for (int i = 0; i < 48000; ++i)
        peak = std::max (peak, std::abs (ladder.processSample (i < 10 ? 1.0f : 0.0f)));
    EXPECT_GT (peak, 0.1f);
    EXPECT_LT (peak, 4.0f);
}

TEST (DspLadderTuned, CornerFitAndResonanceGain)
{
    vldsp_filter_ladder_tuned ladder;
    for (double corner : { 1000.0, 5000.0, 12000.0 })
    {
        tuned (ladder, corner, 0.0);
        const double fr = 2 * corner / sr;
        // Here fr = 2·corner/sr. At 1000 Hz, fr ≈ 0.0417 and the fit gives about -0.871.
        EXPECT_NEAR (ladder.getTuning(), -0.69346 * fr * fr * fr - 0.59515 * fr * fr + 3.2937 * fr - 1.0072, 1e-5) << corner;
    }
    ladder.setResonance (0.4f);
    EXPECT_FLOAT_EQ (ladder.getQ(), 1.0f);
    EXPECT_FLOAT_EQ (ladder.getFeedback(), 1.0f);
    // The feedback must not depend on the corner.
    ladder.setFrequency (3000.0f);
    EXPECT_FLOAT_EQ (ladder.getFeedback(), 1.0f);

    // Unity at DC without resonance.
    ladder.setResonance (0.0f);
    float y = 0.0f;
    // After 20000 samples of a constant 0.5, the output must have settled at the input.
    for (int i = 0; i < 20000; ++i)
        y = ladder.processSample (0.5f);
    EXPECT_NEAR (y, 0.5f, 1e-4);
}

TEST (DspGainTable, PositionReadsTheTableWithinItsEnds)
{
    struct Case
    {
        float position, gain;
    };
    vldsp_gain_table stage;
    // Before any position is set, the gain is the first table value.
    EXPECT_FLOAT_EQ (stage.processSample (2.0f), 2.0f * 0.448883f);
    // Linear interpolation over 100 entries, 99 steps apart. A position of 0.5 lands on index
    // 49.5.
    const float step = (0.25375f - 0.448883f) / 99.0f;
    // Positions beyond 1 read the last entry, while negative ones and NaN read the first.
    for (const auto& c : { Case { 0, 0.448883f }, Case { 1, 0.25375f }, Case { 0.5f, 0.448883f + 49.5f * step },
                           Case { 2, 0.25375f }, Case { -1, 0.448883f }, Case { NAN, 0.448883f } })
    {
        stage.setPosition (c.position);
        EXPECT_NEAR (stage.getGain(), c.gain, 1e-6) << c.position;
        // The output is the input times the gain, so -1 returns the negated gain.
        EXPECT_NEAR (stage.processSample (-1.0f), -c.gain, 1e-6) << c.position;
    }
}
