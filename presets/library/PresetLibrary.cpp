#include "presets/library/PresetLibrary.h"

#include "core/globals/GlobalSettingsFile.h"
#include "core/presetfiles/PathSafety.h"
#include "core/state/Leftovers.h"
#include "core/state/SafeXml.h"
#include "presets/library/LibraryPresetInfo.h"

#include <future>
#include <system_error>
#include <utility>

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

PresetLibrary::~PresetLibrary()
{
    if (worker.joinable())
        worker.join();
}

PresetLibrary::RebuildOutcome PresetLibrary::rebuildLibrary (const juce::File& currentFile) { return rebuildNow ({ false, currentFile }); }

PresetLibrary::RebuildOutcome PresetLibrary::folderChanged (const juce::File& currentFile) { return rebuildNow ({ true, currentFile }); }

PresetLibrary::RebuildOutcome PresetLibrary::rebuildNow (const Request& request)
{
    // One in the background reads and writes the same files, and its model would come after.
    jassert (! isRebuilding());

    favorites.loadFavorites();
    Model model;
    model.cache = std::move (presetCache);
    build (model, presetsFolder, ! favorites.favorites.isEmpty(), processor.getName(), knownCacheFile);
    install (model, request);
    return model.outcome;
}

void PresetLibrary::build (Model& model, const juce::File& presetsFolder, bool withFavorites, const juce::String& pluginName,
                           KnownPresetCacheFile& cacheFile)
{
    model.root = makeNode ("Presets", {}, rootNodeType, -1);

    if (withFavorites)
        model.root.appendChild (makeFavoritesNode(), nullptr);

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
    model.listing = listPresetFolder (presetsFolder, presetScanDepth, &leftovers);
    removeAbandoned (leftovers);
    removeAbandonedIn (globalsFileFor (presetsFolder).getParentDirectory());

    const auto fileCount = counting.valid() && leftovers.empty() ? counting.get() : countPresetFiles (presetsFolder);
    model.outcome.cacheTrusted = parsePresetCache (cacheFile, fileCount, model.cache);
    appendNodes (model, model.listing, model.root);

    if (! model.outcome.cacheTrusted && ! model.cache.empty())
        savePresetCache (cacheFile, model.cache, pluginName);

    // The program list is built from the same listing and the cache file as it is now, which
    // the rebuild has just read or written.
    model.cacheContent = cacheFile.read();
}

void PresetLibrary::install (Model& model, const Request& request)
{
    const auto currentName = processor.currentPresetName;
    const auto previousFile = getCurrentPresetFile();

    libraryRoot = std::move (model.root);
    presetFiles.swapWith (model.presetFiles);
    presetCache = std::move (model.cache);

    // By name, as the editor shows it; of several files with that name, the one known to be
    // current keeps its place.
    const auto fileName = currentName + ".vlpreset";
    auto index = -1;

    // What was made current while the rebuild ran is the latest word on it.
    for (const auto& candidate : { pendingCurrent, request.currentFile, previousFile })
        if (index < 0 && candidate.getFileName() == fileName)
            index = presetFiles.indexOf (candidate);

    processor.currentProgram = index >= 0 ? index : indexOfPresetFile (fileName);

    // Kept while a rebuild still to come may be the first to list it.
    if (! again.has_value() || fileAtCurrentProgram() == pendingCurrent)
        pendingCurrent = juce::File();

    if (request.programList)
        processor.scanPresetFolder (presetsFolder, model.listing, model.cacheContent.get());
}

void PresetLibrary::updateFromDisk (bool programList, const juce::File& currentFile)
{
    if (isRebuilding())
    {
        if (currentFile != juce::File())
            pendingCurrent = currentFile;

        auto& request = again.has_value() ? *again : again.emplace();
        request.programList = request.programList || programList;
        request.currentFile = currentFile != juce::File() ? currentFile : request.currentFile;
        return;
    }

    if (presetFiles.size() < backgroundRebuildFrom)
    {
        rebuildNow ({ programList, currentFile });
        return;
    }

    pendingCurrent = currentFile;
    startRebuild ({ programList, currentFile });
}

