#pragma once

#include "engine/dsp/vldsp_block.h"

#include <cmath>

/** A cheap white-noise source: the fractional part of the squared state, in [-1, 1).
    Call nextSample for each noise sample; processSample passes its input through. */
class vldsp_noise_white_fast : public vldsp_block
{
public:
    float nextSample() noexcept
    {
        const double s = state * state;
        const double f = s - std::trunc (s);
        state = f + 19.0;
        return float ((f - 0.5) * 2.0);
    }

    /** The generator's state, for code that runs the same step elsewhere. */
    double getState() const noexcept { return state; }
    void setState (double s) noexcept { state = s; }

protected:
    double state = double (19.191919f);
};
