#pragma once

#include "engine/dsp/vldsp_fast_math.h"
#include "engine/dsp/vldsp_filter_dc_blocker.h"
#include "engine/dsp/vldsp_filter_rbj.h"
#include "engine/dsp/vldsp_noise_white_fast.h"
#include "engine/dsp/vldsp_orvik_filters.h"

/** Four blocks of one kind stepped together, one block per lane: each loads a block's
    coefficients and state into a lane, runs the block's own per-sample step on all lanes at
    once, and stores the state back. The biquad, DC blocker and noise give exactly the
    block's samples; the ladder differs only by its fast tanh. The blocks themselves keep
    their plain arithmetic. */
namespace vldsp::lanes
{
/** vldsp_filter_rbj::processSample, with its anti-subnormal offset. */
template <int W>
struct BiquadLanes
{
    using f32 = typename Lanes<W>::f32;
    f32 b0 {}, b1 {}, b2 {}, a1 {}, a2 {};
    f32 x1 {}, x2 {}, y1 {}, y2 {}, offset {};

    void load (int lane, const vldsp_filter_rbj& f) noexcept
    {
        const auto c = f.getCoefficients();
        const auto s = f.getState();
        b0[lane] = c.b0, b1[lane] = c.b1, b2[lane] = c.b2, a1[lane] = c.a1, a2[lane] = c.a2;
        x1[lane] = s.x1, x2[lane] = s.x2, y1[lane] = s.y1, y2[lane] = s.y2, offset[lane] = s.denormalOffset;
    }

    void store (int lane, vldsp_filter_rbj& f) const noexcept
    {
        f.setState ({ x1[lane], x2[lane], y1[lane], y2[lane], offset[lane] });
    }

    VLDSP_LANES_INLINE f32 process (f32 x) noexcept
    {
        const f32 y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1 + offset;
        y1 = y;
        offset = -offset;
        return y;
    }
};

/** vldsp_filter_dc_blocker::processSample. */
template <int W>
struct DcBlockerLanes
{
    using f32 = typename Lanes<W>::f32;
    f32 x1 {}, y1 {};

    void load (int lane, const vldsp_filter_dc_blocker& f) noexcept
    {
        const auto s = f.getState();
        x1[lane] = s.x1, y1[lane] = s.y1;
    }

    void store (int lane, vldsp_filter_dc_blocker& f) const noexcept { f.setState ({ x1[lane], y1[lane] }); }

    VLDSP_LANES_INLINE f32 process (f32 x) noexcept
    {
        const f32 y = (x - x1) + 0.995f * y1;
        x1 = x;
        y1 = y;
        return y;
    }
};

/** vldsp_noise_white_fast::nextSample. */
template <int W>
struct WhiteNoiseLanes
{
    using f64 = typename Lanes<W>::f64;
    typename Lanes<W>::f64Pair state {};

    void load (int lane, const vldsp_noise_white_fast& n) noexcept { state.set (lane, n.getState()); }
    void store (int lane, vldsp_noise_white_fast& n) const noexcept { n.setState (state[lane]); }

    VLDSP_LANES_INLINE typename Lanes<W>::f32 next() noexcept
    {
        return narrow (typename Lanes<W>::f64Pair { step (state.lo), step (state.hi) });
    }

private:
    static VLDSP_LANES_INLINE f64 step (f64& s) noexcept
    {
        const f64 square = s * s;
        const f64 f = square - truncate (square);
        s = f + 19.0;
        return (f - 0.5) * 2.0;
    }

    /** std::trunc for the non-negative squares the generator forms: through a 32-bit
        integer below 2^31, where every such square lies, and the value itself beyond. */
    static VLDSP_LANES_INLINE f64 truncate (f64 x) noexcept
    {
        const f64 whole = __builtin_convertvector (__builtin_convertvector (x, typename Lanes<W>::i32Half), f64);
        return x < 2147483648.0 ? whole : x;
    }
};

/** The four-pole ladder low-pass (vldsp_orvik_filters mode 3) with fastTanh in its loop
    (tanh (v) / D as one ratio, fastTanhOver). */
template <int W>
struct LadderLanes
{
    using f32 = typename Lanes<W>::f32;
    f32 s1 {}, s2 {}, s3 {}, s4 {};
    f32 G {}, K {}, c1 {}, c2 {}, c3 {}, c4 {}, inverseNorm {}, drive {};
    typename Lanes<W>::f64Pair wideDrive {}; // the drive factor in double, the saturator's divisor

    /** Takes new drive factors, where the mask is set. */
    template <typename Mask>
    VLDSP_LANES_INLINE void setDrive (Mask changed, f32 factor) noexcept
    {
        drive = changed ? factor : drive;
        wideDrive = widen (drive);
    }

    /** Takes the filter's current coefficients and drive factor into the lane. */
    void loadCoefficients (int lane, const vldsp_orvik_filters& f) noexcept
    {
        const auto& c = f.getLadderCoefficients();
        G[lane] = c.G, K[lane] = c.K, c1[lane] = c.c1, c2[lane] = c.c2, c3[lane] = c.c3, c4[lane] = c.c4;
        inverseNorm[lane] = c.inverseNorm;
        drive[lane] = f.getDriveFactor();
        wideDrive.set (lane, f.getDriveFactor());
    }

    void load (int lane, const vldsp_orvik_filters& f) noexcept
    {
        loadCoefficients (lane, f);
        const auto s = f.getLadderStages();
        s1[lane] = s.s1, s2[lane] = s.s2, s3[lane] = s.s3, s4[lane] = s.s4;
    }

    void store (int lane, vldsp_orvik_filters& f) const noexcept
    {
        f.setLadderStages ({ s1[lane], s2[lane], s3[lane], s4[lane] });
    }

    VLDSP_LANES_INLINE f32 process (f32 x) noexcept
    {
        const f32 S = s1 * c1 + s2 * c2 + s3 * c3 + s4 * c4;
        const f32 u = fastTanhOver (drive * (x - K * S) * inverseNorm, wideDrive);
        return stage (stage (stage (stage (u, s1), s2), s3), s4);
    }

private:
    VLDSP_LANES_INLINE f32 stage (f32 in, f32& s) const noexcept
    {
        const f32 d = (in - s) * G;
        const f32 y = d + s;
        s = flushSubnormal (y + d);
        return y;
    }
};
} // namespace vldsp::lanes
