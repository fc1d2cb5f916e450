#pragma once

#include <emmintrin.h>

#include <cstdint>

/** Four lanes of single-precision values in one SSE2 register (the x86-64 baseline, so no
    dispatch is needed), with the few helpers that lane code needs.

    The arithmetic is plain IEEE arithmetic per lane in the order written, so lane code
    computes exactly what the same scalar expression computes for each lane. Comparisons
    give masks (all bits set or clear) that `select` and `any` take. */
namespace vldsp::lanes
{
constexpr int width = 4;

typedef float f32 __attribute__ ((vector_size (16)));
typedef std::int32_t i32 __attribute__ ((vector_size (16)));
typedef double f64 __attribute__ ((vector_size (16)));
typedef std::int64_t i64 __attribute__ ((vector_size (16)));

/** Four doubles in two registers: lanes 0-1 and lanes 2-3. */
struct f64x4
{
    f64 lo, hi;
};

inline f32 splat (float x) noexcept { return f32 { x, x, x, x }; }
inline i32 splat (std::int32_t x) noexcept { return i32 { x, x, x, x }; }
inline f64x4 splat (double x) noexcept { return { f64 { x, x }, f64 { x, x } }; }

inline f32 select (i32 mask, f32 a, f32 b) noexcept { return mask ? a : b; }
inline i32 select (i32 mask, i32 a, i32 b) noexcept { return mask ? a : b; }

/** One bit per lane, lane 0 in bit 0. */
inline int laneBits (i32 mask) noexcept { return _mm_movemask_ps ((__m128) mask); }
inline bool any (i32 mask) noexcept { return laneBits (mask) != 0; }

inline f32 abs (f32 x) noexcept { return (f32) ((i32) x & 0x7fffffff); }

/** std::min (a, b) and std::max (a, b) lane by lane, with their NaN behaviour. */
inline f32 minOf (f32 a, f32 b) noexcept { return b < a ? b : a; }
inline f32 maxOf (f32 a, f32 b) noexcept { return a < b ? b : a; }

/** Zero where the exponent bits are zero (zero or subnormal), the value elsewhere. */
inline f32 flushSubnormal (f32 x) noexcept
{
    return ((i32) x & 0x7f800000) != 0 ? x : splat (0.0f);
}

inline f64x4 widen (f32 x) noexcept
{
    return { _mm_cvtps_pd (x), _mm_cvtps_pd (_mm_movehl_ps (x, x)) };
}

/** Rounds to nearest, as a conversion of each double to float does. */
inline f32 narrow (f64x4 x) noexcept
{
    return _mm_movelh_ps (_mm_cvtpd_ps (x.lo), _mm_cvtpd_ps (x.hi));
}

inline f32 toFloat (i32 x) noexcept { return __builtin_convertvector (x, f32); }

inline f64x4 operator+ (f64x4 a, f64x4 b) noexcept { return { a.lo + b.lo, a.hi + b.hi }; }
inline f64x4 operator- (f64x4 a, f64x4 b) noexcept { return { a.lo - b.lo, a.hi - b.hi }; }
inline f64x4 operator* (f64x4 a, f64x4 b) noexcept { return { a.lo * b.lo, a.hi * b.hi }; }
inline f64x4 operator/ (f64x4 a, f64x4 b) noexcept { return { a.lo / b.lo, a.hi / b.hi }; }

/** The 64-bit masks of a double comparison folded into one 32-bit mask per lane. */
inline i32 foldMask (f64 lo, f64 hi) noexcept
{
    return (i32) _mm_shuffle_ps ((__m128) lo, (__m128) hi, _MM_SHUFFLE (2, 0, 2, 0));
}

/** a where the comparison mask of a double pair is set, b elsewhere. */
inline f64x4 select (i64 lo, i64 hi, f64x4 a, f64x4 b) noexcept
{
    return { lo ? a.lo : b.lo, hi ? a.hi : b.hi };
}
} // namespace vldsp::lanes
