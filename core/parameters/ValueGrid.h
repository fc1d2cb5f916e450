#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace vl
{
/** The values a continuous parameter holds. Its travel is cut into 2^20 equal steps of
    normalised position, and each step holds one value: the decimal with the fewest digits
    among the values of that step (a whole number where the step has one), or else the value
    at its middle. Every held value goes to its normalised position and back unchanged, bit
    for bit, so what a host reads, what a document stores and what loading it sets are one
    number, and a default such as 141 ms stays 141. A millionth of the travel is far below
    what can be heard or shown. */
class ValueGrid
{
public:
    /** The grid over a range's own conversions (its snapping is not used). */
    explicit ValueGrid (juce::NormalisableRange<float> range);

    /** The held value nearest to `value`; the range's ends are held as they are, NaN gives
        the start. */
    float snap (float value) const noexcept;

private:
    juce::NormalisableRange<float> range;
};

/** A range with the same start, end, interval and skew whose values snap to its grid. For
    ranges without conversion functions of their own. */
juce::NormalisableRange<float> withValueGrid (const juce::NormalisableRange<float>& range);
} // namespace vl
