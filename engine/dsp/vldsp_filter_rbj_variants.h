#pragma once

#include "engine/dsp/vldsp_filter_rbj.h"

/** Further responses of the RBJ cookbook biquad, on the layout and the anti-subnormal step of
    vldsp_filter_rbj. */

/** Low-pass, high-pass or band-pass, chosen at run time. */
class vldsp_filter_rbj_multimode : public vldsp_filter_rbj
{
public:
    enum Type
    {
        lowPass = 0,
        highPass = 1,
        bandPass = 2
    };

    vldsp_filter_rbj_multimode();

    /** A new type clears the state and recomputes; values outside 0..2 are ignored. */
    void setType (int newType);
    int getType() const noexcept { return type; }

    void updateCoefficients() override;

private:
    int type = lowPass;
};

class vldsp_filter_rbj_high_pass : public vldsp_filter_rbj
{
public:
    vldsp_filter_rbj_high_pass();
    void updateCoefficients() override;
};

/** Band-pass with a 0 dB peak. */
class vldsp_filter_rbj_band_pass : public vldsp_filter_rbj
{
public:
    vldsp_filter_rbj_band_pass();
    void updateCoefficients() override;
};

class vldsp_filter_rbj_notch : public vldsp_filter_rbj
{
public:
    vldsp_filter_rbj_notch();
    void updateCoefficients() override;
};

/** The cookbook shelves' common part: a gain in dB and a slope S (1 is the steepest slope
    without overshoot). Gains are used within +-maxGainDb, slopes from minSlope up; a slope
    too steep for the gain, which would give beta the root of a negative number, is used as
    the steepest one whose beta is at least minBeta. */
class vldsp_filter_rbj_shelf : public vldsp_filter_rbj
{
public:
    static constexpr float maxGainDb = 120.0f;
    static constexpr float minSlope = 0.001f;
    static constexpr float minBeta = 0.01f;

    void setGain (float dB);
    void setSlope (float s);
    float getGain() const noexcept { return gainDb; }
    float getSlope() const noexcept { return slope; }

protected:
    /** A = 10^(gain / 40) and t = beta sin w0, after the shared intermediate values. */
    void shelfTerms (float& A, float& t);

    float gainDb = 0.0f;
    float slope = 1.0f;
};

class vldsp_filter_rbj_low_shelf : public vldsp_filter_rbj_shelf
{
public:
    vldsp_filter_rbj_low_shelf();
    void updateCoefficients() override;
};

class vldsp_filter_rbj_high_shelf : public vldsp_filter_rbj_shelf
{
public:
    vldsp_filter_rbj_high_shelf();
    void updateCoefficients() override;
};

/** Band-pass whose peak stays at 0 dB while its width follows q (0 is the widest):
    k = sin w0 / ((q + 0.01) / 0.01). No b1 term; the older output is flushed when subnormal. */
class vldsp_filter_rbj_band_pass_constant_peak : public vldsp_filter_rbj
{
public:
    vldsp_filter_rbj_band_pass_constant_peak();

    /** Recomputes the width from the stored cos w0 and sin w0. */
    void setQ (float newQ) override;
    void updateCoefficients() override;

    float processSample (float x) override
    {
        const float y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = vldsp::flushSubnormal (y1);
        y1 = y;
        return y;
    }

private:
    void assignWidth() noexcept;
};
