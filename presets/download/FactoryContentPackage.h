#pragma once

#include "core/presetfiles/SafeZip.h"

#include <juce_core/juce_core.h>

#include <functional>

/** Installing a downloaded factory-content package: a zip archive whose entries are paths
    relative to the presets folder, of which its "Factory" folder is installed. */
namespace vl
{
/** Why a package was not installed. */
enum class PackageFailure
{
    none,
    checksumMismatch,   ///< the file is not the package the build expects
    cannotUnpack,       ///< not a zip archive, a broken one, or a refused entry
    noFactoryContent,   ///< no file under "Factory/"
    cannotInstall,      ///< a file could not be put in place
    cancelled
};

/** True for a SHA-256 written as 64 hex digits. */
bool isSha256Text (const juce::String& text);

/** The SHA-256 of a file's content in 64 lower-case hex digits; empty when it cannot be read
    or `shouldStop` (asked as the file is read) asked for a stop. */
juce::String sha256OfFile (const juce::File& file, const std::function<bool()>& shouldStop = {});

/** The hidden folder inside the presets folder where a package is unpacked before its
    factory presets move into "Factory". */
juce::File factoryStagingFolder (const juce::File& presetsFolder);

/** The limits a package is unpacked with: room for the roughly 280 MB of factory content,
    and a bound for anything else. */
SafeZipOptions factoryPackageLimits();

/** Checks the package against the expected SHA-256, unpacks it with vl::extractZipSafely into
    the staging folder, and moves the files of its "Factory" folder into the presets folder's
    "Factory", replacing files of the same path; nothing else of the package is installed.
    Every destination is checked before the first file moves, so "Factory" is untouched unless
    the package installs. The staging folder is gone afterwards; the package file is left to
    the caller. `shouldStop` is asked as the package is read, before every entry is unpacked
    and every file planned, up to the first move; a stop then ends it as cancelled within
    the time one entry takes. Runs on any thread; long for a large package. */
PackageFailure installFactoryPackage (const juce::File& package, const juce::String& expectedSha256,
                                      const juce::File& presetsFolder, const SafeZipOptions& limits,
                                      const std::function<bool()>& shouldStop);
} // namespace vl
