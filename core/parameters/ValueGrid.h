#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

namespace vl
{
/** The values a continuous parameter holds. Its travel is cut into 2^20 equal steps of
    normalised position, and each step holds one value: the decimal with the fewest digits
    among the values of that step (a whole number where the step has one). Every held value
    goes to its normalised position and back unchanged, bit for bit, so what a host reads,
    what a document stores and what loading it sets are one number, and a default such as
    141 ms stays 141. A millionth of the travel is far below what can be heard or shown.
    A position reads as the value held by the step its converted value falls in: where a
    range is steep, the conversions' rounding puts the middles of some steps into the next
    one (2.5 to 5 % of the steps of Cutoff, Attack, Decay and Release), whose value they read. */
class ValueGrid
{
public:
    /** A range's conversion between a value and its position 0..1, given its start and end. */
    using Conversion = float (*) (float start, float end, float value);

    /** The grid over the framework's own mapping of start .. end with this skew (symmetric
        skew off). */
    ValueGrid (float start, float end, float skew);

    /** The grid over a mapping of a range's own. */
    ValueGrid (float start, float end, Conversion from0To1, Conversion to0To1);

    ValueGrid (const ValueGrid& other);

    /** The held value nearest to `value`; the range's ends are held as they are, NaN gives
        the start. Any thread. */
    float snap (float value) const noexcept;

private:
    [[gnu::noinline]] float snapAnew (float value) const noexcept;

    float start, end, skew = 1.0f;
    Conversion from0To1 = nullptr, to0To1 = nullptr;

    /** The value last snapped to, in the low half, and its echo: both snap to it. */
    mutable std::atomic<std::uint64_t> lastSnap;
};

/** A range with the same start, end, interval and skew whose values snap to its grid. For
    ranges without conversion functions of their own and with symmetric skew off. */
juce::NormalisableRange<float> withValueGrid (const juce::NormalisableRange<float>& range);
} // namespace vl
