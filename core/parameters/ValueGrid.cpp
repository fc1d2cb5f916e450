#include "core/parameters/ValueGrid.h"

#include <cmath>

namespace vl
{
namespace
{
    constexpr double stepsOfTravel = 1 << 20;

    // Enough significant digits for any float.
    constexpr int maximumDigits = 9;

    double roundToSignificantDigits (double value, int digits)
    {
        if (value == 0.0)
            return 0.0;

        const auto scale = std::pow (10.0, digits - 1 - (int) std::floor (std::log10 (std::abs (value))));
        return std::round (value * scale) / scale;
    }
} // namespace

ValueGrid::ValueGrid (juce::NormalisableRange<float> rangeIn) : range (std::move (rangeIn))
{
}

float ValueGrid::snap (float value) const noexcept
{
    if (! (value > range.start))
        return range.start;

    if (value >= range.end)
        return range.end;

    const auto stepOf = [this] (float v) { return std::round ((double) range.convertTo0to1 (v) * stepsOfTravel); };
    const auto step = stepOf (value);

    if (step <= 0.0)
        return range.start;

    if (step >= stepsOfTravel)
        return range.end;

    // A value is held when it and the value its position gives both lie in this step.
    const auto holds = [&] (float v)
    { return v >= range.start && v <= range.end && stepOf (v) == step && stepOf (range.convertFrom0to1 (range.convertTo0to1 (v))) == step; };

    const auto middle = range.convertFrom0to1 ((float) (step / stepsOfTravel));

    for (int digits = 1; digits <= maximumDigits; ++digits)
    {
        const auto candidate = (float) roundToSignificantDigits (middle, digits);

        if (holds (candidate))
            return candidate;
    }

    // Where the step is narrower than the floats there, its neighbours are tried.
    auto below = middle, above = middle;
    for (int i = 0; i < 4; ++i)
    {
        below = std::nextafter (below, range.start);
        above = std::nextafter (above, range.end);

        if (holds (below))
            return below;

        if (holds (above))
            return above;
    }

    return middle;
}

juce::NormalisableRange<float> withValueGrid (const juce::NormalisableRange<float>& range)
{
    const ValueGrid grid (range);
    juce::NormalisableRange<float> gridded (range.start, range.end, {}, {},
                                            [grid] (float, float, float value) { return grid.snap (value); });
    gridded.interval = range.interval;
    gridded.skew = range.skew;
    gridded.symmetricSkew = range.symmetricSkew;
    return gridded;
}
} // namespace vl
