/*
 * Derives the pole radius and angle from the corner, the clamped q and the rate, then loads them
 * into the canonical section as an all-pass.
 */
#include "engine/dsp/vldsp_filter_allpass.h"

#include <cmath>

vldsp_filter_allpass_resonator::vldsp_filter_allpass_resonator()
{
    vldsp_filter_allpass_resonator::updateCoefficients();
}

void vldsp_filter_allpass_resonator::updateCoefficients()
{
    const float f = vldsp::safeCorner (frequency, sampleRate);
    const float r = std::exp (-float (vldsp::pi) * f / (vldsp::safeQ (q) * sampleRate));
    const float c1 = 2.0f * r * std::cos (float (2.0 * vldsp::pi) * f / sampleRate);
    const float c2 = r * r;
    setCoefficients (c1, -c2, c2, -c1, 1.0f);
}
