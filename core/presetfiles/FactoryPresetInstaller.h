#pragma once

#include "core/presetfiles/SafeZip.h"

#include <juce_core/juce_core.h>

/** Unpacks the factory presets and the default user preset that the plug-in carries as an
    embedded zip archive into the presets folder. */

/** Installs the embedded archive into the presets folder unless its marker preset,
    "Factory/FX/Phenomenology.vlpreset", exists there (as a file or a folder). Returns true
    when it installed (even partly). */
bool installFactoryPresetsIfMissing (const juce::File& presetsFolder);

/** Installs the embedded archive into the presets folder (installPresetArchive). */
vl::SafeZipResult installFactoryPresets (const juce::File& presetsFolder);

/** Unpacks an archive of presets into the presets folder through vl::extractZipSafely: every
    file is replaced except existing files under "User/", which are the user's; then
    "__MACOSX" is removed and "User" is created. Stops at the first failing entry, keeping the
    entries before it. */
vl::SafeZipResult installPresetArchive (const juce::File& presetsFolder, const void* archiveData, size_t archiveSize);
