#include "core/presetfiles/PresetFolderScan.h"

#include "core/state/Leftovers.h"
#include "platform/system/SystemFiles.h"

#include <algorithm>
#include <numeric>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace vl
{
namespace
{
using EntryKind = system::EntryKind;

/** What an entry is, links followed (a dangling link is "missing"), whether it is a link, the
    identity of what it is (device and inode), which no path can disguise, and its stamp. */
using Entry = system::EntryInfo;

PresetFileStamp stampOf (const Entry& info) { return { info.size, info.modifiedNs }; }

Entry entryOf (const juce::File& file) { return system::lookAt (file.getFullPathName()); }

/** The folders one scan has entered, and those it is inside now. A folder it is inside is
    never entered again (a loop, through a link or a mount), nor is a linked folder that it
    has entered before; other folders are entered wherever they stand. */
class EnteredFolders
{
public:
    explicit EnteredFolders (const juce::File& root) { enter (entryOf (root)); }

    /** True when the folder may be entered, which it then is until leave. */
    bool enter (const Entry& folder)
    {
        if (std::find (inside.begin(), inside.end(), folder.identity) != inside.end())
            return false;

        if (! entered.insert (folder.identity).second && folder.isLink)
            return false;

        inside.push_back (folder.identity);
        return true;
    }

    void leave() { inside.pop_back(); }

private:
    std::set<std::pair<std::uint64_t, std::uint64_t>> entered;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> inside;
};

/** One name of a folder as the framework's listing gives it, with whether the folder says it
    is a plain file and, once it is to be sorted, its characters in upper case, by which the
    framework's comparison ignoring case orders names. */
struct FolderName
{
    juce::String name;
    std::u32string upperCase;
    bool isPlainFile = false;
};

bool comesBefore (const FolderName& a, const FolderName& b)
{
    return a.upperCase != b.upperCase ? a.upperCase < b.upperCase : a.name.compare (b.name) < 0;
}

std::u32string upperCaseOf (const juce::String& name)
{
    std::u32string upperCase;
    upperCase.reserve ((size_t) name.length());

    for (auto p = name.getCharPointer(); ! p.isEmpty();)
        upperCase.push_back ((char32_t) juce::CharacterFunctions::toUpperCase (p.getAndAdvance()));

    return upperCase;
}

/** The framework's file order: by name ignoring case, then as written. */
void sortNames (std::vector<FolderName>& names)
{
    for (auto& found : names)
        found.upperCase = upperCaseOf (found.name);

    std::sort (names.begin(), names.end(), comesBefore);
}

/** A folder open for listing: its names (what the framework's listing gives: every name
    but those of dots only, hidden ones included), and the entries they name looked at
    relative to it. A folder that cannot be opened has no names. */
class OpenFolder
{
public:
    explicit OpenFolder (const juce::File& folderIn)
        : path (folderIn.getFullPathName() + juce::String::charToString (system::separator())),
          listing (folderIn.getFullPathName())
    {
        for (auto& found : listing.items)
            if (! found.name.containsOnly ("."))
                names.push_back ({ std::move (found.name), {}, found.isPlainFile });
    }

    void sort() { sortNames (names); }

    Entry entryOf (const FolderName& name) const { return listing.lookAt (name.name); }
    juce::File fileOf (const FolderName& name) const { return juce::File::createFileWithoutCheckingPath (path + name.name); }

    const juce::String path;   ///< with a trailing separator
    std::vector<FolderName> names;

private:
    system::FolderListing listing;

    JUCE_DECLARE_NON_COPYABLE (OpenFolder)
};

bool isListedName (const juce::String& name)
{
    return ! name.startsWithChar ('.') && name != "__MACOSX";
}

/** The entries that names of an open folder name, in their order. Each look is a system call
    of a few microseconds, which adds up over a folder of thousands of presets: a large
    folder's are looked at on a few threads at once, each a run of its own. */
std::vector<Entry> entriesOf (const OpenFolder& open, const std::vector<const FolderName*>& names)
{
    std::vector<Entry> entries (names.size());
    constexpr size_t namesPerThread = 1024;
    const auto threads = std::min<size_t> ({ 4, std::max (1u, std::thread::hardware_concurrency()),
                                             1 + names.size() / namesPerThread });
    const auto runLength = (names.size() + threads - 1) / std::max<size_t> (threads, 1);

    const auto look = [&] (size_t run)
    {
        for (auto i = run * runLength; i < std::min (names.size(), (run + 1) * runLength); ++i)
            entries[i] = open.entryOf (*names[i]);
    };

    std::vector<std::thread> helpers;

    for (size_t run = 1; run < threads; ++run)
    {
        try
        {
            helpers.emplace_back (look, run);
        }
        catch (const std::system_error&)
        {
            look (run);   // no thread to be had: this one looks instead
        }
    }

    look (0);

    for (auto& helper : helpers)
        helper.join();

    return entries;
}

/** `leftovers` gathers the leftovers of our own writes that the listing passes, in folders
    reached without a link only: a folder linked in from elsewhere is the user's alone. */
std::vector<PresetFolderEntry> listFolder (const juce::File& folder, const juce::String& relativeFolder, int depth,
                                           EnteredFolders& entered, bool reachedPlainly, std::vector<juce::File>* leftovers)
{
    std::vector<PresetFolderEntry> entries;
    OpenFolder open (folder);
    open.sort();
    std::vector<const FolderName*> listed;

    for (const auto& found : open.names)
    {
        if (isListedName (found.name))
            listed.push_back (&found);
        else if (leftovers != nullptr && reachedPlainly && isLeftoverName (found.name))
            leftovers->push_back (open.fileOf (found));
    }

    const auto looked = entriesOf (open, listed);

    for (size_t i = 0; i < listed.size(); ++i)
    {
        const auto& found = *listed[i];
        const auto& name = found.name;
        const auto& entry = looked[i];

        if (entry.kind == EntryKind::folder)
        {
            PresetFolderEntry subfolder { open.fileOf (found), true, {}, relativeFolder + name, {} };

            if (depth > 0 && entered.enter (entry))
            {
                const auto below = subfolder.relativePath + juce::String::charToString (system::separator());
                subfolder.children = listFolder (subfolder.file, below, depth - 1, entered, reachedPlainly && ! entry.isLink,
                                                 leftovers);
                entered.leave();
            }

            entries.push_back (std::move (subfolder));
        }
        else if (entry.kind == EntryKind::file && hasPresetExtension (name))
        {
            entries.push_back ({ open.fileOf (found), false, {}, relativeFolder + name, stampOf (entry) });
        }
    }

    return entries;
}

/** Files are counted in any order; only the folders, which the loop rule enters in turn, go
    in the listing's order. A plain file is known from its folder's word alone. */
int countBelow (const juce::File& folder, EnteredFolders& entered)
{
    int count = 0;
    OpenFolder open (folder);
    std::vector<FolderName> folders;
    std::vector<Entry> folderEntries;

    for (auto& found : open.names)
    {
        if (found.isPlainFile)
        {
            count += hasPresetExtension (found.name) ? 1 : 0;
            continue;
        }

        const auto entry = open.entryOf (found);

        if (entry.kind == EntryKind::folder)
        {
            found.upperCase = upperCaseOf (found.name);
            folders.push_back (std::move (found));
            folderEntries.push_back (entry);
        }
        else if (entry.kind == EntryKind::file && hasPresetExtension (found.name))
            ++count;
    }

    std::vector<size_t> order (folders.size());
    std::iota (order.begin(), order.end(), size_t (0));
    std::sort (order.begin(), order.end(), [&] (size_t a, size_t b) { return comesBefore (folders[a], folders[b]); });

    for (const auto i : order)
    {
        if (entered.enter (folderEntries[i]))
        {
            count += countBelow (open.fileOf (folders[i]), entered);
            entered.leave();
        }
    }

    return count;
}

} // namespace

bool hasPresetExtension (const juce::String& name)
{
    return name.endsWithIgnoreCase (".vlpreset");
}

bool isPlainFile (const juce::File& file)
{
    const auto entry = entryOf (file);
    return entry.kind == EntryKind::file && ! entry.isLink;
}

bool isPlainFolder (const juce::File& file)
{
    const auto entry = entryOf (file);
    return entry.kind == EntryKind::folder && ! entry.isLink;
}

bool isPresetFile (const juce::File& file)
{
    return hasPresetExtension (file.getFileName()) && entryOf (file).kind == EntryKind::file;
}

bool isPlainPresetFile (const juce::File& file)
{
    return hasPresetExtension (file.getFileName()) && isPlainFile (file);
}

std::vector<PresetFolderEntry> listPresetFolder (const juce::File& folder, int depth, std::vector<juce::File>* leftovers)
{
    EnteredFolders entered (folder);
    return listFolder (folder, {}, depth, entered, true, leftovers);
}

PresetFileStamp presetFileStamp (const juce::File& file)
{
    const auto info = entryOf (file);

    return info.kind != EntryKind::missing ? stampOf (info) : PresetFileStamp();
}

void forEachPresetFile (const std::vector<PresetFolderEntry>& entries,
                        const std::function<void (const PresetFolderEntry&)>& visit)
{
    for (const auto& entry : entries)
    {
        if (entry.isFolder)
            forEachPresetFile (entry.children, visit);
        else
            visit (entry);
    }
}

int countPresetFiles (const juce::File& folder)
{
    EnteredFolders entered (folder);
    return countBelow (folder, entered);
}
} // namespace vl
