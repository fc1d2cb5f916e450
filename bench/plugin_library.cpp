// The preset library's file work, each figure for one run:
// - a rebuild over the factory content (101 presets), with a trusted "preset_info.xml", which
//   reads no preset, and without one, which reads them all;
// - the import of a zip archive of one folder of 10,000 presets (the most an import takes),
//   unpacked, listed, cached and handed to the program list;
// - one star among 100,000 favourites (the favourites file written again);
// - how long a factory-content installation takes to end once a stop is asked for, 200 ms
//   into a package of 5,000 presets.
#include "core/presetfiles/FactoryPresetInstaller.h"
#include "presets/download/FactoryContentPackage.h"
#include "presets/library/PresetFileOperations.h"
#include "tests/core/SilentProcessor.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
// Benchmarks the preset library's file operations in scratch folders under the system temp
// directory, removing them afterwards. scratchFolder gives each case a fresh folder that did not
// exist before. FactoryLibrary pairs an installed factory folder with a library over it.
// writePresetArchive builds the zip inputs for the import and installation cases. Each case is
// registered at the end with its argument, unit and, for the slow ones, a fixed iteration count;
// the stop case measures its own time.
juce::File scratchFolder (const char* name)
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile (name, {});
    folder.createDirectory();
    return folder;
}

struct FactoryLibrary
{
    FactoryLibrary() { installFactoryPresets (folder); }
    ~FactoryLibrary() { folder.deleteRecursively(); }

    // Members are initialised in declaration order, so the folder exists before the library is
    // built over it; the constructor body runs after all three, installing the presets into that
    // folder.
    juce::File folder = scratchFolder ("ombrex-library-bench");
    ombrex::test::SilentProcessor processor;
    vl::PresetLibrary library { processor, folder };
};

/** Writes a zip archive of `count` small presets under `folder`, stored as the export stores
    them. */
void writePresetArchive (const juce::File& file, const juce::String& folder, int count)
{
    juce::ZipFile::Builder builder;

    for (int i = 0; i < count; ++i)
    {
        // Five digits keep the names distinct and in order for any count up to 100,000; i = 7
        // gives "Preset 00007".
        const auto name = "Preset " + juce::String (i).paddedLeft ('0', 5);
        const auto text = "<OmbrexSettings PresetName=\"" + name + "\" Version=\"65536\"><Parameters/></OmbrexSettings>";
        // The true argument makes the stream keep its own copy of the text, which goes out of
        // scope each pass. Compression level 0 stores each entry uncompressed.
        builder.addEntry (new juce::MemoryInputStream (text.toRawUTF8(), text.getNumBytesAsUTF8(), true), 0,
                          folder + name + ".vlpreset", juce::Time::getCurrentTime());
    }

    juce::FileOutputStream out (file);
    builder.writeToStream (out, nullptr);
}

void rebuildWithTrustedCache (benchmark::State& state)
{
    FactoryLibrary factory;
    // The untimed first rebuild leaves a cache that the timed rebuilds then find instead of
    // reading every preset.
    factory.library.rebuildLibrary();
    int parsed = 0;

    for (auto _ : state)
        parsed += factory.library.rebuildLibrary().presetsParsed;

    // kAvgIterations divides the summed count by the iterations, so the figure is presets read per
    // rebuild.
    state.counters["presets_read"] = benchmark::Counter (parsed, benchmark::Counter::kAvgIterations);
}

void rebuildReadingEveryPreset (benchmark::State& state)
{
    FactoryLibrary factory;
    int parsed = 0;

    for (auto _ : state)
    {
        // Both the cache file and the in-memory cache are cleared, so no rebuild can reuse what
        // the previous iteration built.
        factory.library.presetCacheFile.deleteFile();
        factory.library.presetCache.clear();
        parsed += factory.library.rebuildLibrary().presetsParsed;
    }

    state.counters["presets_read"] = benchmark::Counter (parsed, benchmark::Counter::kAvgIterations);
}

