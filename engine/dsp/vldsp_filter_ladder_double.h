#pragma once

#include "engine/dsp/vldsp_filter.h"

/** Four-pole ladder low-pass of the classic digital type, in double precision: four one-pole
    stages out = in + 0.3 prevIn + (1 - fk) out with fk = 1.16 x 2 f T, fed back through
    fb = r (1 - 0.15 fk^2) and a hard limit at +-0.99 on the input. Unity gain at DC. */
class vldsp_filter_ladder_double : public vldsp_filter
{
public:
    vldsp_filter_ladder_double();

    /** r = 0.4 x the resonance (0..1 for the usual range). */
    void setResonance (float resonance) override;
    void updateCoefficients() override;
    void reset() override;
    float processSample (float x) override;

private:
    double r = 0.0;
    double fk = 0.0, oneMinusFk = 1.0, fb = 0.0, fk4 = 0.0;
    double stageIn[4] {}, stageOut[4] {};
    double offset = 1e-12;
};
