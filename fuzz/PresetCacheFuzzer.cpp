// The preset cache "preset_info.xml" in a small presets folder, read by both its readers: the
// host's program list (names by path) and the preset library's rebuild (trusted only when it
// matches the folder). Entries read back unchanged when written; every program has a name;
// the library lists exactly the folder's presets whatever the cache says; a cache the library
// wrote itself is trusted at the next rebuild and spares every parse.
#include "fuzz/support/FuzzSupport.h"
#include "fuzz/support/SmallLibrary.h"

#include "core/presetfiles/PathSafety.h"
#include "core/state/SafeXml.h"
#include "presets/library/LibraryNodes.h"
#include "presets/library/PresetLibrary.h"

#include <algorithm>

using namespace ombrex::fuzz;

namespace
{
bool sameEntries (const vl::PresetCacheMap& a, const vl::PresetCacheMap& b)
{
    return std::equal (a.begin(), a.end(), b.begin(), b.end(), [] (const auto& x, const auto& y)
    {
        return x.first == y.first && x.second.name == y.second.name && x.second.type == y.second.type
               && x.second.size == y.second.size && x.second.modified == y.second.modified;
    });
}

/** The preset rows of a library tree, in order. */
void collectPresetRows (const juce::ValueTree& node, juce::StringArray& names, juce::StringArray& paths)
{
    for (const auto& child : node)
    {
        const auto type = vl::nodeTypeOf (child);

        if (type == vl::presetNodeType || type == vl::sampleNodeType)
        {
            names.add (child[vl::libraryNodeProperty::name].toString());
            paths.add (child[vl::libraryNodeProperty::path].toString());
        }

        collectPresetRows (child, names, paths);
    }
}
} // namespace

void ombrex::fuzz::prepareTarget()
{
    SmallLibrary::instance();
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& small = SmallLibrary::instance();
    const auto cacheFile = small.folder.getChildFile (vl::presetCacheFileName);
    placeFile (cacheFile, data, size);

    // The file as the library reads it, written back and read again.
    if (const auto content = vl::readPresetCacheFile (cacheFile))
    {
        for (const auto& [path, entry] : content->entries)
            require ((entry.type == vl::presetEntryType || entry.type == vl::sampleEntryType) && entry.size >= -1,
                     "a cache entry of another type or size");

        const auto copy = small.folder.getSiblingFile ("copy_of_preset_info.xml");
        require (vl::writePresetCacheFile (copy, content->entries, "Ombrex"), "could not write the cache");
        const auto reread = vl::readPresetCacheFile (copy);
        require (reread.has_value() && reread->version == 2 && reread->fileCount == (int) content->entries.size()
                     && sameEntries (reread->entries, content->entries),
                 "a cache read back to other entries");
    }

    // The host's program list names every preset from the cache or the file.
    small.processor->scanPresetFolder (small.folder);

    for (int i = 0; i < small.processor->getNumPrograms(); ++i)
        require (vl::isValidUtf8 (small.processor->getProgramName (i)) && small.processor->getProgramName (i).isNotEmpty(),
                 "a program without a name");

    // The library lists the folder's presets whatever the cache says.
    placeFile (cacheFile, data, size);
    vl::PresetLibrary library (*small.processor, small.folder);
    const auto first = library.rebuildLibrary();
    require (library.presetFiles.size() == SmallLibrary::presetFileCount,
             "the library lists other presets than the folder's");

    juce::StringArray names, paths;
    collectPresetRows (library.libraryRoot, names, paths);
    require (paths.size() == library.presetFiles.size(), "the tree and the flat list disagree");

    for (const auto& path : paths)
        require (vl::isBelowAsWritten (small.folder, juce::File (path)), "a preset row outside the folder");

    if (! first.cacheTrusted)
    {
        vl::PresetLibrary next (*small.processor, small.folder);
        const auto second = next.rebuildLibrary();
        require (second.cacheTrusted && second.presetsParsed == 0, "the cache the library wrote was not trusted");

        juce::StringArray namesAgain, pathsAgain;
        collectPresetRows (next.libraryRoot, namesAgain, pathsAgain);
        require (namesAgain == names && pathsAgain == paths, "the library read its own cache to other rows");
    }

    small.requireOutsideUntouched();
    return 0;
}
