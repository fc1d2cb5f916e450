#pragma once

#include "engine/dsp/vldsp_filter.h"

/** A light single-precision four-pole ladder whose stage coefficient follows a cubic fit of the
    corner: with fr = 2 f T, c = -0.69346 fr^3 - 0.59515 fr^2 + 3.2937 fr - 1.0072, and each stage
    is y = p (x + x1) - c y1 with p = (1 + c) / 2 (unity gain at DC). The resonance feeds the
    last stage back with the gain 2.5 x resonance; the fed-back signal is limited to +-2, so the
    filter may ring but never diverges. */
class vldsp_filter_ladder_tuned : public vldsp_filter
{
public:
    vldsp_filter_ladder_tuned();

    /** Resonance 0..1: stores 2.5 x r as Q and as the feedback gain. */
    void setResonance (float r) override;
    /** Stores the feedback gain directly (no change test, so that a new corner can reapply it). */
    void setQ (float newQ) override;
    void updateCoefficients() override;
    void reset() override;

    float processSample (float x) override
    {
        float in = x - vldsp::clampOrLow (feedback * y[3], -maxFeedback, maxFeedback);
        for (int i = 0; i < 4; ++i)
        {
            const float out = p * (in + x1[i]) - c * y[i];
            x1[i] = in;
            y[i] = vldsp::flushSubnormal (out);
            in = out;
        }
        return y[3];
    }

    /** The fitted stage coefficient c for the current corner. */
    float getTuning() const noexcept { return c; }
    float getFeedback() const noexcept { return feedback; }

private:
    static constexpr float maxFeedback = 2.0f;

    float c = 0.0f, p = 0.0f, feedback = 0.0f;
    float x1[4] {}, y[4] {};
};
