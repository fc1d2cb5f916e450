/*
 * Reads the display name and the Preset or Sample type of a preset document's root element.
 */
#include "presets/library/LibraryPresetInfo.h"

#include "core/state/SettingsDocument.h"

namespace vl
{
PresetCacheEntry libraryPresetInfo (const juce::XmlElement& root)
{
    PresetCacheEntry info;
    info.name = documentPresetName (root);
    // Only whether the attribute is there matters, not its value.
    info.type = root.hasAttribute ("Sample") ? sampleEntryType : presetEntryType;
    return info;
}
} // namespace vl
