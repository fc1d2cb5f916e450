#pragma once

#include <juce_core/juce_core.h>

namespace vl::system
{
/** The folder the presets folder and the globals file live under: $XDG_DATA_HOME (a full
    path), else ~/.local/share; on Windows the common application-data folder. The framework's
    "common application data" is /opt on Linux, which users cannot write.

    Test hook, Windows only: OMBREX_TEST_DATA_FOLDER, a full path, takes its place. Wine sets
    the application-data folders from its own registry, so the environment that moves HOME
    for a test on Linux cannot move them. */
juce::File dataFolder();

/** The file of the MTS-ESP tuning master's library: /usr/local/lib/libMTS.so, or
    "LIBMTS.dll" in the MTS-ESP folder of the common program files on Windows. */
juce::String tuningMasterLibrary();
} // namespace vl::system
