/*
 * Computes the first-order filters' coefficients from the corner and the rate. Each constructor
 * calls its own class's updateCoefficients, so the coefficients match the default corner before
 * first use.
 */
#include "engine/dsp/vldsp_filter_first_order.h"

#include <cmath>

vldsp_filter_onepole_tpt::vldsp_filter_onepole_tpt() { vldsp_filter_onepole_tpt::updateCoefficients(); }

void vldsp_filter_onepole_tpt::setFrequency (float f)
{
    frequency = f;
    updateCoefficients();
}

void vldsp_filter_onepole_tpt::updateCoefficients()
{
    // G drives the trapezoidal integrator and a is the matching all-pass coefficient: g = 1 gives
    // G = 0.5 and a = 0.
    g = std::tan (float (vldsp::pi) * vldsp::safeCorner (frequency, sampleRate) * inverseSampleRate);
    G = g / (1.0f + g);
    a = (g - 1.0f) / (g + 1.0f);
}

void vldsp_filter_onepole_tpt::setType (int type)
{
    if (type >= lowPass && type <= allPass)
        selected = type;
}

vldsp_filter_allpass_first_order::vldsp_filter_allpass_first_order()
{
    vldsp_filter_allpass_first_order::updateCoefficients();
}

void vldsp_filter_allpass_first_order::setSampleRate (float sr)
{
    vldsp_block::setSampleRate (sr);
    // k must be set before updateCoefficients reads it, and it uses the stored sampleRate because
    // the base class ignores an unusable sr.
    k = float (vldsp::pi / double (sampleRate));
    reset();
    updateCoefficients();
}

void vldsp_filter_allpass_first_order::updateCoefficients()
{
    const float t = std::tan (k * vldsp::safeCorner (frequency, sampleRate));
    a = (t - 1.0f) / (t + 1.0f);
}

vldsp_filter_onepole_zero::vldsp_filter_onepole_zero() { vldsp_filter_onepole_zero::updateCoefficients(); }

void vldsp_filter_onepole_zero::updateCoefficients()
{
    c = vldsp::onePolePole (frequency, inverseSampleRate);
    b0 = (1.0f - c) / 1.12f;
    b1 = 0.12f * b0;
}
