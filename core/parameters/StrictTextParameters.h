#pragma once

#include "platform/clap/ParameterTextReader.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace vl
{
/** Reads a value text back into the parameter's own unit; no value when the text is not
    one this parameter understands. */
using ValueTextParser = std::optional<float> (*) (const juce::String& text);

/** The parameter's normalised value, the answer to a text that is refused. (The framework's
    parameter classes keep `getValue` private, so it is reached through the base.) */
inline float currentPositionOf (const juce::AudioProcessorParameter& parameter) { return parameter.getValue(); }

/** The framework's float, choice and switch parameters, except that text a host or the
    editor hands back which the parameter does not understand leaves the parameter where it
    is, rather than turning into the range's start; a host asking through "text_to_value"
    is told that the text is no value. */
class StrictFloatParameter : public juce::AudioParameterFloat,
                             public clap::ParameterTextReader
{
public:
    StrictFloatParameter (const juce::ParameterID& parameterID, const juce::String& name,
                          juce::NormalisableRange<float> range, float defaultValue,
                          const juce::AudioParameterFloatAttributes& attributes,
                          ValueTextParser parser);

    float getValueForText (const juce::String& text) const override;
    std::optional<float> normalisedValueForText (const juce::String& text) const override;

private:
    ValueTextParser parser;
};

/** Accepts a choice's name (letter case and surrounding blanks ignored). */
class StrictChoiceParameter : public juce::AudioParameterChoice,
                              public clap::ParameterTextReader
{
public:
    using juce::AudioParameterChoice::AudioParameterChoice;

    float getValueForText (const juce::String& text) const override;
    std::optional<float> normalisedValueForText (const juce::String& text) const override;
};

/** Accepts "On", "Off" and their usual spellings ("yes", "no", "true", "false", "1", "0"). */
class StrictBoolParameter : public juce::AudioParameterBool,
                            public clap::ParameterTextReader
{
public:
    using juce::AudioParameterBool::AudioParameterBool;

    float getValueForText (const juce::String& text) const override;
    std::optional<float> normalisedValueForText (const juce::String& text) const override;
};
} // namespace vl
