/*
 * The three parameter kinds answer text in two steps. normalisedValueForText returns a position or
 * nothing. getValueForText falls back to the current position when there is nothing, so unreadable
 * text leaves the parameter where it is.
 */
#include "core/parameters/StrictTextParameters.h"

namespace vl
{
StrictFloatParameter::StrictFloatParameter (const juce::ParameterID& parameterID, const juce::String& name,
                                            juce::NormalisableRange<float> range, float defaultValue,
                                            const juce::AudioParameterFloatAttributes& attributes,
                                            ValueTextParser parserToUse)
    : juce::AudioParameterFloat (parameterID, name, range, defaultValue, attributes),
      parser (parserToUse)
{
}

float StrictFloatParameter::getValueForText (const juce::String& text) const
{
    return normalisedValueForText (text).value_or (currentPositionOf (*this));
}

std::optional<float> StrictFloatParameter::normalisedValueForText (const juce::String& text) const
{
    // The parser returns a value in the parameter's own unit, and convertTo0to1 maps it onto the
    // range. Example: 50 on the 0..100 percent range gives 0.5.
    if (const auto value = parser (text))
        return convertTo0to1 (*value);

    return std::nullopt;
}

float StrictChoiceParameter::getValueForText (const juce::String& text) const
{
    return normalisedValueForText (text).value_or (currentPositionOf (*this));
}

std::optional<float> StrictChoiceParameter::normalisedValueForText (const juce::String& text) const
{
    const auto trimmed = text.trim();

    // Both sides are trimmed and compared without letter case, so " gate+trig " gives index 1 of
    // three, which convertTo0to1 turns into 0.5. When two names match, the first one wins.
    for (int i = 0; i < choices.size(); ++i)
        if (trimmed.equalsIgnoreCase (choices[i].trim()))
            return convertTo0to1 ((float) i);

    return std::nullopt;
}

float StrictBoolParameter::getValueForText (const juce::String& text) const
{
    return normalisedValueForText (text).value_or (currentPositionOf (*this));
}

std::optional<float> StrictBoolParameter::normalisedValueForText (const juce::String& text) const
{
    static const juce::StringArray onTexts { "on", "yes", "true", "1" };
    static const juce::StringArray offTexts { "off", "no", "false", "0" };

    const auto trimmed = text.trim();

    // The second argument makes the lookup ignore case, so "YES" or "True" count. Any other text,
    // such as "enabled", gets no value.
    if (onTexts.contains (trimmed, true))
        return 1.0f;

    if (offTexts.contains (trimmed, true))
        return 0.0f;

    return std::nullopt;
}
} // namespace vl
