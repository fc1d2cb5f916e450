#include "engine/dsp/vldsp_filter_rbj.h"

#include <cmath>

void vldsp_filter_rbj::updateCoefficients()
{
    const float corner = vldsp::safeCorner (frequency, sampleRate);
    const float usedQ = vldsp::clampOrLow (q, minQ, maxQ);
    w0 = float (2.0 * vldsp::pi * double (corner) / double (sampleRate));
    cosW0 = std::cos (w0);
    sinW0 = std::sin (w0);
    alpha = sinW0 * std::sinh (1.0f / (2.0f * usedQ));
}

void vldsp_filter_rbj::setBypass (bool on)
{
    if (on)
    {
        b0 = 1.0f;
        a1 = a2 = b1 = b2 = 0.0f;
        return;
    }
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
    const float a0 = 1.0f + alpha;
    b0 = (1.0f - cosW0) / 2.0f / a0;
    b2 = b0;
    b1 = (1.0f - cosW0) / a0;
    a1 = -2.0f * cosW0 / a0;
    a2 = (1.0f - alpha) / a0;
}
