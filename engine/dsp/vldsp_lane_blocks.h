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
struct BiquadLanes
{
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

    f32 process (f32 x) noexcept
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
struct DcBlockerLanes
{
    f32 x1 {}, y1 {};

    void load (int lane, const vldsp_filter_dc_blocker& f) noexcept
    {
        const auto s = f.getState();
        x1[lane] = s.x1, y1[lane] = s.y1;
    }

    void store (int lane, vldsp_filter_dc_blocker& f) const noexcept { f.setState ({ x1[lane], y1[lane] }); }

    f32 process (f32 x) noexcept
    {
        const f32 y = (x - x1) + 0.995f * y1;
        x1 = x;
        y1 = y;
        return y;
    }
};

/** vldsp_noise_white_fast::nextSample. */
struct WhiteNoiseLanes
{
    f64x4 state {};

    void load (int lane, const vldsp_noise_white_fast& n) noexcept
    {
        (lane < 2 ? state.lo : state.hi)[lane & 1] = n.getState();
    }

    void store (int lane, vldsp_noise_white_fast& n) const noexcept
    {
        n.setState ((lane < 2 ? state.lo : state.hi)[lane & 1]);
    }

    f32 next() noexcept
    {
        const auto step = [] (f64& s) {
            const f64 square = s * s;
            const f64 f = square - truncate (square);
            s = f + 19.0;
            return (f - 0.5) * 2.0;
        };
        const f64 lo = step (state.lo);
        const f64 hi = step (state.hi);
        return narrow ({ lo, hi });
    }

    /** std::trunc for the non-negative squares the generator forms. */
    static f64 truncate (f64 x) noexcept
    {
        const f64 big = f64 { 4503599627370496.0, 4503599627370496.0 }; // 2^52: beyond it every double is whole
        const f64 nearest = (x + big) - big;
        const f64 down = nearest > x ? nearest - 1.0 : nearest;
        return x >= big ? x : down;
    }
};

/** The four-pole ladder low-pass (vldsp_orvik_filters mode 3) with fastTanh in its loop. */
struct LadderLanes
{
    f32 s1 {}, s2 {}, s3 {}, s4 {};
    f32 G {}, K {}, c1 {}, c2 {}, c3 {}, c4 {}, inverseNorm {}, drive {};

    /** Takes the filter's current coefficients and drive factor into the lane. */
    void loadCoefficients (int lane, const vldsp_orvik_filters& f) noexcept
    {
        const auto& c = f.getLadderCoefficients();
        G[lane] = c.G, K[lane] = c.K, c1[lane] = c.c1, c2[lane] = c.c2, c3[lane] = c.c3, c4[lane] = c.c4;
        inverseNorm[lane] = c.inverseNorm;
        drive[lane] = f.getDriveFactor();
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

    f32 process (f32 x) noexcept
    {
        const f32 S = s1 * c1 + s2 * c2 + s3 * c3 + s4 * c4;
        const f32 u = fastTanh (drive * (x - K * S) * inverseNorm) / drive;
        return stage (stage (stage (stage (u, s1), s2), s3), s4);
    }

private:
    f32 stage (f32 in, f32& s) const noexcept
    {
        const f32 d = (in - s) * G;
        const f32 y = d + s;
        s = flushSubnormal (y + d);
        return y;
    }
};
} // namespace vldsp::lanes
