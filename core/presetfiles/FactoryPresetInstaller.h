#pragma once

#include "core/presetfiles/SafeZip.h"

#include <juce_core/juce_core.h>

/** Unpacks the factory presets and the default user preset that the plug-in carries as an
    embedded zip archive into the presets folder. */

/** Longest wait for another process's installation to end. */
constexpr int factoryInstallWaitMs = 10000;

/** The preset whose presence says that the factory content is installed, relative to the
    presets folder. */
constexpr const char* factoryMarkerPath = "Factory/FX/Phenomenology.vlpreset";

/** True when the marker preset is there: a folder of that name, or a file that reads as a
    settings document. An empty or unreadable one (what a power cut can leave) counts as
    missing. */
bool isFactoryInstallComplete (const juce::File& presetsFolder);

/** Installs the embedded archive into the presets folder unless isFactoryInstallComplete.
    Two callers never install at once, in one process or several: the presets folder is locked
    while one installs, and the other waits up to `waitMs` for it, then installs only when the
    marker is still missing. Returns true when it installed (even partly); false also when it
    could not make or lock the presets folder in time, which installs nothing. */
bool installFactoryPresetsIfMissing (const juce::File& presetsFolder, int waitMs = factoryInstallWaitMs);

/** Installs the embedded archive into the presets folder (installPresetArchive). */
vl::SafeZipResult installFactoryPresets (const juce::File& presetsFolder);

/** Unpacks an archive of presets into the presets folder through vl::extractZipSafely: every
    file is replaced except existing files under "User/", which are the user's (an empty one
    is replaced); then "__MACOSX" is removed and "User" is created. Stops at the first failing
    entry, keeping the entries before it. Every file is synced before it is renamed into place
    and every folder after; the marker preset comes last, and only when all else went in, so
    that a power cut leaves either no marker or everything. */
vl::SafeZipResult installPresetArchive (const juce::File& presetsFolder, const void* archiveData, size_t archiveSize);
