#include "engine/dsp/vldsp_filter_ladder_double.h"

vldsp_filter_ladder_double::vldsp_filter_ladder_double() { vldsp_filter_ladder_double::updateCoefficients(); }

void vldsp_filter_ladder_double::setResonance (float resonance)
{
    r = double (resonance) * 0.1 * 4.0;
    fb = r * (1.0 - 0.15 * fk * fk);
}

void vldsp_filter_ladder_double::updateCoefficients()
{
    // Beyond half the rate fk passes 1.137 and the stages' poles 1 - fk leave the unit circle.
    const double f = 2.0 * double (vldsp::safeCorner (frequency, sampleRate)) * double (inverseSampleRate);
    fk = 1.16 * f;
    oneMinusFk = 1.0 - fk;
    fb = r * (1.0 - 0.15 * fk * fk);
    fk4 = fk * fk * fk * fk;
}

void vldsp_filter_ladder_double::reset()
{
    for (int i = 0; i < 4; ++i)
        stageIn[i] = stageOut[i] = 0.0;
}

float vldsp_filter_ladder_double::processSample (float x)
{
    // The limit also turns a NaN from the input or the feedback into a finite value.
    double in = vldsp::clampOrLow ((2.0 + 0.75 * r) * x - fb * stageOut[3], -0.99, 0.99);
    in += offset;
    offset = -offset;
    in *= 0.35013 * fk4;
    for (int i = 0; i < 4; ++i)
    {
        stageOut[i] = in + 0.3 * stageIn[i] + oneMinusFk * stageOut[i];
        stageIn[i] = in;
        in = stageOut[i];
    }
    return float (stageOut[3]);
}
