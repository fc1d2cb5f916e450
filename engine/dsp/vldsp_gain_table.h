#pragma once

#include "engine/dsp/vldsp_block.h"

/** A gain read from a constant 100-entry table by a position 0..1, linearly interpolated:
    the gain falls evenly from 0.448883 at position 0 to 0.25375 at position 1. */
class vldsp_gain_table : public vldsp_block
{
public:
    static constexpr int size = 100;

    /** Clamped to 0..1 (NaN gives 0), so the interpolation never reads outside the table. */
    void setPosition (float p) noexcept;
    float getGain() const noexcept { return gain; }

    float processSample (float x) override { return gain * x; }

    static constexpr float first = 0.448883f;
    static constexpr float last = 0.25375f;

private:
    float position = 0.0f;
    float gain = first;
};