void importZipOfOneFolder (benchmark::State& state)
{
    const auto source = scratchFolder ("ombrex-import-bench-source");
    const auto archive = source.getChildFile ("Pack.zip");
    writePresetArchive (archive, "Pack/", (int) state.range (0));
    int listed = 0;

    for (auto _ : state)
    {
        // Timing pauses while a fresh folder with a User subfolder and a library that has scanned
        // it are set up. Only the import and the listing count are timed.
        state.PauseTiming();
        const auto presets = scratchFolder ("ombrex-import-bench");
        presets.getChildFile ("User").createDirectory();
        {
            ombrex::test::SilentProcessor processor;
            vl::PresetLibrary library (processor, presets);
            vl::PresetFileOperations operations (library);
            library.folderChanged();
            state.ResumeTiming();

            if (operations.importFile (archive, presets.getChildFile ("User")).failed())
                state.SkipWithError ("the import failed");

            // Only the last iteration's count survives into the counter.
            listed = library.presetFiles.size();
            // Timing pauses before the scope ends, so tearing down the library and processor and
            // deleting the folder are not timed.
            state.PauseTiming();
        }
        presets.deleteRecursively();
        state.ResumeTiming();
    }

    source.deleteRecursively();
    state.counters["presets_listed"] = listed;
}

void starAmongManyFavorites (benchmark::State& state)
{
    const auto count = (int) state.range (0);
    const auto presets = scratchFolder ("ombrex-favorites-bench");
    const auto star = presets.getChildFile ("User/Star.vlpreset");
    star.create();
    star.replaceWithText ("<OmbrexSettings PresetName=\"Star\"><Parameters/></OmbrexSettings>");

    vl::PresetFavorites favorites (presets);

    for (int i = 0; i < count; ++i)
        favorites.favorites.add ("User/Favourite " + juce::String (i) + ".vlpreset");

    // The list is saved once before timing, so the timed toggles rewrite an existing file of count
    // entries.
    favorites.saveFavorites();

    for (auto _ : state)
        if (! favorites.toggleFavorite (star))
            state.SkipWithError ("the star was refused");

    state.counters["favorites"] = favorites.favorites.size();
    presets.deleteRecursively();
}

void stopDuringFactoryPackageInstall (benchmark::State& state)
{
    const auto folder = scratchFolder ("ombrex-stop-bench");
    const auto package = folder.getChildFile ("fact.zip");
    writePresetArchive (package, "Factory/BASS/", (int) state.range (0));
    // The hash is taken once, outside the loop, and passed to every installation along with the
    // package.
    const auto sha256 = vl::sha256OfFile (package);

    for (auto _ : state)
    {
        const auto presets = folder.getChildFile ("Presets");
        presets.createDirectory();
        std::atomic<bool> stop { false };
        std::atomic<bool> ended { false };
        auto outcome = vl::PackageFailure::none;

        // The installation runs on its own thread with a stop callback that reads the flag. The
        // main thread sets that flag after sleeping 200 ms.
        std::thread install ([&]
        {
            outcome = vl::installFactoryPackage (package, sha256, presets, vl::factoryPackageLimits(),
                                                 [&] { return stop.load(); });
            ended = true;
        });

        std::this_thread::sleep_for (std::chrono::milliseconds (200));
        // Only the wait from the stop request to the join is recorded, through SetIterationTime
        // and UseManualTime; a return 30 ms after the request records 0.03 s.
        const auto asked = std::chrono::steady_clock::now();
        stop = true;
        install.join();
        const auto waited = std::chrono::duration<double> (std::chrono::steady_clock::now() - asked).count();
        state.SetIterationTime (waited);

        if (outcome != vl::PackageFailure::cancelled)
            state.SkipWithError ("the installation ended before the stop was asked for");

        // The output folder is removed each pass, so every installation starts empty.
        presets.deleteRecursively();
    }

    folder.deleteRecursively();
}

BENCHMARK (rebuildWithTrustedCache)->Unit (benchmark::kMillisecond);
BENCHMARK (rebuildReadingEveryPreset)->Unit (benchmark::kMillisecond);
BENCHMARK (importZipOfOneFolder)->Arg (1250)->Arg (10000)->Unit (benchmark::kMillisecond)->Iterations (2);
BENCHMARK (starAmongManyFavorites)->Arg (100000)->Unit (benchmark::kMillisecond)->Iterations (4);
BENCHMARK (stopDuringFactoryPackageInstall)->Arg (5000)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (3);
} // namespace

BENCHMARK_MAIN();
