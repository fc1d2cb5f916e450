#pragma once

#include "engine/dsp/vldsp_filter.h"

/** The RBJ cookbook biquad in direct form I. This base computes the shared intermediate values
    (w0, cos w0, sin w0, alpha); each response derives from it and forms its five coefficients,
    already divided by a0; the base alone has zero coefficients and passes silence.

    Against subnormal numbers a tiny offset rides on the older stored output and flips its sign
    every sample, so the recursion never decays into subnormals while the offset averages out. */
class vldsp_filter_rbj : public vldsp_filter
{
public:
    vldsp_filter_rbj() = default;

    /** Resonance 0..1 maps onto Q 1..11. */
    void setResonance (float r) override { setQ (10.0f * r + 1.0f); }

    void reset() override { x1 = x2 = y1 = y2 = 0.0f; }

    /** w0, cos w0, sin w0 and alpha = sin w0 x sinh (1 / 2Q). The corner is kept strictly
        between 0 and half the rate and Q inside [vldsp::minQ, vldsp::maxQ], so every response
        stays stable. */
    void updateCoefficients() override;

    float processSample (float x) override
    {
        const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1 + denormalOffset;
        y1 = y;
        denormalOffset = -denormalOffset;
        return y;
    }

    /** The same step without the anti-subnormal offset. */
    virtual float processSampleRaw (float x)
    {
        const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    /** On: passes the input through, state kept. Off: clears the state and recomputes. */
    void setBypass (bool on) override;

    /** The five coefficients (over a0) and the running state, for code that runs the same
        step elsewhere (the voices' lane renderer). */
    struct Coefficients
    {
        float b0, b1, b2, a1, a2;
    };
    struct State
    {
        float x1, x2, y1, y2, denormalOffset;
    };
    Coefficients getCoefficients() const noexcept { return { b0, b1, b2, a1, a2 }; }
    State getState() const noexcept { return { x1, x2, y1, y2, denormalOffset }; }
    void setState (const State& s) noexcept
    {
        x1 = s.x1;
        x2 = s.x2;
        y1 = s.y1;
        y2 = s.y2;
        denormalOffset = s.denormalOffset;
    }

protected:
    /** w0, cos w0 and sin w0 from the corner, kept strictly between 0 and half the rate. */
    void updateAngle() noexcept;

    /** The cookbook's responses from the intermediate values, shared by the family. */
    void assignLowPass() noexcept;
    void assignHighPass() noexcept;
    void assignBandPass() noexcept;

    float a1 = 0.0f, a2 = 0.0f, b0 = 0.0f, b1 = 0.0f, b2 = 0.0f;
    float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
    float w0 = 0.0f, cosW0 = 0.0f, sinW0 = 0.0f, alpha = 0.0f;
    float denormalOffset = 1e-12f;

private:
    /** b0, b1, b2 over a0 = 1 + alpha, with the shared poles a1 = -2 cos w0 / a0, a2 = (1 - alpha) / a0. */
    void assign (float n0, float n1, float n2) noexcept;
};

/** The cookbook second-order low-pass. */
class vldsp_filter_rbj_low_pass : public vldsp_filter_rbj
{
public:
    vldsp_filter_rbj_low_pass();

    void updateCoefficients() override;
};
