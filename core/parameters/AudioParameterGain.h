#pragma once

#include "platform/clap/ParameterTextReader.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** 10^(dB / 20) for dB above -100; 0 (silence) at -100 dB and below. */
float decibelsToGain (float decibels) noexcept;

/** A linear gain range 0 .. maximum with a cubic taper: value = maximum x p^3, so the
    lower part of the travel gets the finer steps. Gains snap to the range's value grid
    (ValueGrid.h), so that each survives the way to its position and back. */
class CubicGainRange : public juce::NormalisableRange<float>
{
public:
    explicit CubicGainRange (float maximumGain);
};

/** A linear gain parameter on a `CubicGainRange` whose texts are in decibels
    ("-INF dB", "-6.02 dB", "+0.00 dB"). Its value is the linear gain. */
class AudioParameterGain : public juce::AudioParameterFloat,
                           public vl::clap::ParameterTextReader
{
public:
    AudioParameterGain (const juce::ParameterID& parameterID, const juce::String& name,
                        float maximumDecibels, float defaultDecibels);

    juce::String getText (float position, int maximumLength) const override;

    /** Reads "-INF dB" or a number of decibels with or without " dB"; the gain is clamped
        to the range. Text that is neither leaves the position where it is. */
    float getValueForText (const juce::String& text) const override;
    /** As getValueForText, with nothing for a text that is neither. */
    std::optional<float> normalisedValueForText (const juce::String& text) const override;
};
