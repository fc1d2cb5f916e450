#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace vl::clap
{
/** A parameter that can tell that a text is no value of it. The framework's getValueForText
    has to answer some value for every text; for a parameter that also derives from this,
    the adapter's "text_to_value" answers false for a text it refuses, so that the host shows
    its own error instead of taking a value the user never typed. */
class ParameterTextReader
{
public:
    virtual ~ParameterTextReader() = default;

    /** The normalised value (0..1) the text stands for, or nothing for a text that is none. */
    virtual std::optional<float> normalisedValueForText (const juce::String& text) const = 0;
};
} // namespace vl::clap
