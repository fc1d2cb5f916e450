// Eight poly voices with the filter, its drive and the LFO all busy: the engine's cost per
// voice-sample and how many times faster than real time one core renders them.
#include "engine/Rozoz101.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <vector>

namespace
{
constexpr float sampleRate = 48000.0f;
constexpr int blockSize = 256;
constexpr int voices = 8;
constexpr int seconds = 10;

/** CPU time of this thread: the figure for one core, whatever else the machine is doing. */
double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return double (t.tv_sec) + double (t.tv_nsec) * 1e-9;
}

std::unique_ptr<vl::Rozoz101> makeBusyEngine()
{
    auto engine = std::make_unique<vl::Rozoz101>();
    engine->setSampleRate (sampleRate);
    engine->setVoiceCount (voices);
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

void engineVoices (benchmark::State& state)
{
    auto engine = makeBusyEngine();
    std::vector<float> left (blockSize), right (blockSize);
    const int blocks = int (sampleRate) * seconds / blockSize;
    double elapsedSeconds = 0.0;
    for (auto _ : state)
    {
        const double start = threadCpuSeconds();
        for (int b = 0; b < blocks; ++b)
            engine->renderBlock (left.data(), right.data(), blockSize);
        benchmark::DoNotOptimize (left.data());
        benchmark::ClobberMemory();
        elapsedSeconds += threadCpuSeconds() - start;
    }
    const double rendered = double (state.iterations()) * blocks * blockSize / double (sampleRate);
    state.counters["ns_per_voice_sample"] = elapsedSeconds * 1e9 / (rendered * double (sampleRate) * voices);
    state.counters["realtime_factor"] = rendered / elapsedSeconds;
}
} // namespace

BENCHMARK (engineVoices)->Unit (benchmark::kMillisecond)->MinTime (2.0);

BENCHMARK_MAIN();
