#pragma once

#include <xmmintrin.h>

#include <cstdint>
#include <cstring>

/** Lanes of single-precision values processed together: four in one SSE2 register (the
    x86-64 baseline) or eight in one AVX register, written once with the compiler's vector
    extensions for any width.

    The arithmetic is plain IEEE arithmetic per lane in the order written, so lane code
    computes exactly what the same scalar expression computes for each lane. Comparisons
    give masks (all bits set or clear) that the ternary operator and `any` take. Doubles
    come in two halves of width / 2 lanes each.

    Everything here is forced inline: eight-lane code is compiled with AVX only inside a
    function that carries the AVX target (the dispatcher's), so none of it may be left
    behind as a function of its own. */
#define VLDSP_LANES_INLINE inline __attribute__ ((always_inline))

namespace vldsp::lanes
{
typedef float f32x2 __attribute__ ((vector_size (8)));
typedef float f32x4 __attribute__ ((vector_size (16)));
typedef float f32x8 __attribute__ ((vector_size (32)));
typedef std::int32_t i32x2 __attribute__ ((vector_size (8)));
typedef std::int32_t i32x4 __attribute__ ((vector_size (16)));
typedef std::int32_t i32x8 __attribute__ ((vector_size (32)));
typedef double f64x2 __attribute__ ((vector_size (16)));
typedef double f64x4 __attribute__ ((vector_size (32)));
typedef std::int64_t i64x2 __attribute__ ((vector_size (16)));
typedef std::int64_t i64x4 __attribute__ ((vector_size (32)));

/** width doubles as two halves: lanes 0 .. width/2 - 1 in lo, the others in hi. */
template <typename F64>
struct DoublePair
{
    static constexpr int half = int (sizeof (F64) / sizeof (double));
    F64 lo, hi;
    double operator[] (int lane) const noexcept { return lane < half ? lo[lane] : hi[lane - half]; }

    // A vector's element is no object a reference may bind to (clang refuses it).
    void set (int lane, double value) noexcept
    {
        if (lane < half)
            lo[lane] = value;
        else
            hi[lane - half] = value;
    }
};

/** The vector types of W lanes: floats, their masks, and their doubles in two halves. */
template <int W>
struct Lanes;

template <>
struct Lanes<4>
{
    static constexpr int width = 4;
    using f32 = f32x4;
    using i32 = i32x4;
    using f64 = f64x2;
    using i64 = i64x2;
    using f32Half = f32x2;
    using i32Half = i32x2;
    using f64Pair = DoublePair<f64>;
};

template <>
struct Lanes<8>
{
    static constexpr int width = 8;
    using f32 = f32x8;
    using i32 = i32x8;
    using f64 = f64x4;
    using i64 = i64x4;
    using f32Half = f32x4;
    using i32Half = i32x4;
    using f64Pair = DoublePair<f64>;
};

/** The integer vector of the same size as V, for its bits. */
template <typename V>
struct BitsOf;
template <> struct BitsOf<f32x4> { using type = i32x4; };
template <> struct BitsOf<f32x8> { using type = i32x8; };
template <> struct BitsOf<i32x4> { using type = i64x2; };
template <> struct BitsOf<i32x8> { using type = i64x4; };
template <> struct BitsOf<f64x2> { using type = i64x2; };
template <> struct BitsOf<f64x4> { using type = i64x4; };

/** The number of float lanes of a vector type. */
template <typename V>
constexpr int widthOf = int (sizeof (V) / sizeof (float));

template <typename V>
VLDSP_LANES_INLINE V splat (float x) noexcept
{
    return V {} + x;
}

/** Whether any lane of a mask is set. */
VLDSP_LANES_INLINE bool any (i32x4 mask) noexcept
{
    return _mm_movemask_ps ((__m128) mask) != 0;
}

VLDSP_LANES_INLINE bool any (i32x8 mask) noexcept
{
    return any (i32x4 (__builtin_shufflevector (mask, mask, 0, 1, 2, 3) | __builtin_shufflevector (mask, mask, 4, 5, 6, 7)));
}

/** |x| lane by lane. */
template <typename V>
VLDSP_LANES_INLINE V abs (V x) noexcept
{
    return (V) ((typename BitsOf<V>::type) x & 0x7fffffff);
}

/** std::min (a, b) and std::max (a, b) lane by lane, with their NaN behaviour (in the form
    the compiler turns into single min and max instructions). */
template <typename V>
VLDSP_LANES_INLINE V minOf (V a, V b) noexcept
{
    return b < a ? b : a;
}

template <typename V>
VLDSP_LANES_INLINE V maxOf (V a, V b) noexcept
{
    return a < b ? b : a;
}

/** x limited to lo..hi; a NaN stays NaN. Also serves plain floats and doubles. */
template <typename V, typename T>
VLDSP_LANES_INLINE V clampOrNaN (V x, T lo, T hi) noexcept
{
    const V low = V {} + lo, high = V {} + hi;
    const V atLeastLow = low > x ? low : x;
    return high < atLeastLow ? high : atLeastLow;
}

/** Zero where the exponent bits are zero (zero or subnormal), the value elsewhere. */
template <typename V>
VLDSP_LANES_INLINE V flushSubnormal (V x) noexcept
{
    return ((typename BitsOf<V>::type) x & 0x7f800000) != 0 ? x : V {};
}

template <typename V>
VLDSP_LANES_INLINE auto toFloat (V x) noexcept
{
    return __builtin_convertvector (x, typename Lanes<widthOf<V>>::f32);
}

template <typename V>
VLDSP_LANES_INLINE auto widen (V x) noexcept
{
    using L = Lanes<widthOf<V>>;
    if constexpr (L::width == 4)
        return typename L::f64Pair { __builtin_convertvector (__builtin_shufflevector (x, x, 0, 1), typename L::f64),
                                     __builtin_convertvector (__builtin_shufflevector (x, x, 2, 3), typename L::f64) };
    else
        return typename L::f64Pair { __builtin_convertvector (__builtin_shufflevector (x, x, 0, 1, 2, 3), typename L::f64),
                                     __builtin_convertvector (__builtin_shufflevector (x, x, 4, 5, 6, 7), typename L::f64) };
}

/** Rounds to nearest, as a conversion of each double to float does. */
template <typename Pair>
VLDSP_LANES_INLINE auto narrow (Pair x) noexcept
{
    using L = Lanes<widthOf<decltype (x.lo)>>;
    const auto lo = __builtin_convertvector (x.lo, typename L::f32Half);
    const auto hi = __builtin_convertvector (x.hi, typename L::f32Half);
    if constexpr (L::width == 4)
        return typename L::f32 (__builtin_shufflevector (lo, hi, 0, 1, 2, 3));
    else
        return typename L::f32 (__builtin_shufflevector (lo, hi, 0, 1, 2, 3, 4, 5, 6, 7));
}

/** The 64-bit masks of a comparison of doubles, folded into one 32-bit mask per lane. */
template <typename Mask64>
VLDSP_LANES_INLINE auto foldMask (Mask64 lo, Mask64 hi) noexcept
{
    using L = Lanes<widthOf<Mask64>>;
    const auto a = (typename L::i32) lo, b = (typename L::i32) hi;
    if constexpr (L::width == 4)
        return typename L::i32 (__builtin_shufflevector (a, b, 0, 2, 4, 6));
    else
        return typename L::i32 (__builtin_shufflevector (a, b, 0, 2, 4, 6, 8, 10, 12, 14));
}
} // namespace vldsp::lanes
