#pragma once

#include "engine/dsp/vldsp_filter.h"

/** Removes DC: y = (x - x1) + 0.995 y1. The pole is fixed, whatever the sample rate. */
class vldsp_filter_dc_blocker : public vldsp_filter
{
public:
    float processSample (float x) override
    {
        const float y = (x - x1) + 0.995f * y1;
        x1 = x;
        y1 = y;
        return y;
    }

    /** Clears the state, so that a non-finite input cannot stay in it for good. */
    void reset() override { x1 = y1 = 0.0f; }

    void updateCoefficients() override {}

    /** The previous input and output, for code that runs the same step elsewhere. */
    struct State
    {
        float x1, y1;
    };
    State getState() const noexcept { return { x1, y1 }; }
    void setState (const State& s) noexcept
    {
        x1 = s.x1;
        y1 = s.y1;
    }

protected:
    float x1 = 0.0f, y1 = 0.0f;
};
