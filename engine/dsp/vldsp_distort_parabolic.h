#pragma once

#include "engine/dsp/vldsp_block.h"

#include <cmath>

/** A waveshaper with an input drive. */
class vldsp_distort : public vldsp_block
{
public:
    virtual void setDrive (float d) = 0;
};

/** Piecewise-parabolic soft clipper: slope 2 around zero, a parabola that meets full output
    with slope 0, and hard limiting at +-1 beyond. One instance can serve several channels;
    the block holds no state besides its drive. */
class vldsp_distort_parabolic : public vldsp_distort
{
public:
    /** Called once per sample while a drive ramp moves, so it does no more than store; a
        non-finite drive would turn silence into NaN, so NaN gives 1 and infinities are held
        at +-maxDrive. */
    void setDrive (float d) override
    {
        drive = std::isnan (d) ? 1.0f : vldsp::clampOrLow (d, -maxDrive, maxDrive);
    }

    float getDrive() const noexcept { return drive; }

    float processSample (float x) override
    {
        const float a = drive * x;
        const float m = std::abs (a);
        if (m < lowerJoin)
            return 2.0f * a;
        if (m > upperJoin)
            return a > 0.0f ? 1.0f : -1.0f;
        const float t = 2.0f - 3.0f * m;
        const float y = (3.0f - t * t) / 3.0f;
        return a > 0.0f ? y : -y;
    }

    static constexpr float lowerJoin = 0.333333f;
    static constexpr float upperJoin = 0.666666f;
    static constexpr float maxDrive = 1.0e6f;

private:
    float drive = 1.0f;
};
