// Real-time factor of the whole processor's block function (parameters, MIDI, engine, output
// chain) at 48 kHz: eight poly voices on a busy sound, and an idle instance.
// "realtime_x" is seconds of audio rendered per second of time: 100 means 1 % of one core.
#include "bench/ScratchDataFolder.h"
#include "core/processor/OmbrexAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

struct Instance
{
    Instance()
    {
        processor.prepareToPlay (sampleRate, blockSize);
    }

    void set (NumericalParamID id, float value)
    {
        auto* parameter = processor.valueTreeState.getParameter (parameterIdString (id));
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    void process (juce::MidiBuffer& midi)
    {
        processor.processBlock (buffer, midi);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    OmbrexAudioProcessor processor;
    juce::AudioBuffer<float> buffer { 2, blockSize };
};

void reportRealtimeFactor (benchmark::State& state)
{
    state.counters["realtime_x"] = benchmark::Counter ((double) blockSize / sampleRate,
                                                       benchmark::Counter::kIsIterationInvariantRate);
}

void busyPolyphonicSound (benchmark::State& state)
{
    Instance instance;
    const std::pair<NumericalParamID, float> busySound[] = {
        { paramVoices, 1.0f },       { paramResonance, 70.0f },  { paramFilterDrive, 50.0f },
        { paramPostDist, 60.0f },    { paramTilt, 30.0f },       { paramPulseLevel, 60.0f },
        { paramSubLevel, 50.0f },    { paramNoiseLevel, 10.0f }, { paramPwmSource, 1.0f },
        { paramLfoToCutoff, 40.0f }, { paramLfoToPitch, 5.0f },  { paramEnvToCutoff, 50.0f },
        { paramSpread, 100.0f },     { paramAge, 30.0f },        { paramCutoff, 1500.0f },
        { paramRelease, 2000.0f },
    };
    for (const auto& [id, value] : busySound)
        instance.set (id, value);
    instance.processor.valueTreeState.getParameter ("LFO Rate")->setValueNotifyingHost (0.6f);

    juce::MidiBuffer chord;
    for (int i = 0; i < 8; ++i)
        chord.addEvent (juce::MidiMessage::noteOn (1, 43 + 5 * i, (juce::uint8) 100), i * 16);
    instance.process (chord);

    juce::MidiBuffer expression;
    int block = 0;
    for (auto _ : state)
    {
        // Host automation and pitch bend every block, as a busy arrangement sends them.
        instance.set (paramCutoff, 800.0f + 700.0f * (float) (block % 8));
        expression.clear();
        expression.addEvent (juce::MidiMessage::pitchWheel (1, 8192 + 64 * (block % 16)), 100);
        instance.process (expression);
        ++block;
    }

    reportRealtimeFactor (state);
}

void idleInstance (benchmark::State& state)
{
    Instance instance;
    juce::MidiBuffer none;
    instance.process (none);

    for (auto _ : state)
        instance.process (none);

    reportRealtimeFactor (state);
}

BENCHMARK (busyPolyphonicSound)->Unit (benchmark::kMicrosecond);
BENCHMARK (idleInstance)->Unit (benchmark::kMicrosecond);
} // namespace

int main (int argc, char** argv) { return runBenchmarksInScratchDataFolder (argc, argv); }
