#pragma once

#include <juce_core/juce_core.h>

/** The folder that holds the presets ("Factory", "User", the user's folders, "favorites.xml",
    "preset_info.xml"): "Velloran/Ombrex/Presets" under the user's data folder,
    $XDG_DATA_HOME, or ~/.local/share when that is unset, empty or not an absolute path.
    The processor, the preset-discovery provider and the preset library all ask this one
    function. The folder itself may not exist yet. */
juce::File presetsRootFolder();

/** True for the presets folder's own "Factory" and "User" folders, which the library never
    moves or deletes. */
bool isFixedLibraryFolder (const juce::File& presetsFolder, const juce::File& folder);
