/*
 * Converts decibels to linear gain and builds a gain parameter on a cubic range. The range maps a
 * position p to maximum × p³ and maps a gain back by cube root, snapping gains to a value grid.
 * getText runs a position through that range and prints decibels. The text readers go the other
 * way, through parseDecibels and decibelsToGain. When text is refused, the parameter keeps its
 * current position.
 */
#include "core/parameters/AudioParameterGain.h"

#include "core/parameters/StrictTextParameters.h"
#include "core/parameters/ValueGrid.h"
#include "core/parameters/ValueText.h"

#include <cmath>

float decibelsToGain (float decibels) noexcept
{
    // Multiplying by 0.05 divides by 20, so 6 dB gives 10^0.3 ≈ 1.995. Anything at or below -100
    // dB becomes exact silence rather than 1e-5.
    return decibels > -100.0f ? std::pow (10.0f, decibels * 0.05f) : 0.0f;
}

namespace
{
// The unused first argument is the range start, which is 0 here. Example: end 1.995 at position
// 0.5 gives 1.995 × 0.125 ≈ 0.249.
float cubicGainFrom0To1 (float, float end, float position) { return end * position * position * position; }

float cubicGainTo0To1 (float, float end, float gain)
{
    const auto ratio = gain / end;

    // The negated comparison sends a NaN ratio and any zero or negative gain to position 0.
    if (! (ratio > 0.0f))
        return 0.0f;

    // Ratios of 1 or more are held at the top, so a gain above the maximum reads as position 1.
    // Below that, the cube root undoes cubicGainFrom0To1.
    return ratio >= 1.0f ? 1.0f : std::pow (ratio, 0.33333334f);
}

juce::NormalisableRange<float>::ValueRemapFunction cubicGainGrid (float maximumGain)
{
    const vl::ValueGrid grid (0.0f, maximumGain, cubicGainFrom0To1, cubicGainTo0To1);
    // The lambda captures the grid by value, so each remap function carries its own copy of it.
    return [grid] (float, float, float gain) { return grid.snap (gain); };
}
} // namespace

CubicGainRange::CubicGainRange (float maximumGain)
    : juce::NormalisableRange<float> (0.0f, maximumGain, cubicGainFrom0To1, cubicGainTo0To1, cubicGainGrid (maximumGain))
{
}

AudioParameterGain::AudioParameterGain (const juce::ParameterID& parameterID, const juce::String& name,
                                        float maximumDecibels, float defaultDecibels)
    : juce::AudioParameterFloat (parameterID, name, CubicGainRange (decibelsToGain (maximumDecibels)),
                                 decibelsToGain (defaultDecibels))
{
}

juce::String AudioParameterGain::getText (float position, int) const
{
    // NaN or infinite positions are read as 0, so they show as -INF dB.
    const auto clamped = std::isfinite (position) ? juce::jlimit (0.0f, 1.0f, position) : 0.0f;
    const auto gain = convertFrom0to1 (clamped);
    // The floor of -100 dB matches decibelsToGain, so any gain at or below 1e-5 prints as -INF dB.
    const auto decibels = gain > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (gain)) : -100.0f;

    if (decibels <= -100.0f)
        return "-INF dB";

    // Example: gain 0.5 gives 20 × log10 0.5 ≈ -6.02, which prints as "-6.02 dB". Zero and above
    // get a plus sign, as in "+0.00 dB".
    return (decibels >= 0.0f ? "+" : "") + juce::String (decibels, 2) + " dB";
}

float AudioParameterGain::getValueForText (const juce::String& text) const
{
    return normalisedValueForText (text).value_or (vl::currentPositionOf (*this));
}

std::optional<float> AudioParameterGain::normalisedValueForText (const juce::String& text) const
{
    const auto trimmed = text.trim();

    if (trimmed.startsWithIgnoreCase ("-INF"))
    {
        // After "-INF", only nothing or "dB" may follow. "-INFx" is refused rather than read as a
        // number.
        const auto unit = trimmed.substring (4).trim();
        return unit.isEmpty() || unit.equalsIgnoreCase ("dB") ? std::optional<float> (0.0f) : std::nullopt;
    }

    if (const auto decibels = parseDecibels (trimmed))
        return convertTo0to1 (decibelsToGain (*decibels));

    return std::nullopt;
}
