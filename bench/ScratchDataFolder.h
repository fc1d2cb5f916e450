#pragma once

#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>

#include <cstdlib>

/** The processor installs its factory presets and writes its globals file: a benchmark keeps
    them out of the user's own folders by giving it a scratch data folder for the run. */
class ScratchDataFolder
{
public:
    ScratchDataFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("ombrex-bench", {}))
    {
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_DATA_HOME", folder.getChildFile ("data").getFullPathName().toRawUTF8(), 1);
    }

    ~ScratchDataFolder() { folder.deleteRecursively(); }

private:
    juce::File folder;
};

/** The main of a benchmark of the processor: every benchmark, in a scratch data folder. */
inline int runBenchmarksInScratchDataFolder (int argc, char** argv)
{
    const ScratchDataFolder scratch;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
