// The engine alone on a busy sound (filter drive and resonance, LFO to cutoff and pitch, PWM,
// every source on): its cost per voice-sample and how many times faster than real time one
// core renders it, for eight voices, one voice and an idle engine, each through the lane
// renderer (eight lanes where the processor has AVX2), through four lanes only, and through
// the plain sample-by-sample engine that the lanes are tested against.
#include "bench/ThreadCpuClock.h"
#include "engine/Rozoz101.h"
#include "engine/Rozoz101VoiceLanes.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr float sampleRate = 48000.0f;
constexpr int blockSize = 256;
constexpr int blocksPerSecond = int (sampleRate) / blockSize;

enum Path
{
    lanes,
    fourLanes,
    reference
};

std::unique_ptr<vl::Rozoz101> makeBusyEngine (int voices)
{
    auto engine = std::make_unique<vl::Rozoz101>();
    engine->setSampleRate (sampleRate);
    engine->setVoiceCount (voices > 1 ? 8 : 1);
    engine->setPulseLevel (0.6f);
    engine->setSubLevel (0.4f);
    engine->setNoiseLevel (0.1f);
    engine->setPulseWidth (0.5f);
    engine->setPwmSource (1);
    engine->setCutoff (1200.0f);
    engine->setResonance (0.6f);
    engine->setFilterDrive (0.8f);
    engine->setEnvToCutoff (0.4f);
    engine->setLfoToCutoff (0.3f);
    engine->setLfoToPitch (0.02f);
    engine->setLfoRate (5.5f);
    engine->setAge (0.5f);
    engine->setSpread (0.7f);
    engine->setSustain (0.7f);
    for (int i = 0; i < voices; ++i)
        engine->noteOn (1, 48 + 3 * i, 130.81f * float (1 << (i / 4)) * (1.0f + 0.19f * float (i % 4)), 0.8f);
    return engine;
}

/** Renders one second of audio per iteration. */
void renderEngine (benchmark::State& state, int voices, Path path)
{
    auto engine = makeBusyEngine (voices);
    Rozoz101VoiceLanes::allowEightLanes (path == lanes);
    std::vector<float> left (blockSize), right (blockSize);
    double elapsedSeconds = 0.0;
    for (auto _ : state)
    {
        const double start = threadCpuSeconds();
        for (int b = 0; b < blocksPerSecond; ++b)
        {
            if (path == reference)
                engine->renderBlockReference (left.data(), right.data(), blockSize);
            else
                engine->renderBlock (left.data(), right.data(), blockSize);
        }
        benchmark::DoNotOptimize (left.data());
        benchmark::ClobberMemory();
        elapsedSeconds += threadCpuSeconds() - start;
    }
    Rozoz101VoiceLanes::allowEightLanes (true);

    const double samples = double (state.iterations()) * blocksPerSecond * blockSize;
    if (voices > 0)
        state.counters["ns_per_voice_sample"] = elapsedSeconds * 1e9 / (samples * voices);
    state.counters["ns_per_sample"] = elapsedSeconds * 1e9 / samples;
    state.counters["realtime_factor"] = samples / double (sampleRate) / elapsedSeconds;
}
} // namespace

BENCHMARK_CAPTURE (renderEngine, eightBusyVoices, 8, lanes)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (renderEngine, eightBusyVoicesFourLanes, 8, fourLanes)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (renderEngine, eightBusyVoicesReference, 8, reference)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (renderEngine, oneBusyVoice, 1, lanes)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (renderEngine, oneBusyVoiceReference, 1, reference)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (renderEngine, idle, 0, lanes)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
