#pragma once

#include "core/presetfiles/PresetCacheFile.h"

namespace vl
{
/** The name and type the library shows for a preset document: the root's "presetName" when it
    has that attribute (even empty), else its "PresetName" (never the file name); type 3
    (Sample) when the root has an attribute "Sample", whatever its value, else 2 (Preset). */
PresetCacheEntry libraryPresetInfo (const juce::XmlElement& root);
} // namespace vl
