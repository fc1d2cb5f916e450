#pragma once

#include "engine/dsp/vldsp_filter.h"

/** Multimode zero-delay-feedback filter: eleven modes built from trapezoidal one-pole stages
    with prewarped gains, each family with a tanh saturator in its feedback path and a drive.

    Modes: 0-2 state-variable low/high/band-pass; 3 four-pole ladder low-pass (the voices'
    mode), 4 its band-pass, 5 its high-pass; 6 strong ladder low-pass; 7-8 two-pole low/high-pass
    with fed-back high-pass; 9-10 three-pole with high-passed feedback. Any other mode passes
    the input. `q` holds the resonance 0..1. Each family keeps its own state and coefficients. */
class vldsp_orvik_filters : public vldsp_filter
{
public:
    vldsp_orvik_filters();

    static constexpr float minFrequency = 20.0f;
    static constexpr float maxFrequencyRatio = 0.45f;

    /** Clamped to 20 Hz .. 0.45 x rate (the lower bound first). */
    void setFrequency (float f) override;
    /** Resonance, clamped to 0..1. */
    void setQ (float r) override;
    /** Drive 0..1 (clamped); the saturators see 1 + 5 x drive times their input. */
    void setDrive (float a);
    void setMode (int m);
    int getMode() const noexcept { return mode; }

    /** Also brings a stored corner back inside the new rate's range. */
    void setSampleRate (float sr) override;
    /** Clears the state of every family; the coefficients stay. */
    void reset() override;
    /** Computes the coefficients of the current mode's family only. */
    void updateCoefficients() override;
    float processSample (float x) override;

    /** Coefficients of a four-pole ladder: the one-pole gains and the zero-delay loop solution,
        for one filter (float) or for lanes of them (the voices' lane renderer). */
    template <typename T>
    struct LadderCoefficientsOf
    {
        T g {}, G {}, G4 {}, K {};
        T c1 {}, c2 {}, c3 {}, c4 {}; // G^3, G^2, G, 1 each over 1 + g
        T inverseNorm = T {} + 1.0f;  // 1 / (1 + K G^4)
    };
    using LadderCoefficients = LadderCoefficientsOf<float>;

    /** From the prewarped integrator gain g and the feedback K. Forced inline: lane code
        compiled for a wider instruction set calls it with vectors. */
    template <typename T>
    static inline __attribute__ ((always_inline)) LadderCoefficientsOf<T> ladderCoefficients (T g, T K) noexcept
    {
        LadderCoefficientsOf<T> c;
        c.g = g;
        c.G = g / (1.0f + g);
        c.G4 = c.G * c.G * c.G * c.G;
        c.K = K;
        c.c1 = c.G * c.G * c.G / (1.0f + g);
        c.c2 = c.G * c.G / (1.0f + g);
        c.c3 = c.G / (1.0f + g);
        c.c4 = 1.0f / (1.0f + g);
        c.inverseNorm = 1.0f / (1.0f + K * c.G4);
        return c;
    }
    struct LadderStages
    {
        float s1, s2, s3, s4;
    };

    /** The four-pole ladder family's coefficients (modes 3-5), its stage states and the drive
        factor, for code that runs the same step elsewhere (the voices' lane renderer). */
    const LadderCoefficients& getLadderCoefficients() const noexcept { return ladder4.c; }
    LadderStages getLadderStages() const noexcept { return { ladder4.s1, ladder4.s2, ladder4.s3, ladder4.s4 }; }
    void setLadderStages (const LadderStages& s) noexcept
    {
        ladder4.s1 = s.s1;
        ladder4.s2 = s.s2;
        ladder4.s3 = s.s3;
        ladder4.s4 = s.s4;
    }
    float getDriveFactor() const noexcept { return driveFactor; }
    float getDrive() const noexcept { return drive; }

private:
    float clampedFrequency (float f) const noexcept;
    float stateVariable (float x) noexcept;
    float ladder (float x) noexcept;
    float strongLadder (float x) noexcept;
    float twoPole (float x) noexcept;
    float threePole (float x) noexcept;

    /** A four-pole ladder's stage states with its family's coefficients. */
    struct LadderState
    {
        float s1 = 0, s2 = 0, s3 = 0, s4 = 0;
        LadderCoefficients c;
    };

    /** One ladder step: the saturated loop input u and the four stage outputs. */
    struct LadderTaps
    {
        float u, y1, y2, y3, y4;
    };
    /** Solves the loop with the saturator seeing D times its input and advances the stages. */
    static LadderTaps stepLadder (LadderState& l, float x, float D) noexcept;

    int mode = 0;
    float drive = 0.0f;
    float driveFactor = 1.0f;

    struct
    {
        float s1 = 0, s2 = 0;
        float g = 0, k = 0, a1 = 0, a2 = 0, a3 = 0;
    } svf;

    LadderState ladder4, strong;

    struct
    {
        float s1 = 0, s2 = 0, c = 0;
        float g = 0, G = 0, K = 0;
    } pole2;

    struct
    {
        float s1 = 0, s2 = 0, s3 = 0, y2 = 0, sf = 0;
        float g = 0, G = 0, K = 0;
    } pole3;
};
