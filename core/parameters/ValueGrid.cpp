#include "core/parameters/ValueGrid.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace vl
{
namespace
{
    constexpr double stepsOfTravel = 1 << 20;

    // Enough significant digits for any float.
    constexpr int maximumDigits = 9;

    /** std::round for magnitudes below 2^62, without the library call, which costs more than
        the rest of a candidate's arithmetic. */
    double roundHalfAwayFromZero (double x) noexcept
    {
        const auto whole = (double) (long long) x;
        const auto rest = x - whole;
        return whole + (rest >= 0.5 ? 1.0 : 0.0) - (rest <= -0.5 ? 1.0 : 0.0);
    }

    float clampedTo0To1 (float v) noexcept { return v < 0.0f ? 0.0f : (1.0f < v ? 1.0f : v); }

    /** 10^k as std::pow gives it, from a table: the scales of every float's digits lie
        within, 10^-38 for the largest float's first digit to 10^53 for the ninth of the
        smallest. */
    constexpr int powersReach = 64;
    using PowersOfTen = std::array<double, 2 * powersReach + 1>;

    const PowersOfTen powersOfTen = []
    {
        PowersOfTen powers {};
        for (int k = -powersReach; k <= powersReach; ++k)
            powers[(size_t) (k + powersReach)] = std::pow (10.0, k);
        return powers;
    }();

    double powerOfTen (const PowersOfTen& powers, int k) noexcept { return powers[(size_t) (k + powersReach)]; }

    int binaryExponentOf (double positive) noexcept
    {
        std::uint64_t bits;
        std::memcpy (&bits, &positive, sizeof (bits));
        return (int) ((bits >> 52) & 0x7ff) - 1023;
    }

    /** floor (log10 (magnitude)) from the table; exactly so for a float's magnitude. */
    int decimalExponentOf (const PowersOfTen& powers, double magnitude) noexcept
    {
        // floor (e x log10 2), one below the answer or the answer itself.
        auto k = (binaryExponentOf (magnitude) * 1233) >> 12;
        if (magnitude >= powerOfTen (powers, k + 1))
            ++k;
        return k;
    }

    /** The largest k up to `most` with a multiple of 10^k between `lowest` and `highest`
        (within a few units in the last place), for bounds no narrower than a millionth of
        their size, so that fewer than 32 powers lie between and the multiples count in 64
        bits. */
    int coarsestPowerOfTenBetween (const PowersOfTen& powers, double lowest, double highest, int most) noexcept
    {
        // Whether the multiple of 10^k nearest to the bounds' middle lies within half their
        // width of it, without a branch: adding and taking away 1.5 x 2^52 rounds to a whole
        // number.
        const auto middle = 0.5 * (lowest + highest), halfWidth = 0.5 * (highest - lowest);
        const auto hasMultiple = [&] (int k)
        {
            const auto scale = powerOfTen (powers, -k);
            const auto x = middle * scale;
            return std::abs (x - ((x + 0x1.8p52) - 0x1.8p52)) <= halfWidth * scale;
        };

        // Every power up to the answer has a multiple there: the powers above the width's own
        // are tried at once, without a branch apiece, and the first without a multiple ends
        // the run. (One beyond it with a multiple again lies within the rounding; going on
        // would only try too few digits first.)
        const auto finest = std::min (most, decimalExponentOf (powers, highest - lowest));
        unsigned withMultiple = 0;
        for (int k = finest + 1; k <= most; ++k)
            withMultiple |= (unsigned) hasMultiple (k) << (k - finest - 1);
        return finest + __builtin_ctz (~withMultiple);
    }

    std::uint64_t packed (float echo, float held) noexcept
    {
        std::uint32_t a, b;
        std::memcpy (&a, &echo, sizeof (a));
        std::memcpy (&b, &held, sizeof (b));
        return (std::uint64_t) a << 32 | b;
    }

    // The range's conversions between a value and its position, as the framework's range
    // does them, bit for bit: linear, skewed, or with functions of its own. Only values from
    // start to end and positions from 0 to 1 are converted, where the framework's clamping
    // changes nothing.
    struct LinearMapping
    {
        float start, end;

        float positionOf (float value) const noexcept { return (value - start) / (end - start); }
        float valueAt (float position) const noexcept { return start + (end - start) * position; }
    };

    struct SkewedMapping
    {
        float start, end, skew;

        float positionOf (float value) const noexcept { return std::pow ((value - start) / (end - start), skew); }

        float valueAt (float position) const noexcept
        {
            return start + (end - start) * (position > 0.0f ? std::exp (std::log (position) / skew) : position);
        }
    };

    struct OwnMapping
    {
        float start, end;
        ValueGrid::Conversion from0To1, to0To1;

        float positionOf (float value) const noexcept { return clampedTo0To1 (to0To1 (start, end, value)); }
        float valueAt (float position) const noexcept { return from0To1 (start, end, clampedTo0To1 (position)); }
    };

    struct Snapped
    {
        float held;
        float echo;          // the value its position gives back
        bool heldInItsStep;  // else it is the middle of a step that holds no value
    };

    /** The step of a position: its 24 bits and a half add up exactly, so this rounds as
        std::round does. */
    double stepAt (float position) noexcept
    {
        return (double) (long long) ((double) position * stepsOfTravel + 0.5);
    }

    template <typename Mapping>
    double stepOf (const Mapping& mapping, float value) noexcept
    {
        return stepAt (mapping.positionOf (value));
    }

    /** Whether `value` lies in `step` and so does `echo`, the value its position gives. */
    template <typename Mapping>
    bool holds (const Mapping& mapping, float value, double step, float& echo) noexcept
    {
        if (! (value >= mapping.start && value <= mapping.end))
            return false;

        const auto position = mapping.positionOf (value);
        echo = mapping.valueAt (position);
        return stepAt (position) == step && (echo == value || stepOf (mapping, echo) == step);
    }

    /** The values at the edges of a step, or values beyond them. */
    template <typename Mapping>
    void edgesOf (const Mapping& mapping, double step, float, double& low, double& high) noexcept
    {
        low = (double) mapping.valueAt ((float) ((step - 0.5) / stepsOfTravel));
        high = (double) mapping.valueAt ((float) ((step + 0.5) / stepsOfTravel));
    }

    /** Past the first thousandth of the travel, without converting: the distance u from the
        start grows as p^n, so half a step either way moves it by at most
        u n h (1 + |n - 1| h), with h = 0.5 / step, for h below 1/1024. */
    void edgesOf (const SkewedMapping& mapping, double step, float middle, double& low, double& high) noexcept
    {
        if (step < 1024.0)
        {
            edgesOf<SkewedMapping> (mapping, step, middle, low, high);
            return;
        }

        const auto n = 1.0 / (double) mapping.skew, h = 0.5 / step;
        const auto distance = ((double) middle - (double) mapping.start) * n * h * (1.0 + std::abs (n - 1.0) * h) * 1.001;
        low = (double) middle - distance;
        high = (double) middle + distance;
    }

    template <typename Mapping>
    Snapped heldValue (const Mapping& mapping, float value) noexcept
    {
        const auto start = mapping.start, end = mapping.end;

        if (! (value > start))
            return { start, start, true };

        if (value >= end)
            return { end, end, true };

        const auto step = stepOf (mapping, value);

        if (step <= 0.0)
            return { start, start, true };

        if (step >= stepsOfTravel)
            return { end, end, true };

        const auto middle = mapping.valueAt ((float) (step / stepsOfTravel));
        Snapped found { middle, middle, true };

        if (middle == 0.0f)
        {
            found.heldInItsStep = holds (mapping, 0.0f, step, found.echo);
            found.held = found.heldInItsStep ? 0.0f : middle;
            return found;
        }

        // The step lies between its edges, and between these bounds, which are wider than the
        // conversions' rounding: some eight units in the last place of the values and of the
        // range's start.
        double lowEdge, highEdge;
        edgesOf (mapping, step, middle, lowEdge, highEdge);
        const auto slack = (std::abs (lowEdge) + std::abs (highEdge) + 2.0 * std::abs ((double) start)) * 0x1p-21;

        // No value with fewer digits than the coarsest power of ten with a multiple between
        // the bounds allows lies in the step; from there the middle is rounded to more and
        // more digits until it lies in the step.
        const auto& powers = powersOfTen;
        const auto exponent = decimalExponentOf (powers, std::abs ((double) middle));
        const auto power = coarsestPowerOfTenBetween (powers, lowEdge - slack, highEdge + slack, exponent);

        // Where the step is narrower than the floats there, several of these are one float.
        auto tried = std::numeric_limits<float>::quiet_NaN();
        for (int digits = exponent - power + 1; digits <= maximumDigits; ++digits)
        {
            const auto scale = powerOfTen (powers, digits - 1 - exponent);
            const auto candidate = (float) (roundHalfAwayFromZero ((double) middle * scale) / scale);

            if (candidate != tried && holds (mapping, candidate, step, found.echo))
            {
                found.held = candidate;
                return found;
            }

            tried = candidate;
        }

        // A step narrower than the floats there: its middle lies in another step.
        found.heldInItsStep = false;
        return found;
    }
} // namespace

ValueGrid::ValueGrid (float startIn, float endIn, float skewIn)
    : start (startIn), end (endIn), skew (skewIn), lastSnap (packed (startIn, startIn))
{
}

ValueGrid::ValueGrid (float startIn, float endIn, Conversion from0To1In, Conversion to0To1In)
    : start (startIn), end (endIn), from0To1 (from0To1In), to0To1 (to0To1In), lastSnap (packed (startIn, startIn))
{
}

ValueGrid::ValueGrid (const ValueGrid& other)
    : start (other.start), end (other.end), skew (other.skew), from0To1 (other.from0To1), to0To1 (other.to0To1),
      lastSnap (other.lastSnap.load (std::memory_order_relaxed))
{
}

float ValueGrid::snap (float value) const noexcept
{
    // A parameter snaps the same value over and over: the value it holds, and what its
    // position gives back, on the way from a host or a control to the parameter and into
    // the parameter tree.
    const auto last = lastSnap.load (std::memory_order_relaxed);
    float echo, held;
    const auto echoBits = (std::uint32_t) (last >> 32), heldBits = (std::uint32_t) last;
    std::memcpy (&echo, &echoBits, sizeof (echo));
    std::memcpy (&held, &heldBits, sizeof (held));

    return value == held || value == echo ? held : snapAnew (value);
}

float ValueGrid::snapAnew (float value) const noexcept
{
    const auto snapped = from0To1 != nullptr ? heldValue (OwnMapping { start, end, from0To1, to0To1 }, value)
                         : skew == 1.0f      ? heldValue (LinearMapping { start, end }, value)
                                             : heldValue (SkewedMapping { start, end, skew }, value);

    if (snapped.heldInItsStep)
        lastSnap.store (packed (snapped.echo, snapped.held), std::memory_order_relaxed);

    return snapped.held;
}

juce::NormalisableRange<float> withValueGrid (const juce::NormalisableRange<float>& range)
{
    jassert (! range.symmetricSkew);
    const ValueGrid grid (range.start, range.end, range.skew);
    juce::NormalisableRange<float> gridded (range.start, range.end, {}, {},
                                            [grid] (float, float, float value) { return grid.snap (value); });
    gridded.interval = range.interval;
    gridded.skew = range.skew;
    gridded.symmetricSkew = range.symmetricSkew;
    return gridded;
}
} // namespace vl
