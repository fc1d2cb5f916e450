/*
 * Runs one multimode filter whose mode picks one of five families, each with its own stage states
 * and coefficients. Setters clamp their value and, when it changes, call updateCoefficients, which
 * recomputes only the current family's coefficients from the prewarped gain g; that is why setMode
 * recomputes too. processSample dispatches on mode to one family's step, which advances that
 * family's states and leaves the others alone, so after a mode switch a family resumes from its
 * old state unless reset runs.
 */
#include "engine/dsp/vldsp_orvik_filters.h"

#include <algorithm>
#include <cmath>

namespace
{
/** A trapezoidal one-pole stage: returns the low-pass output and advances the state. */
inline float stage (float in, float& s, float G) noexcept
{
    // Trapezoidal integrator: the output is G in + (1 - G) s, and the state becomes 2y - s.
    const float d = (in - s) * G;
    const float y = d + s;
    s = vldsp::flushSubnormal (y + d);
    return y;
}
} // namespace

vldsp_orvik_filters::vldsp_orvik_filters()
{
    q = 0.0f;
    vldsp_orvik_filters::updateCoefficients();
}

float vldsp_orvik_filters::clampedFrequency (float f) const noexcept
{
    // The upper bound is applied last, so it wins on a tiny rate: at rate 40 the range is 20..18
    // and the result is 18.
    return std::min (std::max (minFrequency, f), maxFrequencyRatio * sampleRate);
}

void vldsp_orvik_filters::setFrequency (float f)
{
    if (storeIfChanged (frequency, clampedFrequency (f)))
        updateCoefficients();
}

void vldsp_orvik_filters::setQ (float r)
{
    // clampOrLow maps NaN to 0.
    if (storeIfChanged (q, vldsp::clampOrLow (r, 0.0f, 1.0f)))
        updateCoefficients();
}

void vldsp_orvik_filters::setDrive (float a)
{
    // driveFactor runs from 1 at drive 0 to 6 at drive 1. Each saturator computes tanh(D v) / D,
    // which is close to unity gain for small v and bounded by 1 / D.
    if (storeIfChanged (drive, vldsp::clampOrLow (a, 0.0f, 1.0f)))
        driveFactor = 5.0f * drive + 1.0f;
}

void vldsp_orvik_filters::setMode (int m)
{
    // The mode is not range checked. A mode outside 0..10 makes updateCoefficients return early
    // and processSample pass the input. The new family's state is not cleared.
    if (m == mode)
        return;
    mode = m;
    updateCoefficients();
}

void vldsp_orvik_filters::setSampleRate (float sr)
{
    // The base rate is stored first so that the corner is clamped and g is prewarped against the
    // new rate; for example, a 20000 Hz corner becomes 19845 Hz at 44100.
    vldsp_block::setSampleRate (sr);
    frequency = clampedFrequency (frequency);
    reset();
    updateCoefficients();
}

void vldsp_orvik_filters::reset()
{
    svf.s1 = svf.s2 = 0;
    ladder4.s1 = ladder4.s2 = ladder4.s3 = ladder4.s4 = 0;
    strong.s1 = strong.s2 = strong.s3 = strong.s4 = 0;
    pole2.s1 = pole2.s2 = pole2.c = 0;
    pole3.s1 = pole3.s2 = pole3.s3 = pole3.y2 = pole3.sf = 0;
}

void vldsp_orvik_filters::updateCoefficients()
{
    if (mode < 0 || mode > 10)
        return;
    // Prewarped gain tan(pi f / rate). A corner kept below 0.45 x rate keeps the argument under
    // pi/2, so g stays finite; at 1000 Hz and 48000 it is about 0.0655.
    const float g = std::tan (frequency * 3.1415927f * inverseSampleRate);
    const float r = q;
    if (mode <= 2)
    {
        svf.g = g;
        // Damping falls from 2 at q 0 to 0.02 at q 1 and never reaches zero.
        svf.k = 2.0f - 1.98f * r;
        svf.a1 = 1.0f / (1.0f + g * (g + svf.k));
        svf.a2 = g * svf.a1;
        svf.a3 = g * svf.a2;
    }
    else if (mode <= 5)
        ladder4.c = ladderCoefficients (g, 4.0f * r);
    else if (mode == 6)
        strong.c = ladderCoefficients (g, 17.0f * r);
    else if (mode <= 8)
    {
        pole2.g = g;
        pole2.G = g / (1.0f + g);
        pole2.K = 1.98f * r;
    }
    else
    {
        pole3.g = g;
        pole3.G = g / (1.0f + g);
        pole3.K = 1.95f * r;
    }
}

