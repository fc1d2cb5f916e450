/*
 * Reads the name and type that the library lists for a preset file, taken from the file's root
 * element.
 */
#include "presets/LibraryPresetInfo.h"

#include "core/state/SafeXml.h"
#include "core/state/SettingsDocument.h"

namespace vl
{
PresetCacheEntry libraryPresetInfo (const juce::XmlElement& root)
{
    PresetCacheEntry info;
    info.name = documentPresetName (root);
    info.type = root.hasAttribute ("Sample") ? sampleEntryType : presetEntryType;
    return info;
}

std::optional<PresetCacheEntry> readLibraryPresetInfo (const juce::File& file)
{
    auto entry = stampedCacheEntry (file);
    const auto root = parseXmlFile (file);

    if (root == nullptr)
        return std::nullopt;

    // Only the name and type come from the document; every other field keeps what
    // stampedCacheEntry set.
    const auto info = libraryPresetInfo (*root);
    entry.name = info.name;
    entry.type = info.type;
    return entry;
}
} // namespace vl
