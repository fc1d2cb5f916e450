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
        if (storeIfChanged (frequency, f))
            updateCoefficients();
    }

    virtual void setQ (float newQ)
    {
        if (storeIfChanged (q, newQ))
            updateCoefficients();
    }

    virtual float getFrequency() const { return frequency; }
    virtual float getQ() const { return q; }

    virtual void setResonance (float r) { setQ (r); }

    virtual void updateCoefficients() = 0;

protected:
    /** Changes smaller than this are not worth a coefficient update. */
    static constexpr float changeThreshold = 1e-12f;

    /** Stores value into member unless it differs by less than changeThreshold;
        true when it was stored. */
    static bool storeIfChanged (float& member, float value) noexcept
    {
        if (std::abs (member - value) < changeThreshold)
            return false;
        member = value;
        return true;
    }

    float frequency = 1000.0f;
    float q = 0.707f;
};
