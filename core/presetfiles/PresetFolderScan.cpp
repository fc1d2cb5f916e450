#include "core/presetfiles/PresetFolderScan.h"

#include "core/state/Leftovers.h"

#include <algorithm>
#include <set>
#include <utility>
#include <sys/stat.h>

namespace vl
{
namespace
{
enum class EntryKind { folder, file, other };

/** What an entry is, links followed (a dangling link is "other"), whether it is a link, and
    the identity of what it is (device and inode), which no path can disguise. */
struct Entry
{
    EntryKind kind = EntryKind::other;
    bool isLink = false;
    std::pair<dev_t, ino_t> identity {};
};

Entry entryOf (const juce::File& file)
{
    const auto* path = file.getFullPathName().toRawUTF8();
    struct stat info;

    if (lstat (path, &info) != 0)
        return {};

    const auto isLink = S_ISLNK (info.st_mode);

    if (isLink && stat (path, &info) != 0)
        return { EntryKind::other, true, {} };

    const auto kind = S_ISDIR (info.st_mode) ? EntryKind::folder : S_ISREG (info.st_mode) ? EntryKind::file : EntryKind::other;
    return { kind, isLink, { info.st_dev, info.st_ino } };
}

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
    std::set<std::pair<dev_t, ino_t>> entered;
    std::vector<std::pair<dev_t, ino_t>> inside;
};

bool comesBefore (const juce::File& a, const juce::File& b)
{
    const auto nameA = a.getFileName();
    const auto nameB = b.getFileName();
    const auto ignoringCase = nameA.compareIgnoreCase (nameB);
    return ignoringCase != 0 ? ignoringCase < 0 : nameA.compare (nameB) < 0;
}

/** A folder's direct entries, hidden ones included, in the listing's order. */
juce::Array<juce::File> sortedEntriesOf (const juce::File& folder)
{
    auto found = folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no);
    std::sort (found.begin(), found.end(), comesBefore);
    return found;
}

bool isListedName (const juce::String& name)
{
    return ! name.startsWithChar ('.') && name != "__MACOSX";
}

/** `leftovers` gathers the leftovers of our own writes that the listing passes, in folders
    reached without a link only: a folder linked in from elsewhere is the user's alone. */
std::vector<PresetFolderEntry> listFolder (const juce::File& folder, int depth, EnteredFolders& entered, bool reachedPlainly,
                                           std::vector<juce::File>* leftovers)
{
    std::vector<PresetFolderEntry> entries;

    for (const auto& file : sortedEntriesOf (folder))
    {
        const auto name = file.getFileName();

        if (! isListedName (name))
        {
            if (leftovers != nullptr && reachedPlainly && isLeftoverName (name))
                leftovers->push_back (file);

            continue;
        }

        const auto entry = entryOf (file);

        if (entry.kind == EntryKind::folder)
        {
            PresetFolderEntry listed { file, true, {} };

            if (depth > 0 && entered.enter (entry))
            {
                listed.children = listFolder (file, depth - 1, entered, reachedPlainly && ! entry.isLink, leftovers);
                entered.leave();
            }

            entries.push_back (std::move (listed));
        }
        else if (entry.kind == EntryKind::file && hasPresetExtension (name))
        {
            entries.push_back ({ file, false, {} });
        }
    }

    return entries;
}

int countBelow (const juce::File& folder, EnteredFolders& entered)
{
    int count = 0;

    for (const auto& file : sortedEntriesOf (folder))
    {
        const auto entry = entryOf (file);

        if (entry.kind == EntryKind::folder && entered.enter (entry))
        {
            count += countBelow (file, entered);
            entered.leave();
        }
        else if (entry.kind == EntryKind::file && hasPresetExtension (file.getFileName()))
        {
            ++count;
        }
    }

    return count;
}

void appendPresetFiles (const std::vector<PresetFolderEntry>& entries, juce::Array<juce::File>& files)
{
    for (const auto& entry : entries)
    {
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
    return listFolder (folder, depth, entered, true, leftovers);
}

juce::Array<juce::File> presetFilesInOrder (const std::vector<PresetFolderEntry>& entries)
{
    juce::Array<juce::File> files;
    appendPresetFiles (entries, files);
    return files;
}

int countPresetFiles (const juce::File& folder)
{
    EnteredFolders entered (folder);
    return countBelow (folder, entered);
}
} // namespace vl
