#pragma once

#include "engine/dsp/vldsp_filter.h"

/** First-order sections. */

/** Trapezoidal (topology-preserving) one-pole with prewarped gain g = tan(pi f T) and three
    outputs: low-pass, high-pass and all-pass. setType chooses the one processSample returns. */
class vldsp_filter_onepole_tpt : public vldsp_filter
{
public:
    enum Type
    {
        lowPass = 0,
        highPass = 1,
        allPass = 2
    };

    vldsp_filter_onepole_tpt();

    /** Stores the corner without a change test and recomputes. */
    void setFrequency (float f) override;
    void updateCoefficients() override;
    /** 0 low-pass, 1 high-pass, 2 all-pass; other values are ignored. */
    void setType (int type);

    void reset() override { s = 0.0f; }

    float processSample (float x) override
    {
        const float v = (x - s) * G;
        outputs[lowPass] = v + s;
        s = vldsp::flushSubnormal (outputs[lowPass] + v);
        outputs[highPass] = x - outputs[lowPass];
        outputs[allPass] = outputs[lowPass] - outputs[highPass];
        return outputs[selected];
    }

    /** The matching first-order all-pass coefficient (g - 1) / (g + 1). */
    float getAllPassCoefficient() const noexcept { return a; }

private:
    float g = 0.0f, G = 0.0f, a = 0.0f;
    float s = 0.0f;
    float outputs[3] {};
    int selected = lowPass; // an index, not a pointer, so that copies stay self-contained
};

/** First-order all-pass H(z) = (a + z^-1) / (1 + a z^-1), a = (tan(k f) - 1) / (tan(k f) + 1)
    with k = pi / rate: a phase of -90 degrees at the corner, unity gain everywhere. */
class vldsp_filter_allpass_first_order : public vldsp_filter
{
public:
    vldsp_filter_allpass_first_order();

    void setSampleRate (float sr) override;
    void updateCoefficients() override;
    void reset() override { x1 = y1 = 0.0f; }

    float processSample (float x) override
    {
        const float y = a * x + x1 - a * y1;
        x1 = x;
        y1 = vldsp::flushSubnormal (y);
        return y;
    }

private:
    float k = float (vldsp::pi / 44100.0);
    float a = 0.0f;
    float x1 = 0.0f, y1 = 0.0f;
};

/** One-pole low-pass with a small zero: c = exp(-pi f T), b0 = (1 - c) / 1.12, b1 = 0.12 b0,
    y = b0 x + b1 x1 + c y1 (unity gain at DC). */
class vldsp_filter_onepole_zero : public vldsp_filter
{
public:
    vldsp_filter_onepole_zero();

    void updateCoefficients() override;
    void reset() override { x1 = y1 = 0.0f; }

    float processSample (float x) override
    {
        const float y = b0 * x + b1 * x1 + c * y1;
        x1 = x;
        y1 = vldsp::flushSubnormal (y);
        return y;
    }

private:
    float c = 0.0f, b0 = 0.0f, b1 = 0.0f;
    float x1 = 0.0f, y1 = 0.0f;
};
