/*
 * Computes bilinear one-pole coefficients in double precision. prewarp derives c, kk and the
 * shared pole a1 from the corner, and each response's updateCoefficients calls it and then sets b0
 * and b1. b2 and a2 stay zero.
 */
#include "engine/dsp/vldsp_filter_onepole_double.h"

#include <cmath>

void vldsp_filter_onepole_double::setBypass (bool on)
{
    if (! on)
    {
        updateCoefficients();
        return;
    }
    b0 = 1.0;
    b1 = 0.0;
    a1 = 0.0;
}

void vldsp_filter_onepole_double::prewarp() noexcept
{
    const double f = vldsp::safeCorner (frequency, sampleRate);
    c = 2.0 * vldsp::pi * f;
    // Example: a corner at a quarter of the rate gives tan (pi / 4) = 1, so kk = c and a1 = 0.
    kk = c / std::tan (vldsp::pi * f / double (sampleRate));
    a1 = (c - kk) / (kk + c);
}

vldsp_filter_onepole_double_low_pass::vldsp_filter_onepole_double_low_pass()
{
    vldsp_filter_onepole_double_low_pass::updateCoefficients();
}

void vldsp_filter_onepole_double_low_pass::updateCoefficients()
{
    prewarp();
    // The two equal taps sum to 2c / (kk + c), the same as 1 + a1, so DC passes at unity.
    b0 = b1 = c / (kk + c);
}

vldsp_filter_onepole_double_high_pass::vldsp_filter_onepole_double_high_pass()
{
    vldsp_filter_onepole_double_high_pass::updateCoefficients();
}

void vldsp_filter_onepole_double_high_pass::updateCoefficients()
{
    prewarp();
    b0 = kk / (kk + c);
    b1 = -b0;
}

vldsp_filter_onepole_double_all_pass::vldsp_filter_onepole_double_all_pass()
{
    vldsp_filter_onepole_double_all_pass::updateCoefficients();
}

void vldsp_filter_onepole_double_all_pass::updateCoefficients()
{
    prewarp();
    b0 = a1;
    b1 = 1.0;
}
