// Time of one preset-library rebuild over the factory content (101 presets): with a trusted
// "preset_info.xml", which reads no preset, and without one, which reads them all.
#include "core/presets/FactoryPresetInstaller.h"
#include "presets/library/PresetLibrary.h"
#include "tests/core/SilentProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
struct FactoryLibrary
{
    FactoryLibrary()
    {
        folder.createDirectory();
        installFactoryPresets (folder);
    }

    ~FactoryLibrary() { folder.deleteRecursively(); }

    juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("ombrex-library-bench", {}) };
    ombrex::test::SilentProcessor processor;
    vl::PresetLibrary library { processor, folder };
};

void rebuildWithTrustedCache (benchmark::State& state)
{
    FactoryLibrary factory;
    factory.library.rebuildLibrary();
    int parsed = 0;

    for (auto _ : state)
        parsed += factory.library.rebuildLibrary().presetsParsed;

    state.counters["presets_read"] = benchmark::Counter (parsed, benchmark::Counter::kAvgIterations);
}

void rebuildReadingEveryPreset (benchmark::State& state)
{
    FactoryLibrary factory;
    int parsed = 0;

    for (auto _ : state)
    {
        factory.library.presetCacheFile.deleteFile();
        factory.library.presetCache.clear();
        parsed += factory.library.rebuildLibrary().presetsParsed;
    }

    state.counters["presets_read"] = benchmark::Counter (parsed, benchmark::Counter::kAvgIterations);
}

BENCHMARK (rebuildWithTrustedCache)->Unit (benchmark::kMillisecond);
BENCHMARK (rebuildReadingEveryPreset)->Unit (benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
