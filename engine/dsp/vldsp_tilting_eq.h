#pragma once

#include "engine/dsp/vldsp_filter_pellam.h"

/** Tilt equaliser: a low and a high one-pole shelf at a common corner whose gains move in
    opposite directions. Tilt 0.5 is flat, 0 boosts the lows by the maximum gain and cuts the
    highs by it, 1 the reverse. The output keeps the input's polarity at every setting. */
class vldsp_tilting_eq : public vldsp_filter
{
public:
    vldsp_tilting_eq();

    void reset() override;
    /** Passed to both shelves; the equaliser's own rate members are not used. */
    void setSampleRate (float sr) override;
    /** In the header: the output chain calls it twice per sample. */
    float processSample (float x) override
    {
        // The low shelf inverts; negating its output keeps the input's polarity.
        return -lowShelf.processSample (highShelf.processSample (x));
    }

    /** Corner of both shelves. */
    void setFrequency (float f) override;
    void setQ (float) override {}
    void setResonance (float) override {}
    void updateCoefficients() override {}

    /** 0..1, 0.5 flat; not clamped. */
    virtual void setTilt (float t);
    /** Gain in dB of either shelf at the ends of the tilt range. */
    virtual void setMaxGain (float g);
    virtual void setLowFrequency (float f);
    virtual void setHighFrequency (float f);

    float getTilt() const noexcept { return tilt; }
    float getMaxGain() const noexcept { return maxGain; }
    float getLowShelfGain() const noexcept { return lowShelf.getGain(); }
    float getHighShelfGain() const noexcept { return highShelf.getGain(); }

protected:
    vldsp_filter_pellam_low_shelf lowShelf;
    vldsp_filter_pellam_high_shelf highShelf;
    float maxGain = 12.0f;
    float tilt = 0.5f;
};
