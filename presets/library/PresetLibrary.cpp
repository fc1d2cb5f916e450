#include "presets/library/PresetLibrary.h"

#include "core/globals/GlobalSettingsFile.h"
#include "core/presetfiles/PathSafety.h"
#include "core/state/Leftovers.h"
#include "core/state/SafeXml.h"
#include "presets/library/LibraryPresetInfo.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <utility>

namespace vl
{
namespace
{
bool sameCacheEntry (const PresetCacheMap::value_type& a, const PresetCacheMap::value_type& b)
{
    return std::strcmp (a.first.toRawUTF8(), b.first.toRawUTF8()) == 0 && a.second.name == b.second.name
           && a.second.type == b.second.type && a.second.size == b.second.size && a.second.modified == b.second.modified;
}
} // namespace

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
    stopping = true;

    if (worker.joinable())
        worker.join();
}

PresetLibrary::RebuildOutcome PresetLibrary::rebuildLibrary (const juce::File& currentFile)
{
    return rebuildNow ({ false, currentFile });
}

PresetLibrary::RebuildOutcome PresetLibrary::folderChanged (const juce::File& currentFile)
{
    return rebuildNow ({ true, currentFile });
}

PresetLibrary::RebuildOutcome PresetLibrary::rebuildNow (const Request& request)
{
    // One in the background reads and writes the same files, and its model would come after.
    jassert (! isRebuilding());

    favorites.loadFavorites();
    Model model;
    model.cache = std::move (presetCache);
    model.cacheContent = cacheKnown;
    build (model, presetsFolder, ! favorites.favorites.isEmpty(), request.programList, processor.getName(), knownCacheFile);
    install (model, request);
    return model.outcome;
}

void PresetLibrary::build (Model& model, const juce::File& presetsFolder, bool withFavorites, bool withPrograms,
                           const juce::String& pluginName,
                           KnownPresetCacheFile& cacheFile)
{
    model.root = makeNode ("Presets", {}, rootNodeType, -1);

    if (withFavorites)
        model.root.appendChild (makeFavoritesNode(), nullptr);

    // What writes that died left is found by the listing and removed; so are the globals
    // file's, one folder up.
    std::vector<juce::File> leftovers;
    model.listing = listPresetFolder (presetsFolder, presetScanDepth, &leftovers);

    // A folder set aside may hold thousands of files: left for the next listing when stopped.
    if (isStopped (model))
        return;

    removeAbandoned (leftovers);
    removeAbandonedIn (globalsFileFor (presetsFolder).getParentDirectory());

    // Each entry speaks for its file only while the file's stamp is the one it holds, so the
    // file is used whatever else the folder holds. The map already holds what it read last.
    const auto byteLimit = presetCacheByteLimit (countListedPresetFiles (model.listing));
    const auto content = cacheFile.read (byteLimit);
    model.outcome.cacheTrusted = content != nullptr && content->version == 2;

    if (model.outcome.cacheTrusted && content != model.cacheContent)
    {
        if (model.cache.empty())
            model.cache = content->entries;
        else
            for (const auto& [path, entry] : content->entries)
                model.cache.insert_or_assign (path, entry);
    }

    readUncachedPresets (model);

    if (isStopped (model))
        return;

    PresetCacheMap listed;
    appendNodes (model, model.listing, model.root, listed);

    if (isStopped (model))
        return;

    model.cache = std::move (listed);

    // Written when it would read back as anything else: entries of files gone are dropped.
    const auto unchanged = model.outcome.cacheTrusted && content->entries.size() == model.cache.size()
                           && std::equal (model.cache.begin(), model.cache.end(), content->entries.begin(), sameCacheEntry);

    if (! unchanged && (! model.cache.empty() || content != nullptr))
        model.outcome.cacheWritten = savePresetCache (cacheFile, model.cache, pluginName, byteLimit);

    // The program list is built from the same listing and the cache file as it is now, which
    // the rebuild has just read or written.
    model.cacheContent = cacheFile.read (byteLimit);

    if (withPrograms)
        model.programs = vl_AudioProcessor::programListOf (presetsFolder, model.listing, model.cacheContent.get());
}

bool PresetLibrary::isStopped (const Model& model)
{
    return model.stop != nullptr && model.stop->load (std::memory_order_relaxed);
}

void PresetLibrary::readUncachedPresets (Model& model)
{
    std::vector<const PresetFolderEntry*> uncached;

    forEachPresetFile (model.listing, [&] (const PresetFolderEntry& entry)
    {
        const auto found = model.cache.find (entry.relativePath);

        if (found == model.cache.end() || ! cacheEntryMatches (found->second, entry.stamp))
            uncached.push_back (&entry);
    });

    // On this one thread: the framework's parser interns every attribute name in one pool under
    // one lock, so parsers on several threads wait for each other (ten times slower on eight).
    std::vector<PresetCacheEntry> read;
    read.reserve (uncached.size());

    for (const auto* entry : uncached)
    {
        if (isStopped (model))
            return;

        read.push_back (readPresetInfo (entry->file, entry->stamp).value_or (stampedCacheEntry (entry->stamp)));
    }

    for (size_t i = 0; i < uncached.size(); ++i)
        model.cache.insert_or_assign (uncached[i]->relativePath, std::move (read[i]));

    model.outcome.presetsParsed += (int) uncached.size();
}

