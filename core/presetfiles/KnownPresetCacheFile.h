#pragma once

#include "core/presetfiles/PresetCacheFile.h"

#include <memory>

namespace vl
{
/** "preset_info.xml" as this object last read or wrote it, for as long as the file is still
    that one (the same inode with the same size, modification and change times: a writer
    replaces it whole, an editor changes its times): reading it again would give the same,
    so it is not read again. What is written is remembered only when reading it back gives
    exactly the map written (every name and path plain text, the file within what the reader
    takes); otherwise the next read reads it. One owner, one thread. */
class KnownPresetCacheFile
{
public:
    explicit KnownPresetCacheFile (const juce::File& file);

    /** What readPresetCacheFile gives for the file now (null for nothing), read up to `maxBytes`. */
    std::shared_ptr<const PresetCacheContent> read (juce::int64 maxBytes = presetCacheByteLimit (0));

    /** writePresetCacheFile; what is written is remembered when a read up to `maxBytes` takes it. */
    bool write (const PresetCacheMap& entries, const juce::String& pluginName,
                juce::int64 maxBytes = presetCacheByteLimit (0));

    const juce::File file;

private:
    struct Identity
    {
        juce::int64 device = 0, inode = 0, size = -1, modified = 0, changed = 0;
        bool operator== (const Identity& other) const;
    };

    static std::optional<Identity> identityOf (const juce::File& file);

    std::optional<Identity> identity;
    std::shared_ptr<const PresetCacheContent> content;
};
} // namespace vl
