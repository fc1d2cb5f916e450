#pragma once

#include "engine/dsp/vldsp_filter.h"

/** A first-order section y = cx x + cx1 x1 + cp y1. The shelves below set its three
    coefficients from a corner frequency and a gain. */
class vldsp_filter_pellam : public vldsp_filter
{
public:
    vldsp_filter_pellam() { q = 0.0f; }

    float processSample (float x) override
    {
        const float y = cx * x + cx1 * x1 + cp * y1;
        x1 = x;
        y1 = y;
        return y;
    }

    void reset() override { x1 = y1 = 0.0f; }

protected:
    float cp = 1.0f;  // multiplies the previous output
    float cx = 1.0f;  // multiplies the current input
    float cx1 = 1.0f; // multiplies the previous input
    float x1 = 0.0f, y1 = 0.0f;
};

/** The common part of the one-pole shelves: a gain in dB that moves either the zero or the
    pole away from the corner, and the zero's coefficient. Each shelf adds its pole. */
class vldsp_filter_pellam_shelf : public vldsp_filter_pellam
{
public:
    vldsp_filter_pellam_shelf()
    {
        cp = 1.0f;
        cx = -1.0f;
        cx1 = 1.0f;
    }

    void updateCoefficients() override;

    virtual void setGain (float dB)
    {
        gainDb = dB;
        updateCoefficients();
    }

    float getGain() const noexcept { return gainDb; }

protected:
    float gainDb = 0.0f;
    float poleFrequency = 0.0f;
    float zeroFrequency = 1000.0f;
};

/** Low shelf H(z) = (-1 + zc z^-1) / (1 - pc z^-1): the gain below the corner, unity above it.
    Its output has inverted polarity; users that need the input's polarity negate it. */
class vldsp_filter_pellam_low_shelf : public vldsp_filter_pellam_shelf
{
public:
    vldsp_filter_pellam_low_shelf();

    void updateCoefficients() override;
};

/** High shelf H(z) = K (1 - z z^-1) / (1 - p z^-1) with K = (1 - p) / (1 - z): exactly unity
    at DC, the gain above the corner, polarity kept. */
class vldsp_filter_pellam_high_shelf : public vldsp_filter_pellam_shelf
{
public:
    vldsp_filter_pellam_high_shelf();

    void updateCoefficients() override;

protected:
    float normalisation = 1.0f;
};
