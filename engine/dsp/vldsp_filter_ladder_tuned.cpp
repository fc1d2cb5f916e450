#include "engine/dsp/vldsp_filter_ladder_tuned.h"

vldsp_filter_ladder_tuned::vldsp_filter_ladder_tuned()
{
    q = 0.0f;
    vldsp_filter_ladder_tuned::updateCoefficients();
}

void vldsp_filter_ladder_tuned::setResonance (float r)
{
    q = 2.5f * r;
    feedback = 2.5f * r;
}

void vldsp_filter_ladder_tuned::setQ (float newQ)
{
    q = newQ;
    feedback = newQ;
}

void vldsp_filter_ladder_tuned::updateCoefficients()
{
    const float fr = 2.0f * vldsp::safeCorner (frequency, sampleRate) * inverseSampleRate;
    const float fitted = -0.69346f * fr * fr * fr - 0.59515f * fr * fr + 3.2937f * fr - 1.0072f;
    // The fit dips below -1 for corners under about 0.1 % of the rate, which would put the
    // stages' pole -c outside the unit circle.
    c = vldsp::clampOrLow (fitted, -0.9999f, 0.9999f);
    p = (1.0f + c) * 0.5f;
    setQ (q);
}

void vldsp_filter_ladder_tuned::reset()
{
    for (int i = 0; i < 4; ++i)
        x1[i] = y[i] = 0.0f;
}
