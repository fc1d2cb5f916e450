/*
 * Adds further RBJ responses on the shared base. Each updateCoefficients first runs the base step
 * for the angle and alpha (the constant-peak band-pass runs only the angle step) and then writes
 * its five coefficients. The setters for type, gain, slope and width recompute only when their
 * value changes.
 */
#include "engine/dsp/vldsp_filter_rbj_variants.h"

#include <cmath>

vldsp_filter_rbj_multimode::vldsp_filter_rbj_multimode()
{
    vldsp_filter_rbj_multimode::updateCoefficients();
}

void vldsp_filter_rbj_multimode::setType (int newType)
{
    // Example: from low-pass, setType (1) clears the state and recomputes as a high-pass, while a
    // repeated setType (1) or a setType (3) changes nothing.
    if (newType == type || newType < lowPass || newType > bandPass)
        return;
    type = newType;
    reset();
    updateCoefficients();
}

void vldsp_filter_rbj_multimode::updateCoefficients()
{
    vldsp_filter_rbj::updateCoefficients();
    if (type == highPass)
        assignHighPass();
    else if (type == bandPass)
        assignBandPass();
    else
        assignLowPass();
}

vldsp_filter_rbj_high_pass::vldsp_filter_rbj_high_pass() { vldsp_filter_rbj_high_pass::updateCoefficients(); }

void vldsp_filter_rbj_high_pass::updateCoefficients()
{
    vldsp_filter_rbj::updateCoefficients();
    assignHighPass();
}

vldsp_filter_rbj_band_pass::vldsp_filter_rbj_band_pass() { vldsp_filter_rbj_band_pass::updateCoefficients(); }

void vldsp_filter_rbj_band_pass::updateCoefficients()
{
    vldsp_filter_rbj::updateCoefficients();
    assignBandPass();
}

vldsp_filter_rbj_notch::vldsp_filter_rbj_notch() { vldsp_filter_rbj_notch::updateCoefficients(); }

void vldsp_filter_rbj_notch::updateCoefficients()
{
    vldsp_filter_rbj::updateCoefficients();
    const float a0 = 1.0f + alpha;
    // Both zeros sit on the unit circle at w0. The numerator and 1 + a1 + a2 both sum to 2 (1 -
    // cos w0) / a0, so DC passes at unity.
    b0 = b2 = 1.0f / a0;
    b1 = a1 = -2.0f * cosW0 / a0;
    a2 = (1.0f - alpha) / a0;
}

void vldsp_filter_rbj_shelf::setGain (float dB)
{
    if (storeIfChanged (gainDb, dB))
        updateCoefficients();
}

void vldsp_filter_rbj_shelf::setSlope (float s)
{
    if (storeIfChanged (slope, s))
        updateCoefficients();
}

void vldsp_filter_rbj_shelf::shelfTerms (float& A, float& t)
{
    vldsp_filter_rbj::updateCoefficients();
    // Example: +12 dB gives A = 10^0.3, about 1.995; with S = 1 the root's argument reduces to 2A,
    // so beta is about 2.0.
    A = std::pow (10.0f, vldsp::clampOrLow (gainDb, -maxGainDb, maxGainDb) / 40.0f);
    // With A of about 1.995 and S = 10, the argument comes to about -0.49, so beta becomes
    // minBeta.
    const float S = vldsp::clampOrLow (slope, minSlope, 1.0e6f);
    // A slope too steep for the gain makes the root negative; at zero the poles would sit on
    // the unit circle, so the root is kept at least minBeta.
    const float beta = std::sqrt (std::max (minBeta * minBeta, (A * A + 1.0f) / S - (A - 1.0f) * (A - 1.0f)));
    t = beta * sinW0;
}

vldsp_filter_rbj_low_shelf::vldsp_filter_rbj_low_shelf() { vldsp_filter_rbj_low_shelf::updateCoefficients(); }

void vldsp_filter_rbj_low_shelf::updateCoefficients()
{
    float A, t;
    shelfTerms (A, t);
    const float c = cosW0;
    // At DC the response works out to A squared, which is the set gain: +12 dB gives about 3.98.
    const float a0 = (A + 1.0f) + (A - 1.0f) * c + t;
    b0 = A * ((A + 1.0f) - (A - 1.0f) * c + t) / a0;
    b1 = 2.0f * A * ((A - 1.0f) - (A + 1.0f) * c) / a0;
    b2 = A * ((A + 1.0f) - (A - 1.0f) * c - t) / a0;
    a1 = -2.0f * ((A - 1.0f) + (A + 1.0f) * c) / a0;
    a2 = ((A + 1.0f) + (A - 1.0f) * c - t) / a0;
}

vldsp_filter_rbj_high_shelf::vldsp_filter_rbj_high_shelf() { vldsp_filter_rbj_high_shelf::updateCoefficients(); }

void vldsp_filter_rbj_high_shelf::updateCoefficients()
{
    float A, t;
    shelfTerms (A, t);
    const float c = cosW0;
    // The cos w0 terms flip sign against the low shelf. This moves the gain of A squared to half
    // the rate and leaves unity at DC.
    const float a0 = (A + 1.0f) - (A - 1.0f) * c + t;
    b0 = A * ((A + 1.0f) + (A - 1.0f) * c + t) / a0;
    b1 = -2.0f * A * ((A - 1.0f) + (A + 1.0f) * c) / a0;
    b2 = A * ((A + 1.0f) + (A - 1.0f) * c - t) / a0;
    a1 = 2.0f * ((A - 1.0f) - (A + 1.0f) * c) / a0;
    a2 = ((A + 1.0f) - (A - 1.0f) * c - t) / a0;
}

vldsp_filter_rbj_band_pass_constant_peak::vldsp_filter_rbj_band_pass_constant_peak()
{
    q = 0.0f;
    vldsp_filter_rbj_band_pass_constant_peak::updateCoefficients();
}

void vldsp_filter_rbj_band_pass_constant_peak::setQ (float newQ)
{
    if (storeIfChanged (q, newQ))
        assignWidth();
}

void vldsp_filter_rbj_band_pass_constant_peak::updateCoefficients()
{
    updateAngle();
    assignWidth();
}

void vldsp_filter_rbj_band_pass_constant_peak::assignWidth() noexcept
{
    // q below 0 would reach a division by zero at -0.01 and unstable poles beyond it.
    const float width = vldsp::clampOrLow (q, 0.0f, vldsp::maxQ);
    // Example: q = 0 gives k = sin w0, while q = 0.99 gives k = sin w0 / 100, a far narrower band.
    const float k = sinW0 / ((width + 0.01f) / 0.01f);
    const float a0 = 1.0f + k;
    b0 = k / a0;
    b1 = 0.0f;
    b2 = -k / a0;
    a1 = -2.0f * cosW0 / a0;
    a2 = (1.0f - k) / a0;
}
