#include "presets/library/PresetLibrary.h"

#include "core/globals/GlobalSettingsFile.h"
#include "core/presetfiles/PathSafety.h"
#include "core/state/Leftovers.h"
#include "core/state/SafeXml.h"
#include "presets/library/LibraryPresetInfo.h"

#include <future>
#include <system_error>

namespace vl
{
PresetLibrary::PresetLibrary (vl_AudioProcessor& processorIn, const juce::File& folder)
    : processor (processorIn),
      presetsFolder (folder),
      libraryRoot (makeNode ("Presets", {}, rootNodeType, -1)),
      favorites (folder),
      presetCacheFile (childFile (folder, presetCacheFileName))
{
}

PresetLibrary::RebuildOutcome PresetLibrary::rebuildLibrary (const juce::File& currentFile)
{
    std::vector<PresetFolderEntry> listing;
    return rebuild (currentFile, listing);
}

PresetLibrary::RebuildOutcome PresetLibrary::rebuild (const juce::File& currentFile, std::vector<PresetFolderEntry>& listing)
{
    const auto currentName = processor.currentPresetName;
    const auto previousFile = getCurrentPresetFile();

    presetFiles.clearQuick();
    libraryRoot.removeAllChildren (nullptr);
    libraryRoot = makeNode ("Presets", {}, rootNodeType, -1);

    favorites.loadFavorites();

    if (! favorites.favorites.isEmpty())
        libraryRoot.appendChild (makeFavoritesNode(), nullptr);

    // The count behind the cache's trust walks the whole folder once more: it runs beside the
    // listing.
    std::future<int> counting;

    try
    {
        counting = std::async (std::launch::async, countPresetFiles, presetsFolder);
    }
    catch (const std::system_error&)
    {
    }

    // What writes that died left is found by the listing and removed before the cache counts
    // the files (so the count beside it is taken again when there was any); so are the
    // globals file's, one folder up.
    std::vector<juce::File> leftovers;
    listing = listPresetFolder (presetsFolder, presetScanDepth, &leftovers);
    removeAbandoned (leftovers);
    removeAbandonedIn (globalsFileFor (presetsFolder).getParentDirectory());

    const auto fileCount = counting.valid() && leftovers.empty() ? counting.get() : countPresetFiles (presetsFolder);
    RebuildOutcome outcome;
    outcome.cacheTrusted = parsePresetCache (fileCount);
    appendNodes (listing, libraryRoot, outcome.presetsParsed);

    if (! outcome.cacheTrusted && ! presetCache.empty())
        savePresetCache();

    // By name, as the editor shows it; of several files with that name, the one known to be
    // current keeps its place.
    const auto fileName = currentName + ".vlpreset";
    auto index = -1;

    for (const auto& candidate : { currentFile, previousFile })
        if (index < 0 && candidate.getFileName() == fileName)
            index = presetFiles.indexOf (candidate);

    processor.currentProgram = index >= 0 ? index : indexOfPresetFile (fileName);
    return outcome;
}

PresetLibrary::RebuildOutcome PresetLibrary::folderChanged (const juce::File& currentFile)
{
    // The program list is built from the same listing and the cache file as it is now, which
    // the rebuild has just read or written.
    std::vector<PresetFolderEntry> listing;
    const auto outcome = rebuild (currentFile, listing);
    processor.scanPresetFolder (presetsFolder, listing, knownCacheFile.read().get());
    return outcome;
}

void PresetLibrary::appendNodes (const std::vector<PresetFolderEntry>& entries, juce::ValueTree& parent, int& parsed)
{
    for (const auto& entry : entries)
    {
        const auto path = entry.file.getFullPathName();

        if (entry.isFolder)
        {
            auto node = makeNode (entry.file.getFileName(), path, folderNodeType, -1);
            appendNodes (entry.children, node, parsed);
            parent.appendChild (node, nullptr);
            continue;
        }

        const auto info = presetInfo (entry.file, entry.stamp, entry.relativePath, true, parsed);
        parent.appendChild (makeNode (info->name, path, info->type, presetFiles.size()), nullptr);
        presetFiles.add (entry.file);
    }
}

std::optional<PresetCacheEntry> PresetLibrary::presetInfo (const juce::File& file, const PresetFileStamp& stamp,
                                                           const juce::String& key, bool cacheUnparsable, int& parsed)
{
    if (const auto cached = presetCache.find (key); cached != presetCache.end() && cacheEntryMatches (cached->second, stamp))
        return cached->second;

    // Stamped before the file is read: a change while it is read shows at the next look.
    ++parsed;
    auto entry = stampedCacheEntry (stamp);
    const auto root = parseXmlFile (file);

    if (root == nullptr && ! cacheUnparsable)
        return std::nullopt;

    if (root != nullptr)
    {
        const auto info = libraryPresetInfo (*root);
        entry.name = info.name;
        entry.type = info.type;
    }

    presetCache[key] = entry;
    return entry;
}

int PresetLibrary::indexOfPresetFile (const juce::String& fileName) const
{
    for (int i = 0; i < presetFiles.size(); ++i)
        if (presetFiles.getReference (i).getFileName() == fileName)
            return i;

    return -1;
}

juce::File PresetLibrary::getCurrentPresetFile() const
{
    const auto index = processor.currentProgram;
    return juce::isPositiveAndBelow (index, presetFiles.size()) ? presetFiles[index] : juce::File();
}

juce::ValueTree PresetLibrary::buildFavoritesNode()
{
    auto node = makeFavoritesNode();
    int parsed = 0;

    for (const auto& entry : favorites.favorites)
    {
        const auto file = favorites.favoriteFile (entry);

        if (file == juce::File())
            continue;

        const auto info = presetInfo (file, presetFileStamp (file), entry, false, parsed);

        if (info.has_value() && info->name.isNotEmpty())
            node.appendChild (makeNode (info->name, file.getFullPathName(), info->type, -1), nullptr);
    }

    return node;
}

bool PresetLibrary::parsePresetCache() { return parsePresetCache (countPresetFiles (presetsFolder)); }

bool PresetLibrary::parsePresetCache (int presetFileCount)
{
    const auto content = knownCacheFile.read();

    if (content == nullptr || content->version != 2 || content->fileCount != presetFileCount)
        return false;

    presetCache = content->entries;
    return true;
}

bool PresetLibrary::savePresetCache()
{
    return knownCacheFile.write (presetCache, processor.getName());
}
} // namespace vl