void PresetLibrary::startRebuild (Request request)
{
    favorites.loadFavorites();
    inBackground = true;
    running = std::move (request);
    built = {};
    built.cache = std::move (presetCache);
    presetCache.clear();

    auto work = [this, withFavorites = ! favorites.favorites.isEmpty(), pluginName = processor.getName()]
    {
        build (built, presetsFolder, withFavorites, pluginName, knownCacheFile);
        triggerAsyncUpdate();
    };

    try
    {
        worker = std::thread (work);
    }
    catch (const std::system_error&)
    {
        work();   // no thread to be had: the rebuild holds the message thread, as a small one does
    }
}

void PresetLibrary::handleAsyncUpdate()
{
    if (worker.joinable())
        worker.join();

    inBackground = false;
    install (built, running);
    built = {};

    // What waited for this rebuild sees its model now, while the next one runs.
    auto ready = std::exchange (waiting, {});

    if (again.has_value())
    {
        auto next = std::move (*again);
        again.reset();
        waiting = std::exchange (waitingAgain, {});
        startRebuild (std::move (next));
    }

    for (auto& then : ready)
        then();
}

void PresetLibrary::whenRebuilt (std::function<void()> then)
{
    if (again.has_value())
        waitingAgain.push_back (std::move (then));
    else if (inBackground)
        waiting.push_back (std::move (then));
    else
        then();
}

void PresetLibrary::appendNodes (Model& model, const std::vector<PresetFolderEntry>& entries, juce::ValueTree& parent)
{
    for (const auto& entry : entries)
    {
        const auto path = entry.file.getFullPathName();

        if (entry.isFolder)
        {
            auto node = makeNode (entry.file.getFileName(), path, folderNodeType, -1);
            appendNodes (model, entry.children, node);
            parent.appendChild (node, nullptr);
            continue;
        }

        const auto info = presetInfo (model.cache, entry.file, entry.stamp, entry.relativePath, true, model.outcome.presetsParsed);
        parent.appendChild (makeNode (info->name, path, info->type, model.presetFiles.size()), nullptr);
        model.presetFiles.add (entry.file);
    }
}

std::optional<PresetCacheEntry> PresetLibrary::presetInfo (PresetCacheMap& cache, const juce::File& file, const PresetFileStamp& stamp,
                                                           const juce::String& key, bool cacheUnparsable, int& parsed)
{
    if (const auto found = cache.find (key); found != cache.end() && cacheEntryMatches (found->second, stamp))
        return found->second;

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

    cache[key] = entry;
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
    // The host may load another preset meanwhile: its name, not the pending file's, is shown.
    if (pendingCurrent != juce::File() && pendingCurrent.getFileName() == processor.currentPresetName + ".vlpreset")
        return pendingCurrent;

    return fileAtCurrentProgram();
}

juce::File PresetLibrary::fileAtCurrentProgram() const
{
    const auto index = processor.currentProgram;
    return juce::isPositiveAndBelow (index, presetFiles.size()) ? presetFiles[index] : juce::File();
}

void PresetLibrary::makeCurrent (const juce::File& file, int hint)
{
    processor.currentProgram = presetFiles[hint] == file && file != juce::File() ? hint : presetFiles.indexOf (file);
    pendingCurrent = isRebuilding() ? file : juce::File();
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

        const auto info = presetInfo (presetCache, file, presetFileStamp (file), entry, false, parsed);

        if (info.has_value() && info->name.isNotEmpty())
            node.appendChild (makeNode (info->name, file.getFullPathName(), info->type, -1), nullptr);
    }

    return node;
}

bool PresetLibrary::parsePresetCache() { return parsePresetCache (knownCacheFile, countPresetFiles (presetsFolder), presetCache); }

bool PresetLibrary::parsePresetCache (KnownPresetCacheFile& cacheFile, int presetFileCount, PresetCacheMap& cache)
{
    const auto content = cacheFile.read();

    if (content == nullptr || content->version != 2 || content->fileCount != presetFileCount)
        return false;

    cache = content->entries;
    return true;
}

bool PresetLibrary::savePresetCache (KnownPresetCacheFile& cacheFile, const PresetCacheMap& cache, const juce::String& pluginName)
{
    return cacheFile.write (cache, pluginName);
}
} // namespace vl
