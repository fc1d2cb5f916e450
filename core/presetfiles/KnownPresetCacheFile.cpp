/*
 * Keeps what the cache file last gave, with a stat identity of the file taken then, so read hands
 * back the kept content while the identity still matches and parses the file again otherwise. read
 * keeps what it parsed only when the identity is the same before and after parsing. write drops
 * what is kept, replaces the file, then keeps the map only when the file's size equals the text's
 * bytes, fits maxBytes and contentReadBack accepts every name and path.
 */
#include "core/presetfiles/KnownPresetCacheFile.h"

#include "core/state/AtomicFileWrite.h"
#include "core/state/SafeXml.h"
#include "platform/system/SystemFiles.h"

namespace vl
{
namespace
{
/** True when the text comes back from the file as written: characters the reader takes back
    as themselves (no control characters, nothing beyond Unicode). */
bool readsBackAsWritten (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        // Any character below a space, tab and line ends included, refuses the whole map.
        if (c < 0x20 || c > 0x10ffff)
            return false;
    }

    return true;
}

/** The content the reader makes of the map written: stamps as it reads them back. */
std::shared_ptr<const PresetCacheContent> contentReadBack (const PresetCacheMap& entries)
{
    auto content = std::make_shared<PresetCacheContent>();
    content->version = 2;
    content->fileCount = (int) entries.size();
    content->entries = entries;

    for (auto& [path, entry] : content->entries)
    {
        if (! readsBackAsWritten (path) || ! readsBackAsWritten (entry.name))
            return nullptr;

        // Negative stamps become the reader's fallbacks, since stampValue refuses a sign: a size
        // of -5 reads back as -1, a modified time of -5 as 0.
        entry.size = entry.size < 0 ? -1 : entry.size;
        entry.modified = entry.modified < 0 ? 0 : entry.modified;
    }

    return content;
}
} // namespace

bool KnownPresetCacheFile::Identity::operator== (const Identity& other) const
{
    return device == other.device && inode == other.inode && size == other.size && modified == other.modified
           && changed == other.changed;
}

KnownPresetCacheFile::KnownPresetCacheFile (const juce::File& fileIn) : file (fileIn) {}

std::optional<KnownPresetCacheFile::Identity> KnownPresetCacheFile::identityOf (const juce::File& file)
{
    // An empty File has no identity, so nothing is ever kept for it.
    if (file == juce::File())
        return std::nullopt;

    const auto info = system::lookAt (file.getFullPathName());

    if (info.kind == system::EntryKind::missing)
        return std::nullopt;

    return Identity { (juce::int64) info.identity.first, (juce::int64) info.identity.second, info.size,
                      info.modifiedNs, info.changedNs };
}

std::shared_ptr<const PresetCacheContent> KnownPresetCacheFile::read (juce::int64 maxBytes)
{
    const auto now = identityOf (file);

    if (now.has_value() && identity.has_value() && *now == *identity)
        return content;

    // Dropped first, so a failed read leaves nothing kept.
    identity.reset();
    content.reset();
    auto found = readPresetCacheFile (file, maxBytes);

    if (! found.has_value())
        return nullptr;

    // Known from now on only when the file did not change while it was read.
    auto read = std::make_shared<const PresetCacheContent> (std::move (*found));

    // A writer that replaced the file during the read changes this second identity: the content is
    // returned but not kept.
    if (now.has_value() && identityOf (file) == now)
    {
        identity = now;
        content = read;
    }

    return read;
}

bool KnownPresetCacheFile::write (const PresetCacheMap& entries, const juce::String& pluginName, juce::int64 maxBytes)
{
    identity.reset();
    content.reset();
    const auto text = presetCacheFileText (entries, pluginName);

    if (replaceFileWithText (file, text).failed())
        return false;

    const auto bytes = (juce::int64) text.getNumBytesAsUTF8();
    const auto written = identityOf (file);

    // A different size means another writer got in; a file over maxBytes would be refused by the
    // next read.
    if (written.has_value() && written->size == bytes && bytes <= maxBytes)
        if ((content = contentReadBack (entries)) != nullptr)
            identity = written;

    // True once replaced, whether or not the content was kept.
    return true;
}
} // namespace vl
