#include "core/presetfiles/PresetCacheFile.h"

#include "core/state/AtomicFileWrite.h"
#include "core/state/SafeXml.h"
#include "core/state/SettingsDocument.h"

#include <algorithm>
#include <limits>

namespace vl
{
namespace
{
/** A size or time as written by writePresetCacheFile: plain decimal digits that fit. */
juce::int64 readStampAttribute (const juce::XmlElement& element, juce::StringRef name, juce::int64 fallback)
{
    const auto text = element.getStringAttribute (name);
    const juce::String largest ("9223372036854775807");

    if (text.isEmpty() || ! text.containsOnly ("0123456789") || text.length() > largest.length()
        || (text.length() == largest.length() && text.compare (largest) > 0))
        return fallback;

    return text.getLargeIntValue();
}

/** An integer as the cache's readers have always read one: its leading decimal digits with
    an optional sign ("2x" is 2, "x" is 0), clamped to the int range; `fallback` when the
    attribute is missing. */
int readLeadingInteger (const juce::XmlElement& element, juce::StringRef name, int fallback)
{
    if (! element.hasAttribute (name))
        return fallback;

    auto p = element.getStringAttribute (name).getCharPointer();
    p.incrementToEndOfWhitespace();

    const auto negative = *p == '-';

    if (*p == '-' || *p == '+')
        ++p;

    juce::int64 value = 0;

    for (; juce::CharacterFunctions::isDigit (*p); ++p)
        value = std::min<juce::int64> (value * 10 + (*p - '0'), juce::int64 (std::numeric_limits<int>::max()) + 1);

    return (int) juce::jlimit<juce::int64> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), negative ? -value : value);
}

} // namespace

std::optional<PresetCacheContent> readPresetCacheFile (const juce::File& file)
{
    const auto root = parseXmlFile (file);

    if (root == nullptr || ! root->getTagName().equalsIgnoreCase ("PresetCache"))
        return std::nullopt;

    PresetCacheContent content;
    content.version = readLeadingInteger (*root, "version", 0);
    content.fileCount = readLeadingInteger (*root, "fileCount", -1);

    for (const auto* child : root->getChildIterator())
    {
        if (! child->getTagName().equalsIgnoreCase ("Preset"))
            continue;

        PresetCacheEntry entry;
        entry.name = child->getStringAttribute ("name");

        if (readLeadingInteger (*child, "type", presetEntryType) == sampleEntryType)
            entry.type = sampleEntryType;

        entry.size = readStampAttribute (*child, "size", -1);
        entry.modified = readStampAttribute (*child, "modified", 0);
        content.entries[child->getStringAttribute ("path")] = entry;
    }

    return content;
}

juce::String presetCacheFileText (const PresetCacheMap& entries, const juce::String& pluginName)
{
    juce::XmlElement root ("PresetCache");
    root.setAttribute ("version", 2);
    root.setAttribute ("pluginName", pluginName);
    root.setAttribute ("fileCount", (int) entries.size());

    // Last first, each put in front: the framework's append walks the whole list each time.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    {
        const auto& [path, entry] = *it;
        auto* child = new juce::XmlElement ("Preset");
        root.prependChildElement (child);
        child->setAttribute ("path", path);
        child->setAttribute ("name", entry.name);
        child->setAttribute ("type", entry.type);
        child->setAttribute ("size", juce::String (entry.size));
        child->setAttribute ("modified", juce::String (entry.modified));
    }

    return presetFileText (root);
}

bool writePresetCacheFile (const juce::File& file, const PresetCacheMap& entries, const juce::String& pluginName)
{
    return replaceFileWithText (file, presetCacheFileText (entries, pluginName)).wasOk();
}

PresetCacheEntry stampedCacheEntry (const PresetFileStamp& stamp) { return { {}, presetEntryType, stamp.size, stamp.modified }; }

PresetCacheEntry stampedCacheEntry (const juce::File& file) { return stampedCacheEntry (presetFileStamp (file)); }

bool cacheEntryMatches (const PresetCacheEntry& entry, const PresetFileStamp& stamp)
{
    return entry.size >= 0 && entry.size == stamp.size && entry.modified == stamp.modified;
}

bool cacheEntryMatches (const PresetCacheEntry& entry, const juce::File& file) { return cacheEntryMatches (entry, presetFileStamp (file)); }
} // namespace vl
