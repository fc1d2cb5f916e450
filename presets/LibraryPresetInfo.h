#pragma once

#include "core/presets/PresetCacheFile.h"

#include <optional>

namespace vl
{
/** The name and type the library shows for a preset document: the root's "presetName" when it
    has that attribute (even empty), else its "PresetName" (never the file name); type 3
    (Sample) when the root has an attribute "Sample", whatever its value, else 2 (Preset). */
PresetCacheEntry libraryPresetInfo (const juce::XmlElement& root);

/** Reads a preset file through the shared XML reader and returns its name and type, stamped
    with the file's size and time as they were before it was read; nothing when it does not
    parse. */
std::optional<PresetCacheEntry> readLibraryPresetInfo (const juce::File& file);
} // namespace vl
