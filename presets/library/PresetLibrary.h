#pragma once

#include "core/presetfiles/KnownPresetCacheFile.h"
#include "core/presetfiles/PresetCacheFile.h"
#include "core/presetfiles/PresetFolderScan.h"
#include "core/processor/vl_AudioProcessor.h"
#include "presets/library/LibraryNodes.h"
#include "presets/library/PresetFavorites.h"

#include <atomic>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

namespace vl
{
/** The preset library's model of the presets folder, as the browser shows it: the library tree
    (`libraryRoot`, nodes made by makeNode), the flat list of its preset files in tree order
    (`presetFiles`, the same files in the same order as the processor's program list), the
    favourites and the preset cache. Everything is rebuilt from disk as a whole; nodes are never
    edited in place. Message thread only; a large library is rebuilt on a thread of its own (see
    updateFromDisk), which touches nothing the message thread reads.

    Tree after a rebuild: the root ("Presets", empty path, index -1); as its first child the
    favourites node when any favourite is left after pruning (always without children, see
    buildFavoritesNode); then the entries of the presets folder as vl::listPresetFolder lists
    them, each folder holding its own. A preset node's "index" is its position in `presetFiles`. */
class PresetLibrary : private juce::AsyncUpdater
{
public:
    PresetLibrary (vl_AudioProcessor& processor, const juce::File& presetsFolder);

    /** Stops a rebuild that is running (our own thread, reading and writing the folder) and
        waits for it: it reads no more presets and writes no cache, unless it is writing it. */
    ~PresetLibrary() override;

    struct RebuildOutcome
    {
        bool cacheTrusted = false;   ///< "preset_info.xml" was read back and its entries used
        bool cacheWritten = false;   ///< and written again, as something in it had changed
        int presetsParsed = 0;       ///< preset files whose documents were read
    };

    /** Builds the tree, the flat list and the favourites again from disk, reading only the
        preset files the cache does not know as they are now (each entry speaks for its file
        while the file's size and time are the ones it holds), and writes the cache, holding the
        listed files only, when that changes it. On the way it removes what writes and imports that died left in the
        folders it lists (vl::removeAbandoned). Then sets the processor's `currentProgram` to the preset file of its
        `currentPresetName`: `currentFile` when given and of that name, else the file that was
        current before when it still is in the list under that name, else the first file of that
        name; -1 when none. Not while isRebuilding(). */
    RebuildOutcome rebuildLibrary (const juce::File& currentFile = {});

    /** rebuildLibrary, then the processor's program list scanned again over the same folder,
        so both keep naming the same files by index. Every change to the folder ends here, at
        once or in the background (updateFromDisk). */
    RebuildOutcome folderChanged (const juce::File& currentFile = {});

    /** What the browser's operations call after they changed the folder or the favourites:
        folderChanged (with `programList`) or rebuildLibrary. With fewer than
        `backgroundRebuildFrom` presets in the library, at once. With more, the rebuild grows too
        long for the host's main thread: it runs on a thread of its own while the model stays as
        it was (the columns keep showing it), and the new one is swapped in on the message thread
        when it is ready; a request while one runs is merged into one more rebuild after it.
        `toRead`: what the model does not know yet adds this many presets' reading (an import's). */
    void updateFromDisk (bool programList, const juce::File& currentFile = {}, int toRead = 0);

    /** Runs `then` on the message thread once the model holds what was asked of it until now:
        after the rebuild that runs when none waits behind it, else after the one that waits (at
        once when there is none). What shows the rebuilt model, or depends on it. Dropped with
        the library. */
    void whenRebuilt (std::function<void()> then);

    /** A rebuild runs in the background, or waits to run after the one that does. */
    bool isRebuilding() const noexcept { return inBackground || again.has_value(); }

    /** The first build of a large library runs in the background: until it is in, the tree and
        the flat list are empty, and the current preset is the program list's at the processor's
        `currentProgram`. */
    bool isReadingFirst() const noexcept { return isRebuilding() && ! everBuilt; }

    /** The size (presets) from which updateFromDisk rebuilds in the background: a rebuild of
        5,000 holds the message thread for about 50 ms. */
    int backgroundRebuildFrom = 5000;

    /** Position in `presetFiles` of the first file whose file name (with extension) equals the
        given one exactly; -1 when none does. */
    int indexOfPresetFile (const juce::String& fileName) const;

    /** The preset file the user sees as current: while a rebuild runs, the one made current
        since it was asked for (saved, moved, chosen or stepped to, which the list shown may
        not hold yet) as long as the processor's `currentPresetName` still names it; otherwise
        the file at the processor's `currentProgram`, or an empty file outside the list. */
    juce::File getCurrentPresetFile() const;

