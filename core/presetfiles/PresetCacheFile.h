#pragma once

#include "core/presetfiles/PresetFolderScan.h"

#include <juce_core/juce_core.h>

#include <cstring>
#include <map>
#include <optional>

namespace vl
{
/** "preset_info.xml" in the presets folder: the name and library type of every preset file the
    preset library has read, so that a rebuild of the library, and the host's program list, need
    not parse the files again.

        <PresetCache version="2" pluginName="Ombrex" fileCount="101">
          <Preset path="Factory/BASS/Capsule Gang.vlpreset" name="Capsule Gang" type="2"
                  size="2731" modified="1767268800123456789"/>

    "path" is relative to the presets folder. "size" (bytes) and "modified" (nanoseconds since
    1970) describe the file as it was read: an entry speaks for a file only while both still
    match, so a file replaced under the same path is read again. */

constexpr auto presetCacheFileName = "preset_info.xml";

/** The library node types a cache entry may hold. */
constexpr int presetEntryType = 2;
constexpr int sampleEntryType = 3;

struct PresetCacheEntry
{
    juce::String name;
    int type = presetEntryType;
    juce::int64 size = -1;       ///< -1: unknown, matches no file
    juce::int64 modified = 0;
};

/** Keys in the order of their UTF-8 bytes, which is the order of their code points (the
    framework's comparison decodes every character on the way to the same answer). */
struct Utf8Order
{
    bool operator() (const juce::String& a, const juce::String& b) const
    {
        return std::strcmp (a.toRawUTF8(), b.toRawUTF8()) < 0;
    }
};

using PresetCacheMap = std::map<juce::String, PresetCacheEntry, Utf8Order>;

struct PresetCacheContent
{
    int version = 0;             ///< 0 when missing
    int fileCount = -1;          ///< -1 when missing
    PresetCacheMap entries;
};

/** The largest cache file read for a library of `presetFiles`: a generous line for each, and
    never below the general limit of an XML file nor above 1 GiB. */
juce::int64 presetCacheByteLimit (int presetFiles);

/** The number of preset files a listing holds. */
int countListedPresetFiles (const std::vector<PresetFolderEntry>& listing);

/** Reads the file; nothing when it is missing, larger than `maxBytes`, not XML or not a
    "PresetCache" (tag ignoring case). Every "Preset" child counts (a later path replaces an
    earlier one); a missing "name" is empty, a "type" other than 2 or 3 is 2. */
std::optional<PresetCacheContent> readPresetCacheFile (const juce::File& file,
                                                       juce::int64 maxBytes = presetCacheByteLimit (0));

/** The file's text for the map, with "fileCount" its size. */
juce::String presetCacheFileText (const PresetCacheMap& entries, const juce::String& pluginName);

/** Writes the map with "fileCount" its size. False when it could not be written. */
bool writePresetCacheFile (const juce::File& file, const PresetCacheMap& entries, const juce::String& pluginName);

/** An entry with the size and modification time the file has now (or had when it was
    stamped), no name and type 2. */
PresetCacheEntry stampedCacheEntry (const juce::File& file);
PresetCacheEntry stampedCacheEntry (const PresetFileStamp& stamp);

/** True when the entry was made from the file as it is now (same size and modification
    time), or as it was when stamped. */
bool cacheEntryMatches (const PresetCacheEntry& entry, const juce::File& file);
bool cacheEntryMatches (const PresetCacheEntry& entry, const PresetFileStamp& stamp);
} // namespace vl
