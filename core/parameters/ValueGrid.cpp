#include "core/parameters/ValueGrid.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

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

    /** The first candidate: the power of ten to round the middle to, the coarsest up to `most`
        (the middle's own) with a multiple between `lowest` and `highest` (within a few units
        in the last place) or a finer one that gives the same candidate, and the candidate in
        units of that power where it is known already, else NaN. For bounds no narrower than
        10^-7 of their size, so that the multiples count in 64 bits and the first candidate has
        at most nine digits. */
    struct FirstTry
    {
        int power;
        double multiple;
    };

    FirstTry firstTryBetween (const PowersOfTen& powers, double lowest, double highest, int most) noexcept
    {
        constexpr auto unknown = std::numeric_limits<double>::quiet_NaN();
        const auto finest = std::min (most, decimalExponentOf (powers, highest - lowest));
        if (finest == most)
            return { most, unknown };

        // Bounds narrower than 10^(finest + 1) hold at most one multiple of it, the one nearest
        // to their middle. Where that one is a multiple of 10^(finest + 2) too, the middle
        // rounded to the coarsest power with a multiple here gives it, and so does every finer
        // power down to 10^(finest + 2). Adding and taking away 1.5 x 2^52 rounds to a whole
        // number.
        const auto scale = powerOfTen (powers, -(finest + 1));
        const auto x = 0.5 * (lowest + highest) * scale;
        const auto nearest = (x + 0x1.8p52) - 0x1.8p52;
        if (! (std::abs (x - nearest) <= 0.5 * (highest - lowest) * scale))
            return { finest, unknown };

        const auto coarser = finest + 1 < most && (std::uint64_t) std::abs (nearest) % 10 == 0;
        return { finest + 1, coarser ? nearest : unknown };
    }

    /** Two floats in one word, so that a thread reads both of one store. */
    std::uint64_t packed (float high, float low) noexcept
    {
        std::uint32_t a, b;
        std::memcpy (&a, &high, sizeof (a));
        std::memcpy (&b, &low, sizeof (b));
        return (std::uint64_t) a << 32 | b;
    }

    std::pair<float, float> unpacked (std::uint64_t word) noexcept
    {
        const auto a = (std::uint32_t) (word >> 32), b = (std::uint32_t) word;
        std::pair<float, float> pair;
        std::memcpy (&pair.first, &a, sizeof (a));
        std::memcpy (&pair.second, &b, sizeof (b));
        return pair;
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

    /** A step of the travel and the positions that round to it: from `low` up to, not
        including, `high`, both exact (the step's number and a half take 21 bits), so that two
        comparisons tell what stepAt's rounding would. */
    struct Step
    {
        double index;
        float low, high;

        explicit Step (double i) noexcept
            : index (i), low ((float) ((i - 0.5) / stepsOfTravel)), high ((float) ((i + 0.5) / stepsOfTravel))
        {
        }

        bool contains (float position) const noexcept { return position >= low && position < high; }
    };

    /** A value and its position. */
    struct Converted
    {
        float value, position;
    };

    /** Whether `value` lies in `step` and so does `echo`, the value its position gives back.
        The value being snapped comes `given` with its position, converted already. */
    template <typename Mapping>
    bool holds (const Mapping& mapping, float value, const Step& step, const Converted& given, float& echo) noexcept
    {
        if (! (value >= mapping.start && value <= mapping.end))
            return false;

        const auto position = value == given.value ? given.position : mapping.positionOf (value);
        if (! step.contains (position))
            return false;

        echo = mapping.valueAt (position);
        return echo == value || step.contains (mapping.positionOf (echo));
    }

    /** q x 10^k as fl32 (fl64 (q / 10^-k)) gives it, mostly without the division: the product
        lies within six units in the last place of the quotient, so both give one float unless
        a midpoint between two floats lies within sixteen units of the product (for products
        in the floats' normal range, where the candidates lie). */
    float timesPowerOfTen (const PowersOfTen& powers, double q, int k) noexcept
    {
        const auto product = q * powerOfTen (powers, k);
        std::uint64_t bits;
        std::memcpy (&bits, &product, sizeof (bits));

        // The 29 bits below a float's last place: 2^28 is a midpoint.
        constexpr std::uint64_t belowFloat = (1u << 29) - 1, midpoint = 1u << 28, margin = 16;
        if ((bits & belowFloat) - (midpoint - margin) <= 2 * margin)
            return (float) (q / powerOfTen (powers, -k));

        return (float) product;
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

    /** Values that every value the step holds lies between. */
    struct Bounds
    {
        double lowest, highest;
    };

    /** The values at the step's edges, widened by more than the conversions' rounding: some
        eight units in the last place of the values and of the range's start. */
    template <typename Mapping>
    Bounds boundsOf (const Mapping& mapping, const Step& step, float middle) noexcept
    {
        double lowEdge, highEdge;
        edgesOf (mapping, step.index, middle, lowEdge, highEdge);
        const auto slack = (std::abs (lowEdge) + std::abs (highEdge) + 2.0 * std::abs ((double) mapping.start)) * 0x1p-21;
        return { lowEdge - slack, highEdge + slack };
    }

    /** A linear position is (value - start) / (end - start), whose two roundings move it by
        less than 2^-23 of itself: a value whose position lies in the step lies between the
        step's edges moved out by 2^-22 of their distance from the start. Far narrower than the
        general slack, so that fewer candidates beyond the step are tried. */
    Bounds boundsOf (const LinearMapping& mapping, const Step& step, float) noexcept
    {
        const auto width = (double) (mapping.end - mapping.start);
        return { mapping.start + width * step.low * (1.0 - 0x1p-22), mapping.start + width * step.high * (1.0 + 0x1p-22) };
    }

    template <typename Mapping>
    Snapped heldValue (const Mapping& mapping, float value) noexcept
    {
        const auto start = mapping.start, end = mapping.end;

        if (! (value > start))
            return { start, start, true };

        if (value >= end)
            return { end, end, true };

        const Converted given { value, mapping.positionOf (value) };
        const auto step = stepAt (given.position);

        if (step <= 0.0)
            return { start, start, true };

        if (step >= stepsOfTravel)
            return { end, end, true };

        const Step within (step);
        const auto middle = mapping.valueAt ((float) (step / stepsOfTravel));
        Snapped found { middle, middle, true };

        if (middle == 0.0f)
        {
            found.heldInItsStep = holds (mapping, 0.0f, within, given, found.echo);
            found.held = found.heldInItsStep ? 0.0f : middle;
            return found;
        }

        // No value with fewer digits than the coarsest power of ten with a multiple between
        // the bounds allows lies in the step; from there the middle is rounded to more and
        // more digits until it lies in the step.
        const auto& powers = powersOfTen;
        const auto exponent = decimalExponentOf (powers, std::abs ((double) middle));
        const auto bounds = boundsOf (mapping, within, middle);
        const auto first = firstTryBetween (powers, bounds.lowest, bounds.highest, exponent);

        // Where the step is narrower than the floats there, several of these are one float.
        auto tried = std::numeric_limits<float>::quiet_NaN();
        for (auto power = first.power; power > exponent - maximumDigits; --power)
        {
            const auto multiple = power == first.power && ! std::isnan (first.multiple)
                                      ? first.multiple
                                      : roundHalfAwayFromZero ((double) middle * powerOfTen (powers, -power));
            const auto candidate = timesPowerOfTen (powers, multiple, power);

            if (candidate != tried && holds (mapping, candidate, within, given, found.echo))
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
    const auto [echo, held] = unpacked (lastSnap.load (std::memory_order_relaxed));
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
