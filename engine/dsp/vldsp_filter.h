#pragma once

#include "engine/dsp/vldsp_block.h"

#include <cmath>

/** A block with a corner frequency and a quality factor. Setters recompute the
    coefficients only on a real change; the per-sample path reads precomputed values. */
class vldsp_filter : public vldsp_block
{
public:
    void setSampleRate (float sr) override
    {
        vldsp_block::setSampleRate (sr);
        reset();
        updateCoefficients();
    }

    virtual void setFrequency (float f)
    {
        if (std::abs (frequency - f) < changeThreshold)
            return;
        frequency = f;
        updateCoefficients();
    }

    virtual void setQ (float newQ)
    {
        if (std::abs (q - newQ) < changeThreshold)
            return;
        q = newQ;
        updateCoefficients();
    }

    virtual float getFrequency() const { return frequency; }
    virtual float getQ() const { return q; }

    virtual void setResonance (float r) { setQ (r); }

    virtual void updateCoefficients() = 0;

protected:
    /** Changes smaller than this are not worth a coefficient update. */
    static constexpr float changeThreshold = 1e-12f;

    float frequency = 1000.0f;
    float q = 0.707f;
};