void PresetLibrary::install (Model& model, const Request& request)
{
    const auto currentName = processor.currentPresetName;
    const auto previousFile = getCurrentPresetFile();

    everBuilt = true;
    libraryRoot = std::move (model.root);
    presetFiles.swapWith (model.presetFiles);
    presetCache = std::move (model.cache);
    cacheKnown = model.cacheContent;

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

    // Made beside the model when the request asked for it.
    if (model.programs.has_value())
        processor.installProgramList (std::move (*model.programs));
}

void PresetLibrary::updateFromDisk (bool programList, const juce::File& currentFile, int toRead)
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

    // Before the first build the processor's program list tells the size, and which preset is
    // current (the two lists hold the same files in the same order).
    if (std::max (presetFiles.size(), everBuilt ? 0 : processor.getNumPrograms()) + toRead < backgroundRebuildFrom)
    {
        rebuildNow ({ programList, currentFile });
        return;
    }

    const auto current = currentFile != juce::File() || everBuilt ? currentFile
                                                                  : processor.getProgramFile (processor.currentProgram);
    pendingCurrent = current;
    startRebuild ({ programList, current });
}

void PresetLibrary::startRebuild (Request request)
{
    favorites.loadFavorites();
    inBackground = true;
    running = std::move (request);
    built = {};
    built.cache = std::move (presetCache);
    built.cacheContent = cacheKnown;
    presetCache.clear();

    built.stop = &stopping;

    auto work = [this, withFavorites = ! favorites.favorites.isEmpty(), withPrograms = running.programList,
                 pluginName = processor.getName()]
    {
        build (built, presetsFolder, withFavorites, withPrograms, pluginName, knownCacheFile);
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

void PresetLibrary::appendNodes (Model& model, const std::vector<PresetFolderEntry>& entries, juce::ValueTree& parent,
                                 PresetCacheMap& listed)
{
    for (const auto& entry : entries)
    {
        if (isStopped (model))
            return;

        const auto path = entry.file.getFullPathName();

        if (entry.isFolder)
        {
            auto node = makeNode (entry.file.getFileName(), path, folderNodeType, -1);
            appendNodes (model, entry.children, node, listed);
            parent.appendChild (node, nullptr);
            continue;
        }

        // readUncachedPresets left an entry for every listed file.
        const auto& info = model.cache.find (entry.relativePath)->second;
        parent.appendChild (makeNode (info.name, path, info.type, model.presetFiles.size()), nullptr);
        model.presetFiles.add (entry.file);
        listed.emplace_hint (listed.end(), entry.relativePath, info);
    }
}

std::optional<PresetCacheEntry> PresetLibrary::readPresetInfo (const juce::File& file, const PresetFileStamp& stamp)
{
    // Stamped before the file is read: a change while it is read shows at the next look.
    auto entry = stampedCacheEntry (stamp);
    const auto root = parseXmlFile (file);

    if (root == nullptr)
        return std::nullopt;

    const auto info = libraryPresetInfo (*root);
    entry.name = info.name;
    entry.type = info.type;
    return entry;
}

std::optional<PresetCacheEntry> PresetLibrary::presetInfo (PresetCacheMap& cache, const juce::File& file,
                                                           const PresetFileStamp& stamp, const juce::String& key,
                                                           int& parsed)
{
    if (const auto found = cache.find (key); found != cache.end() && cacheEntryMatches (found->second, stamp))
        return found->second;

    ++parsed;
    const auto entry = readPresetInfo (file, stamp);

    if (entry.has_value())
        cache[key] = *entry;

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

        const auto info = presetInfo (presetCache, file, presetFileStamp (file), entry, parsed);

        if (info.has_value() && info->name.isNotEmpty())
            node.appendChild (makeNode (info->name, file.getFullPathName(), info->type, -1), nullptr);
    }

    return node;
}

bool PresetLibrary::parsePresetCache()
{
    const auto content = knownCacheFile.read (presetCacheByteLimit (presetFiles.size()));

    if (content == nullptr || content->version != 2)
        return false;

    presetCache = content->entries;
    return true;
}

bool PresetLibrary::savePresetCache (KnownPresetCacheFile& cacheFile, const PresetCacheMap& cache,
                                     const juce::String& pluginName, juce::int64 byteLimit)
{
    return cacheFile.write (cache, pluginName, byteLimit);
}
} // namespace vl
