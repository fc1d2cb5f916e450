/*
 * Turns a corner and a dB gain into first-order shelf coefficients. The shared step places the
 * zero and the pole around the corner and sets cx1, and the low shelf adds the pole. The high
 * shelf recomputes both with its own placement and a DC normalisation.
 */
#include "engine/dsp/vldsp_filter_pellam.h"

#include <cmath>

namespace
{
float dbToGain (float dB) { return std::pow (10.0f, dB * 0.05f); }
} // namespace

void vldsp_filter_pellam_shelf::updateCoefficients()
{
    const float g = dbToGain (gainDb);
    // Example: -6 dB gives g of about 0.501, so with a 1000 Hz corner the zero stays at 1000 Hz
    // and the pole moves to about 1995 Hz.
    if (gainDb < 0.0f)
    {
        zeroFrequency = frequency;
        poleFrequency = frequency / g;
    }
    else
    {
        zeroFrequency = frequency * g;
        poleFrequency = frequency;
    }
    cx1 = vldsp::onePolePole (zeroFrequency, inverseSampleRate);
}

vldsp_filter_pellam_low_shelf::vldsp_filter_pellam_low_shelf()
{
    vldsp_filter_pellam_low_shelf::updateCoefficients();
}

void vldsp_filter_pellam_low_shelf::updateCoefficients()
{
    vldsp_filter_pellam_shelf::updateCoefficients();
    cp = vldsp::onePolePole (poleFrequency, inverseSampleRate);
}

vldsp_filter_pellam_high_shelf::vldsp_filter_pellam_high_shelf()
{
    vldsp_filter_pellam_high_shelf::updateCoefficients();
}

void vldsp_filter_pellam_high_shelf::updateCoefficients()
{
    const float g = dbToGain (gainDb);
    if (gainDb > 0.0f)
    {
        poleFrequency = frequency * g;
        zeroFrequency = frequency;
    }
    else
    {
        poleFrequency = frequency;
        zeroFrequency = frequency / g;
    }
    const float p = vldsp::onePolePole (poleFrequency, inverseSampleRate);
    const float z = vldsp::onePolePole (zeroFrequency, inverseSampleRate);
    cp = p;
    normalisation = (1.0f - p) / (z - 1.0f);
    cx = -normalisation;
    cx1 = normalisation * z;
}
