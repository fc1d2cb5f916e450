/*
 * Forms RBJ biquad coefficients. updateAngle derives the angle terms and updateCoefficients adds
 * alpha. The assign helpers then divide every numerator and pole term by a0 = 1 + alpha, so
 * processSample needs no division.
 */
#include "engine/dsp/vldsp_filter_rbj.h"

#include <cmath>

void vldsp_filter_rbj::updateAngle() noexcept
{
    const float corner = vldsp::safeCorner (frequency, sampleRate);
    w0 = float (2.0 * vldsp::pi * double (corner) / double (sampleRate));
    cosW0 = std::cos (w0);
    sinW0 = std::sin (w0);
}

void vldsp_filter_rbj::updateCoefficients()
{
    updateAngle();
    alpha = sinW0 * std::sinh (1.0f / (2.0f * vldsp::safeQ (q)));
}

void vldsp_filter_rbj::assign (float n0, float n1, float n2) noexcept
{
    const float a0 = 1.0f + alpha;
    b0 = n0 / a0;
    b1 = n1 / a0;
    b2 = n2 / a0;
    a1 = -2.0f * cosW0 / a0;
    a2 = (1.0f - alpha) / a0;
}

void vldsp_filter_rbj::assignLowPass() noexcept
{
    // The numerator sums to 2 (1 - cos w0) / a0, as does 1 + a1 + a2, so the gain at DC is exactly
    // 1.
    assign ((1.0f - cosW0) / 2.0f, 1.0f - cosW0, (1.0f - cosW0) / 2.0f);
}

void vldsp_filter_rbj::assignHighPass() noexcept
{
    assign ((1.0f + cosW0) / 2.0f, -(1.0f + cosW0), (1.0f + cosW0) / 2.0f);
}

void vldsp_filter_rbj::assignBandPass() noexcept { assign (alpha, 0.0f, -alpha); }

void vldsp_filter_rbj::setBypass (bool on)
{
    if (on)
    {
        b0 = 1.0f;
        a1 = a2 = b1 = b2 = 0.0f;
        return;
    }
    // Clearing first keeps the pass-through samples stored during bypass out of the new recursion.
    reset();
    updateCoefficients();
}

vldsp_filter_rbj_low_pass::vldsp_filter_rbj_low_pass()
{
    vldsp_filter_rbj_low_pass::updateCoefficients();
}

void vldsp_filter_rbj_low_pass::updateCoefficients()
{
    vldsp_filter_rbj::updateCoefficients();
    assignLowPass();
}
