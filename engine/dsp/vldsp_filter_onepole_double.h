#pragma once

#include "engine/dsp/vldsp_filter.h"

/** Bilinear one-pole sections with double-precision coefficients and arithmetic (the state is
    single precision): c = 2 pi f, kk = c / tan(pi f / rate). The base holds the section and its
    bypass; the three responses below fill in the coefficients. */
class vldsp_filter_onepole_double : public vldsp_filter
{
public:
    void reset() override { x1 = x2 = y1 = y2 = 0.0f; }

    float processSample (float x) override
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = vldsp::flushSubnormal (float (y));
        return float (y);
    }

    /** On: passes the input through. Off: recomputes. */
    void setBypass (bool on) override;

protected:
    /** c and kk for the corner, kept strictly between 0 and half the rate. */
    void prewarp() noexcept;

    double c = 0.0, kk = 0.0;
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
};

class vldsp_filter_onepole_double_low_pass : public vldsp_filter_onepole_double
{
public:
    vldsp_filter_onepole_double_low_pass();
    void updateCoefficients() override;
};

class vldsp_filter_onepole_double_high_pass : public vldsp_filter_onepole_double
{
public:
    vldsp_filter_onepole_double_high_pass();
    void updateCoefficients() override;
};

/** H(z) = (a + z^-1) / (1 + a z^-1) with a = (c - kk) / (c + kk). */
class vldsp_filter_onepole_double_all_pass : public vldsp_filter_onepole_double
{
public:
    vldsp_filter_onepole_double_all_pass();
    void updateCoefficients() override;
};