    /** Makes a file of the library current: the processor's `currentProgram` its position in
        `presetFiles` (`hint` when that is it; -1 when the list does not hold it, or not yet), and
        while a rebuild runs, the file the rebuilt model makes current. */
    void makeCurrent (const juce::File& file, int hint = -1);

    /** A "Favorites" node holding, in list order, a node (index -1) for every favourite that
        names a preset file with a non-empty name; names and types come from the cache or are
        read (and then cached). It is not part of the tree. */
    juce::ValueTree buildFavoritesNode();

    /** Reads "preset_info.xml" into `presetCache` when it is a "PresetCache" document of
        version 2. Otherwise returns false and leaves the map as it is. */
    bool parsePresetCache();

    vl_AudioProcessor& processor;
    const juce::File presetsFolder;
    juce::ValueTree libraryRoot;
    juce::Array<juce::File> presetFiles;
    PresetFavorites favorites;
    const juce::File presetCacheFile;   ///< "preset_info.xml" in the presets folder
    PresetCacheMap presetCache;

private:
    /** What one rebuild reads from disk: everything but the current index. */
    struct Model
    {
        const std::atomic<bool>* stop = nullptr;   ///< set: leave the rest unread and unwritten
        juce::ValueTree root;
        juce::Array<juce::File> presetFiles;
        PresetCacheMap cache;
        std::vector<PresetFolderEntry> listing;
        /** The file as the last build left it (in; the map holds its entries), then as it is now. */
        std::shared_ptr<const PresetCacheContent> cacheContent;
        RebuildOutcome outcome;
        std::optional<vl_AudioProcessor::ProgramList> programs;   ///< made with the model when asked for
    };

    /** The favourites loaded, then the rest built: touches nothing but `knownCacheFile` and the
        disk, so it may run on any thread. */
    static void build (Model& model, const juce::File& presetsFolder, bool withFavorites, bool withPrograms,
                       const juce::String& pluginName,
                       KnownPresetCacheFile& cacheFile);
    struct Request
    {
        bool programList;
        juce::File currentFile;
    };

    RebuildOutcome rebuildNow (const Request& request);
    juce::File fileAtCurrentProgram() const;
    /** The model made current, with the index chosen as rebuildLibrary says, and the program
        list scanned when asked for (message thread). */
    void install (Model& model, const Request& request);

    void startRebuild (Request request);
    void handleAsyncUpdate() override;

    /** Writes the whole map to "preset_info.xml" (false when it could not). */
    static bool savePresetCache (KnownPresetCacheFile& cacheFile, const PresetCacheMap& cache,
                                 const juce::String& pluginName, juce::int64 byteLimit);

    static bool isStopped (const Model& model);

    /** Every listed preset file the map has no entry for, as the file is stamped, read into
        it; one that does not parse with an empty name and type 2. */
    static void readUncachedPresets (Model& model);

    /** The listing's nodes appended, each file's entry copied into `listed`. */
    static void appendNodes (Model& model, const std::vector<PresetFolderEntry>& entries, juce::ValueTree& parent,
                             PresetCacheMap& listed);

    /** Name and type read from a preset file, stamped as given; nothing when it does not parse. */
    static std::optional<PresetCacheEntry> readPresetInfo (const juce::File& file, const PresetFileStamp& stamp);

    /** Name and type of a preset file from the cache when it speaks for the file as stamped
        (just before); otherwise read from the file and cached under `key` with that stamp.
        Nothing for a file that does not parse and is not cached. */
    static std::optional<PresetCacheEntry> presetInfo (PresetCacheMap& cache, const juce::File& file,
                                                       const PresetFileStamp& stamp, const juce::String& key, int& parsed);

    KnownPresetCacheFile knownCacheFile { presetCacheFile };
    std::shared_ptr<const PresetCacheContent> cacheKnown;   ///< the file as the last build left it
    bool everBuilt = false;
    std::atomic<bool> stopping { false };   ///< the library goes: its rebuild ends soon

    // The rebuild in the background: its thread (joined on the message thread), what it makes,
    // what it was asked for, what was asked while it ran, and what waits for the last.
    std::thread worker;
    bool inBackground = false;
    Model built;
    Request running {};
    std::optional<Request> again;
    std::vector<std::function<void()>> waiting, waitingAgain;
    /** What was made current since the rebuild was asked for (see getCurrentPresetFile). */
    juce::File pendingCurrent;
};
} // namespace vl
