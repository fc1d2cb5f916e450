#pragma once

#include "core/processor/OmbrexAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

namespace ombrex::test
{
/** A real processor, prepared, with helpers to set parameters, send MIDI and render audio
    the way the plug-in adapter calls it (one processBlock per host block). */
class ProcessorHarness
{
public:
    explicit ProcessorHarness (double sampleRate = 48000.0, int maximumBlockSize = 512);

    /** Sets a parameter to a value in its own range, as a host or the editor would. */
    void setParameter (NumericalParamID id, float value);

    /** Writes the parameter tree's stored value directly, bypassing every range check. */
    void setRawValue (NumericalParamID id, float value);

    /** One processBlock of numSamples with the given events; returns the output buffer. */
    juce::AudioBuffer<float> processBlock (int numSamples, const juce::MidiBuffer& midi = {}, int numChannels = 2);

    /** Renders totalSamples in blocks of blockSize, with `midi` at the start of the first
        block; returns the left channel. */
    std::vector<float> renderLeft (int totalSamples, const juce::MidiBuffer& midi = {}, int blockSize = 512);

    /** The number of the engine's voices whose gate is open. */
    int voicesWithOpenGate() const;

    double sampleRate;
    juce::ScopedJuceInitialiser_GUI juce;
    OmbrexAudioProcessor processor;
};

juce::MidiBuffer noteOn (int note, int channel = 1, int position = 0, juce::uint8 velocity = 100);
juce::MidiBuffer noteOff (int note, int channel = 1, int position = 0);
juce::MidiBuffer controller (int number, int channel = 1, int position = 0);

/** The frequency between low and high (Hz) at which the signal has the most energy, found to
    within step Hz with a Hann-windowed discrete Fourier sum. */
double dominantFrequency (const std::vector<float>& samples, double sampleRate, double low, double high, double step);

float peakOf (const float* samples, int numSamples);
float peakOf (const std::vector<float>& samples, std::size_t from = 0);
bool allFinite (const juce::AudioBuffer<float>& buffer);

/** A play head that reports a tempo, or none. */
class FixedTempoPlayHead : public juce::AudioPlayHead
{
public:
    std::optional<double> tempo;
    juce::Optional<PositionInfo> getPosition() const override;
};
} // namespace ombrex::test
