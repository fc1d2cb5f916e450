#pragma once

#include "core/parameters/StrictTextParameters.h"
#include "core/parameters/SyncedParameter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** The 42 host parameters in their eight groups ("output", "vco", "mixer", "vcf", "env",
    "vca", "lfo", "keyboard"), each with its range, default and value texts. The processor
    builds its parameter tree from this once. */
juce::AudioProcessorValueTreeState::ParameterLayout buildParameterLayout();

/** A parameter group whose subgroups are separated by "|". */
std::unique_ptr<juce::AudioProcessorParameterGroup> makeParameterGroup (const juce::String& groupId,
                                                                         const juce::String& groupName);

/** 0 to 100, continuous, shown as "50 %". */
std::unique_ptr<juce::AudioParameterFloat> makePercentParameter (int index, const juce::String& name, float defaultValue);

/** A time in milliseconds whose range puts `centre` at the middle of the travel,
    shown as "1.5 ms", "300 ms" or "1.35 s". */
std::unique_ptr<juce::AudioParameterFloat> makeTimeParameter (int index, const juce::String& name,
                                                              float minimum, float maximum,
                                                              float defaultValue, float centre);

/** The skew that puts `centre` at the middle of a range from `minimum` to `maximum`:
    ln 0.5 / ln ((centre - minimum) / (maximum - minimum)), in single precision. */
float skewForCentre (float minimum, float maximum, float centre) noexcept;

/** A float parameter with the given value text and its parser; its values snap to the
    range's value grid (ValueGrid.h). */
std::unique_ptr<juce::AudioParameterFloat> makeFloatParameter (const juce::ParameterID& parameterID,
                                                               const juce::String& name,
                                                               juce::NormalisableRange<float> range,
                                                               float defaultValue,
                                                               const juce::String& label,
                                                               juce::AudioProcessorParameter::Category category,
                                                               std::function<juce::String (float, int)> valueText,
                                                               vl::ValueTextParser textToValue);

std::unique_ptr<juce::AudioParameterChoice> makeChoiceParameter (const juce::ParameterID& parameterID,
                                                                 const juce::String& name,
                                                                 const juce::StringArray& choices,
                                                                 int defaultIndex);

/** "LFO Rate": free from `minimum` to `maximum` Hz with `skew`, or a tempo division. */
std::unique_ptr<vl::SyncedFrequencyParameter> makeLfoRateParameter (const juce::ParameterID& parameterID,
                                                                    float minimum, float maximum, float skew);