float vldsp_orvik_filters::processSample (float x)
{
    switch (mode)
    {
        case 0: case 1: case 2: return stateVariable (x);
        case 3: case 4: case 5: return ladder (x);
        case 6: return strongLadder (x);
        case 7: case 8: return twoPole (x);
        case 9: case 10: return threePole (x);
        default: return x;
    }
}

float vldsp_orvik_filters::stateVariable (float x) noexcept
{
    const float D = driveFactor;
    // Band and low outputs are solved directly from the states, so the loop has no unit delay.
    // Only the band state's update passes through the saturator.
    const float band = svf.a1 * svf.s1 + svf.a2 * (x - svf.s2);
    const float low = svf.s2 + svf.a2 * svf.s1 + svf.a3 * (x - svf.s2);
    svf.s1 = vldsp::flushSubnormal (std::tanh (D * (2.0f * band - svf.s1)) / D);
    svf.s2 = vldsp::flushSubnormal (2.0f * low - svf.s2);
    if (mode == 0)
        return low;
    if (mode == 1)
        return x - svf.k * band - low;
    return band;
}

vldsp_orvik_filters::LadderTaps vldsp_orvik_filters::stepLadder (LadderState& l, float x, float D) noexcept
{
    const auto& c = l.c;
    // Expanding each stage as G in + s / (1 + g) gives y4 = G^4 u + S, where S is the part that
    // comes from the states alone.
    const float S = l.s1 * c.c1 + l.s2 * c.c2 + l.s3 * c.c3 + l.s4 * c.c4;
    LadderTaps t;
    // Solving u = x - K y4 gives u = (x - K S) / (1 + K G^4); this linear solution is then
    // saturated.
    t.u = std::tanh (D * (x - c.K * S) * c.inverseNorm) / D;
    t.y1 = stage (t.u, l.s1, c.G);
    t.y2 = stage (t.y1, l.s2, c.G);
    t.y3 = stage (t.y2, l.s3, c.G);
    t.y4 = stage (t.y3, l.s4, c.G);
    return t;
}

float vldsp_orvik_filters::ladder (float x) noexcept
{
    const auto t = stepLadder (ladder4, x, driveFactor);
    if (mode == 3)
        return t.y4;
    // This is 4 L^2 (1 - L)^2 of u, where L is one stage.
    if (mode == 4)
        return 4.0f * t.y2 - 8.0f * t.y3 + 4.0f * t.y4;
    // Binomial weights 1, -4, 6, -4, 1 give (1 - L)^4 of u, the high-pass.
    return t.u - 4.0f * t.y1 + 6.0f * t.y2 - 4.0f * t.y3 + t.y4;
}

float vldsp_orvik_filters::strongLadder (float x) noexcept
{
    // With up to 17 x feedback, the saturator sees 1.5 times the drive, and the output gain rises
    // to 1.5 at q 1.
    return (1.0f + 0.5f * q) * stepLadder (strong, x, 1.5f * driveFactor).y4;
}

float vldsp_orvik_filters::twoPole (float x) noexcept
{
    const float D = driveFactor;
    // Feedback uses the high-pass c of the previous sample, so this loop has a one-sample delay
    // rather than a zero-delay solution.
    const float in = x + std::tanh (pole2.K * D * pole2.c) / D;
    const float y1 = stage (in, pole2.s1, pole2.G);
    const float y2 = stage (y1, pole2.s2, pole2.G);
    // in - 2 y1 + y2 equals (1 - L)^2 of in, a two-pole high-pass.
    pole2.c = vldsp::flushSubnormal (in - 2.0f * y1 + y2);
    return mode == 7 ? y2 : pole2.c;
}

float vldsp_orvik_filters::threePole (float x) noexcept
{
    const float D = driveFactor;
    // The previous sample's second-stage output, high-passed by a one-pole stage on sf, is
    // saturated and added at the second stage's input.
    const float p = pole3.y2;
    const float lp = stage (p, pole3.sf, pole3.G);
    const float f = std::tanh (pole3.K * D * (p - lp)) / D;
    const float y1 = stage (x, pole3.s1, pole3.G);
    const float y2 = stage (y1 + f, pole3.s2, pole3.G);
    const float y3 = stage (y2, pole3.s3, pole3.G);
    pole3.y2 = vldsp::flushSubnormal (y2);
    // Mode 10 combines x, y1 and y2, and y2 already holds the fed-back term.
    return mode == 9 ? y3 : x - 2.0f * y1 + y2;
}
