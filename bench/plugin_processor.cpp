// Real-time factor of the whole processor's block function (parameters, MIDI, engine, output
// chain) at 48 kHz: eight poly voices on a busy sound, one voice of it in mono mode, and an
// idle instance; the eight voices also with the engine kept to four lanes (SSE2 only).
// "realtime_x" is seconds of audio rendered per second of time: 100 means 1 % of one core;
// "ns_per_voice_sample" is the block function's time per sample over the voices sounding.
#include "bench/ScratchDataFolder.h"
#include "bench/ThreadCpuClock.h"
#include "core/processor/OmbrexAudioProcessor.h"
#include "engine/Rozoz101VoiceLanes.h"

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

/** Plain numbers, not rates: the framework would print its rates with a unit of time. */
void reportFigures (benchmark::State& state, int voices, double cpuSeconds)
{
    const auto samples = (double) state.iterations() * blockSize;
    state.counters["realtime_x"] = samples / sampleRate / cpuSeconds;
    if (voices > 0)
        state.counters["ns_per_voice_sample"] = cpuSeconds * 1e9 / (samples * voices);
}

/** The busy sound: drive, resonance, post distortion, tilt, every source, LFO to cutoff and pitch. */
void playBusySound (benchmark::State& state, int voices)
{
    Instance instance;
    const std::pair<NumericalParamID, float> busySound[] = {
        { paramVoices, voices > 1 ? 1.0f : 0.0f }, { paramResonance, 70.0f },  { paramFilterDrive, 50.0f },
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
    for (int i = 0; i < voices; ++i)
        chord.addEvent (juce::MidiMessage::noteOn (1, 43 + 5 * i, (juce::uint8) 100), i * 16);
    instance.process (chord);

    juce::MidiBuffer expression;
    int block = 0;
    const auto start = threadCpuSeconds();
    for (auto _ : state)
    {
        // Host automation and pitch bend every block, as a busy arrangement sends them.
        instance.set (paramCutoff, 800.0f + 700.0f * (float) (block % 8));
        expression.clear();
        expression.addEvent (juce::MidiMessage::pitchWheel (1, 8192 + 64 * (block % 16)), 100);
        instance.process (expression);
        ++block;
    }

    reportFigures (state, voices, threadCpuSeconds() - start);
}

void eightBusyVoices (benchmark::State& state)
{
    playBusySound (state, 8);
}

void eightBusyVoicesFourLanes (benchmark::State& state)
{
    Rozoz101VoiceLanes::allowEightLanes (false);
    playBusySound (state, 8);
    Rozoz101VoiceLanes::allowEightLanes (true);
}

void oneBusyVoice (benchmark::State& state)
{
    playBusySound (state, 1);
}

void idleInstance (benchmark::State& state)
{
    Instance instance;
    juce::MidiBuffer none;
    instance.process (none);

    const auto start = threadCpuSeconds();
    for (auto _ : state)
        instance.process (none);

    reportFigures (state, 0, threadCpuSeconds() - start);
}

BENCHMARK (eightBusyVoices)->Unit (benchmark::kMicrosecond);
BENCHMARK (eightBusyVoicesFourLanes)->Unit (benchmark::kMicrosecond);
BENCHMARK (oneBusyVoice)->Unit (benchmark::kMicrosecond);
BENCHMARK (idleInstance)->Unit (benchmark::kMicrosecond);
} // namespace

int main (int argc, char** argv) { return runBenchmarksInScratchDataFolder (argc, argv); }
