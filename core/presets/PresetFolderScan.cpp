/*
 * Lists a presets folder as a sorted tree of real folders and ".vlpreset" regular files, and
 * counts such files. Entries are classed with lstat, so a link of any kind counts as "other" and
 * is never entered. listPresetFolder sorts each folder's entries with comesBefore, drops hidden
 * and "__MACOSX" names, and recurses while depth is above 0. presetFilesInOrder flattens that tree
 * depth-first, so its file order matches the listing. countPresetFiles walks the folders
 * separately with its own stack, with no depth limit and no name filter, so its count can be
 * larger than the listing's.
 */
#include "core/presets/PresetFolderScan.h"

#include <algorithm>
#include <sys/stat.h>

namespace vl
{
namespace
{
enum class EntryKind { folder, file, other };

/** What an entry is in itself: a link is "other", whatever it points at. */
EntryKind kindOf (const juce::File& file)
{
    struct stat info;

    // lstat looks at the entry itself, not at what a link points to. An entry that cannot be
    // examined, for example one removed since the folder was read, counts as "other", so it is
    // neither listed nor entered.
    if (lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return EntryKind::other;

    if (S_ISDIR (info.st_mode))
        return EntryKind::folder;

    return S_ISREG (info.st_mode) ? EntryKind::file : EntryKind::other;
}

bool comesBefore (const juce::File& a, const juce::File& b)
{
    const auto nameA = a.getFileName();
    const auto nameB = b.getFileName();
    const auto ignoringCase = nameA.compareIgnoreCase (nameB);
    // Names are compared ignoring case first. Only names that tie that way, such as "Bass" and
    // "bass", fall through to the case-sensitive compare, which gives every pair of distinct names
    // a fixed order.
    return ignoringCase != 0 ? ignoringCase < 0 : nameA.compare (nameB) < 0;
}

/** A folder's direct entries, hidden ones included, in no particular order. */
juce::Array<juce::File> entriesOf (const juce::File& folder)
{
    // FollowSymlinks::no stops the search from descending through links. The "*" pattern also
    // returns hidden entries; each caller decides whether to skip them.
    return folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no);
}

void appendPresetFiles (const std::vector<PresetFolderEntry>& entries, juce::Array<juce::File>& files)
{
    for (const auto& entry : entries)
    {
        // Recursing before moving to the next sibling puts a folder's files exactly where the
        // folder stands in the listing.
        if (entry.isFolder)
            appendPresetFiles (entry.children, files);
        else
            files.add (entry.file);
    }
}
} // namespace

bool hasPresetExtension (const juce::String& name)
{
    return name.endsWithIgnoreCase (".vlpreset");
}

bool isPlainFile (const juce::File& file)
{
    return kindOf (file) == EntryKind::file;
}

bool isPlainFolder (const juce::File& file)
{
    return kindOf (file) == EntryKind::folder;
}

bool isPresetFile (const juce::File& file)
{
    return hasPresetExtension (file.getFileName()) && isPlainFile (file);
}

std::vector<PresetFolderEntry> listPresetFolder (const juce::File& folder, int depth)
{
    auto found = entriesOf (folder);
    // Sorting the raw entries first means the filtered list inherits the same order.
    std::sort (found.begin(), found.end(), comesBefore);

    std::vector<PresetFolderEntry> entries;

    for (const auto& file : found)
    {
        const auto name = file.getFileName();

        // Hidden and "__MACOSX" names are skipped by name alone, before kindOf calls lstat on
        // them.
        if (name.startsWithChar ('.') || name == "__MACOSX")
            continue;

        const auto kind = kindOf (file);

        if (kind == EntryKind::folder)
        {
            PresetFolderEntry entry { file, true, {} };

            // At depth 0 a folder is still listed, but with no children. With the default of 3,
            // the top folder's subfolders and three more levels are entered.
            if (depth > 0)
                entry.children = listPresetFolder (file, depth - 1);

            entries.push_back (std::move (entry));
        }
        else if (kind == EntryKind::file && hasPresetExtension (name))
        {
            entries.push_back ({ file, false, {} });
        }
    }

    return entries;
}

juce::Array<juce::File> presetFilesInOrder (const std::vector<PresetFolderEntry>& entries)
{
    juce::Array<juce::File> files;
    appendPresetFiles (entries, files);
    return files;
}

int countPresetFiles (const juce::File& folder)
{
    int count = 0;
    juce::Array<juce::File> pending { folder };

    while (! pending.isEmpty())
    {
        // Popping the last pending folder makes the walk depth-first. Only the total matters, so
        // the visiting order has no effect on the result. Link folders are "other" and never
        // pushed, so a link loop cannot make this run forever.
        for (const auto& entry : entriesOf (pending.removeAndReturn (pending.size() - 1)))
        {
            const auto kind = kindOf (entry);

            if (kind == EntryKind::folder)
                pending.add (entry);
            else if (kind == EntryKind::file && hasPresetExtension (entry.getFileName()))
                ++count;
        }
    }

    return count;
}
} // namespace vl
