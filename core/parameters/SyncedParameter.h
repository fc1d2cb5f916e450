#pragma once

#include "platform/clap/ParameterTextReader.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <optional>

namespace vl
{
/** A parameter that can follow the host tempo. The engine mapping sets `synced` from the
    "LFO Sync" switch on the audio thread; other threads may read it at any time. */
class SyncedParameter
{
public:
    virtual ~SyncedParameter() = default;
    virtual void setSynced (bool shouldBeSynced) = 0;

    std::atomic<bool> synced { false };
};

/** What the two synced parameters share: one normalised position 0..1 that means a value
    of `frequencyRange` while free or one of the eighteen tempo divisions while synced. The
    framework sees the position itself (range 0..1). */
class SyncedRangeParameter : public juce::RangedAudioParameter,
                             public SyncedParameter,
                             public clap::ParameterTextReader
{
public:
    SyncedRangeParameter (const juce::ParameterID& parameterID, const juce::String& name,
                          float minimum, float maximum, float skew);

    float getValue() const override;
    /** Stores the position as given (a non-finite one becomes the default). */
    void setValue (float newValue) override;
    /** The start of the value range taken as a position (0.1 for the LFO rate). */
    float getDefaultValue() const override;
    const juce::NormalisableRange<float>& getNormalisableRange() const override;
    void setSynced (bool shouldBeSynced) override;
    /** The position the text stands for; any other text leaves the position where it is. */
    float getValueForText (const juce::String& text) const override;

    /** The table index for a position: the nearest integer to 17 x position, ties to even;
        -1 when that falls outside the table or the position is not a number. */
    int divisionIndexFor (float position) const noexcept;

    /** The position of the division named by `text` (blanks and letter case ignored),
        counted from the table's start or, when `fromEnd`, from its end; none when no
        division has that name. */
    std::optional<float> positionForDivisionName (const juce::String& text, bool fromEnd) const;

    const juce::NormalisableRange<float> unitRange;
    const juce::NormalisableRange<float> frequencyRange;
    const juce::Array<float>& divisionMultipliers;
    const juce::StringArray& divisionNames;
    std::atomic<float> value;

protected:
    /** The position clamped to 0..1 for the free value; a non-finite one reads as 0. */
    static float clampedPosition (float position) noexcept;
};

/** "LFO Rate": a free frequency in Hz or, while synced, a tempo division. */
class SyncedFrequencyParameter : public SyncedRangeParameter
{
public:
    SyncedFrequencyParameter (const juce::ParameterID& parameterID, const juce::String& name,
                              float minimumHz, float maximumHz, float skew);

    /** Synced: the division's name (empty outside the table). Free: the frequency with two
        decimals and "Hz" directly after it, cut to `maximumLength` when that is above 0. */
    juce::String getText (float position, int maximumLength) const override;

    /** Reads a division name or a frequency ("3.07Hz", "3.07 Hz", "0.5 kHz") in either
        mode; nothing for any other text. */
    std::optional<float> normalisedValueForText (const juce::String& text) const override;

    /** The rate the engine runs at, read once per block on the audio thread without
        allocating or locking: synced, LFO cycles per quarter note (0 outside the table);
        free, Hz. */
    virtual float getCurrentRate() const noexcept;
};

/** A synced time in seconds: the division table is read from its other end (longer times
    at higher positions). Nothing in the layout uses it. */
class SyncedTimeParameter : public SyncedRangeParameter
{
public:
    using SyncedRangeParameter::SyncedRangeParameter;

    /** Synced: the division name at 17 x (1 - position). Free: the time with two decimals
        and "s", cut to `maximumLength` when that is above 0. */
    juce::String getText (float position, int maximumLength) const override;
    std::optional<float> normalisedValueForText (const juce::String& text) const override;
};
} // namespace vl
