/*
 * Helpers that drive a real, prepared processor the way a host would, and measure what comes out.
 * The constructor prepares the processor, so every harness is ready to process. Parameters are set
 * either through their own range with host notification or by writing the stored value directly.
 * Each processBlock call builds a fresh buffer and copies the MIDI. The free functions build
 * one-event MIDI buffers and judge output with a windowed Fourier scan for pitch, peak levels and
 * a check for non-finite samples, and FixedTempoPlayHead supplies a tempo or none.
 */
#include "tests/core/processor/ProcessorHarness.h"

#include <cmath>

namespace ombrex::test
{
ProcessorHarness::ProcessorHarness (double rate, int maximumBlockSize) : sampleRate (rate)
{
    processor.prepareToPlay (rate, maximumBlockSize);
}

void ProcessorHarness::setParameter (NumericalParamID id, float value)
{
    auto* parameter = processor.valueTreeState.getParameter (parameterIdString (id));
    // convertTo0to1 maps the value from the parameter's own range into 0..1, so a value outside
    // the range ends up at an edge, unlike setRawValue.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void ProcessorHarness::setRawValue (NumericalParamID id, float value)
{
    // Stores into the parameter's atomic slot with no notification and no clamping, so NaN or 1e9
    // arrive unchanged.
    processor.valueTreeState.getRawParameterValue (parameterIdString (id))->store (value);
}

juce::AudioBuffer<float> ProcessorHarness::processBlock (int numSamples, const juce::MidiBuffer& midi, int numChannels)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    // The processor takes a non-const MidiBuffer, so the copy lets a const or temporary buffer be
    // passed.
    juce::MidiBuffer events (midi);
    processor.processBlock (buffer, events);
    return buffer;
}

std::vector<float> ProcessorHarness::renderLeft (int totalSamples, const juce::MidiBuffer& midi, int blockSize)
{
    std::vector<float> out;
    out.reserve ((size_t) totalSamples);

    for (int done = 0; done < totalSamples; done += blockSize)
    {
        // The last block may be shorter: 1000 samples in blocks of 512 run as 512, then 488.
        const auto n = std::min (blockSize, totalSamples - done);
        // Events go only into the first block; later blocks get an empty buffer so notes are not
        // sent again.
        const auto block = processBlock (n, done == 0 ? midi : juce::MidiBuffer {});
        out.insert (out.end(), block.getReadPointer (0), block.getReadPointer (0) + n);
    }

    return out;
}

int ProcessorHarness::voicesWithOpenGate() const
{
    int open = 0;
    // Counts over every voice slot, not only the ones the current "Voices" setting uses.
    for (int i = 0; i < vl::Rozoz101::maxVoices; ++i)
        open += processor.engine.getVoice (i).gate ? 1 : 0;
    return open;
}

namespace
{
juce::MidiBuffer single (const juce::MidiMessage& message, int position)
{
    juce::MidiBuffer midi;
    midi.addEvent (message, position);
    return midi;
}
} // namespace

juce::MidiBuffer noteOn (int note, int channel, int position, juce::uint8 velocity)
{
    return single (juce::MidiMessage::noteOn (channel, note, velocity), position);
}

juce::MidiBuffer noteOff (int note, int channel, int position)
{
    return single (juce::MidiMessage::noteOff (channel, note), position);
}

juce::MidiBuffer controller (int number, int channel, int position)
{
    return single (juce::MidiMessage::controllerEvent (channel, number, 0), position);
}

double dominantFrequency (const std::vector<float>& samples, double sampleRate, double low, double high, double step)
{
    const auto n = samples.size();
    std::vector<double> windowed (n);
    for (size_t i = 0; i < n; ++i)
        windowed[i] =
            samples[i] * (0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * (double) i / (double) (n - 1)));

    double best = low, bestPower = -1.0;
    // Each probe frequency costs a full pass over the samples, so scanning 400 to 500 Hz in 1 Hz
    // steps makes 101 passes.
    for (double f = low; f <= high; f += step)
    {
        const auto w = juce::MathConstants<double>::twoPi * f / sampleRate;
        double re = 0.0, im = 0.0;
        for (size_t i = 0; i < n; ++i)
        {
            re += windowed[i] * std::cos (w * (double) i);
            im += windowed[i] * std::sin (w * (double) i);
        }

        // Strict greater-than keeps the lowest frequency on a tie. bestPower starts at -1, so the
        // first probe always wins, and if low exceeds high the result is low.
        if (const auto power = re * re + im * im; power > bestPower)
        {
            bestPower = power;
            best = f;
        }
    }

    return best;
}

float peakOf (const float* samples, int numSamples)
{
    float peak = 0.0f;
    for (int i = 0; i < numSamples; ++i)
        peak = std::max (peak, std::abs (samples[i]));
    return peak;
}

float peakOf (const std::vector<float>& samples, std::size_t from)
{
    // A start at or past the end gives 0 without reading any sample.
    return from >= samples.size() ? 0.0f : peakOf (samples.data() + from, (int) (samples.size() - from));
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;
    return true;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> FixedTempoPlayHead::getPosition() const
{
    PositionInfo info;
    // Without a tempo the position is still returned, but it carries no BPM.
    if (tempo.has_value())
        info.setBpm (*tempo);
    return info;
}
} // namespace ombrex::test
