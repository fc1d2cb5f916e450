/*
 * Implements a parameter that stores one atomic normalised position, which the host sees as a
 * plain 0..1 range. The position is read in one of two ways: as a free value on a skewed range,
 * or, while the synced flag is set, as an index into the tempo-division tables. setSynced changes
 * only the flag, so the same stored position is read the other way afterwards. The frequency
 * variant counts divisions from position 0 upward. The time variant mirrors the position, so
 * position 0 means the last division.
 */
#include "core/parameters/SyncedParameter.h"

#include "core/parameters/TempoSyncTable.h"
#include "core/parameters/ValueText.h"

#include <cmath>

namespace vl
{
namespace
{
juce::String cutToLength (juce::String text, int maximumLength)
{
    // A maximum length of zero or less means no limit.
    return maximumLength > 0 ? text.substring (0, maximumLength) : text;
}

juce::String withoutBlanks (const juce::String& text) { return text.removeCharacters (" \t"); }
} // namespace

SyncedRangeParameter::SyncedRangeParameter (const juce::ParameterID& parameterID, const juce::String& name,
                                            float minimum, float maximum, float skew)
    : juce::RangedAudioParameter (parameterID, name),
      unitRange (0.0f, 1.0f, 0.0f, 1.0f),
      frequencyRange (minimum, maximum, 0.0f, skew, false),
      divisionMultipliers (syncDivisionMultipliers),
      divisionNames (syncDivisionNames),
      // The tree reports the default as the starting value without setting it, so the
      // parameter starts there too.
      value (getDefaultValue())
{
}

float SyncedRangeParameter::getValue() const { return value.load (std::memory_order_relaxed); }

void SyncedRangeParameter::setValue (float newValue)
{
    // A non-finite value is replaced by the default. A finite value outside 0..1 is stored as
    // given and clamped only when it is read.
    value.store (std::isfinite (newValue) ? newValue : getDefaultValue(), std::memory_order_relaxed);
}

float SyncedRangeParameter::getDefaultValue() const { return juce::jlimit (0.0f, 1.0f, frequencyRange.start); }

// The host sees only this 0..1 range. getText and the readers turn it into hertz, seconds or a
// division.
const juce::NormalisableRange<float>& SyncedRangeParameter::getNormalisableRange() const { return unitRange; }

void SyncedRangeParameter::setSynced (bool shouldBeSynced) { synced.store (shouldBeSynced, std::memory_order_relaxed); }

float SyncedRangeParameter::getValueForText (const juce::String& text) const
{
    // Refused text keeps the current position.
    return normalisedValueForText (text).value_or (getValue());
}

int SyncedRangeParameter::divisionIndexFor (float position) const noexcept
{
    // Example: with 5 names, last is 4. Position 0.6 scales to 2.4, which gives index 2. Position
    // 1.2 scales to 4.8, which fails the upper bound and gives -1.
    const auto last = (float) (divisionNames.size() - 1);
    const auto scaled = last * position;

    // Checked as a float first, so no out-of-range value is ever converted to an int.
    if (! (scaled > -0.5f && scaled < last + 0.5f))
        return -1;

    const auto index = (int) std::nearbyint (scaled);
    // The index is also checked against the multiplier table, so the shorter of the two tables
    // bounds the result.
    return index >= 0 && index < divisionMultipliers.size() ? index : -1;
}

std::optional<float> SyncedRangeParameter::positionForDivisionName (const juce::String& text, bool fromEnd) const
{
    // Blanks and tabs are stripped from both sides and case is ignored, so a name matches whether
    // or not it is typed with spaces.
    const auto wanted = withoutBlanks (text);
    const auto last = divisionNames.size() - 1;

    for (int i = 0; i <= last; ++i)
        if (wanted.equalsIgnoreCase (withoutBlanks (divisionNames[i])))
            return (float) (fromEnd ? last - i : i) / (float) last;

    return std::nullopt;
}

float SyncedRangeParameter::clampedPosition (float position) noexcept
{
    // NaN and infinity read as position 0.
    return std::isfinite (position) ? juce::jlimit (0.0f, 1.0f, position) : 0.0f;
}

//==============================================================================
SyncedFrequencyParameter::SyncedFrequencyParameter (const juce::ParameterID& parameterID, const juce::String& name,
                                                    float minimumHz, float maximumHz, float skew)
    : SyncedRangeParameter (parameterID, name, minimumHz, maximumHz, skew)
{
}

juce::String SyncedFrequencyParameter::getText (float position, int maximumLength) const
{
    // While synced, a position that maps to no division gives an empty text. Division names are
    // not cut to the maximum length.
    if (synced.load (std::memory_order_relaxed))
    {
        const auto index = divisionIndexFor (position);
        return index >= 0 ? divisionNames[index] : juce::String();
    }

    const auto hertz = frequencyRange.convertFrom0to1 (clampedPosition (position));
    // Example: position 0 on the 0.1..30 Hz range prints as "0.10Hz".
    return cutToLength (juce::String (hertz, 2) + "Hz", maximumLength);
}

std::optional<float> SyncedFrequencyParameter::normalisedValueForText (const juce::String& text) const
{
    // Division names are tried before numbers whether or not the parameter is synced, so a
    // matching name always returns a division position.
    if (const auto position = positionForDivisionName (text, false))
        return position;

    if (const auto hertz = parseHertz (text))
        return frequencyRange.convertTo0to1 (frequencyRange.snapToLegalValue (*hertz));

    return std::nullopt;
}

float SyncedFrequencyParameter::getCurrentRate() const noexcept
{
    const auto position = value.load (std::memory_order_relaxed);

    if (synced.load (std::memory_order_relaxed))
    {
        const auto index = divisionIndexFor (position);
        // While synced, the rate is the division's entry in the multiplier table rather than a
        // hertz value. A position outside the divisions gives 0.
        return index >= 0 ? divisionMultipliers.getUnchecked (index) : 0.0f;
    }

    return frequencyRange.convertFrom0to1 (clampedPosition (position));
}

//==============================================================================
juce::String SyncedTimeParameter::getText (float position, int maximumLength) const
{
    if (synced.load (std::memory_order_relaxed))
    {
        // Mirroring the position reverses the divisions over the travel, matching
        // positionForDivisionName called with fromEnd.
        const auto index = divisionIndexFor (1.0f - position);
        return index >= 0 ? divisionNames[index] : juce::String();
    }

    const auto seconds = frequencyRange.convertFrom0to1 (clampedPosition (position));
    // The free range is read as seconds and printed with two decimals, as in "0.50s".
    return cutToLength (juce::String (seconds, 2) + "s", maximumLength);
}

std::optional<float> SyncedTimeParameter::normalisedValueForText (const juce::String& text) const
{
    if (const auto position = positionForDivisionName (text, true))
        return position;

    // Only the unit "s" is listed, at factor 1, before the value is clamped to the range.
    if (const auto seconds = parseNumberWithUnit (text, { { "s", 1.0 } }))
        return frequencyRange.convertTo0to1 (frequencyRange.snapToLegalValue (*seconds));

    return std::nullopt;
}
} // namespace vl
