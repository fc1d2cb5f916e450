#pragma once

#include "engine/dsp/vldsp_filter.h"

/** Second-order sections in canonical (direct form II) layout:
    w = k5 x + k1 w1 + k2 w2, y = k3 w + k4 w1 + w2. With k3 = -k2, k4 = -k1 and k5 = 1 the
    section is an all-pass. The defaults (k5 = 1, others 0) give a two-sample delay. */
class vldsp_filter_section_canonical : public vldsp_filter
{
public:
    void setCoefficients (float newK1, float newK2, float newK3, float newK4, float newK5) noexcept
    {
        k1 = newK1, k2 = newK2, k3 = newK3, k4 = newK4, k5 = newK5;
    }

    void updateCoefficients() override {}
    void reset() override { w1 = w2 = 0.0f; }

    float processSample (float x) override
    {
        const float w = k5 * x + k1 * w1 + k2 * w2;
        const float y = k3 * w + k4 * w1 + w2;
        w2 = w1;
        w1 = vldsp::flushSubnormal (w);
        return y;
    }

protected:
    float k1 = 0.0f, k2 = 0.0f, k3 = 0.0f, k4 = 0.0f, k5 = 1.0f;
    float w1 = 0.0f, w2 = 0.0f;
};

/** All-pass resonator: poles at radius r = exp(-pi f / (q rate)) and angle 2 pi f / rate,
    c1 = 2 r cos(angle), c2 = r^2; w = x + c1 w1 - c2 w2, y = c2 w - c1 w1 + w2. `q` is the
    corner over the bandwidth; it is used within [vldsp::minQ, vldsp::maxQ]. */
class vldsp_filter_allpass_resonator : public vldsp_filter_section_canonical
{
public:
    vldsp_filter_allpass_resonator();

    void updateCoefficients() override;
};
