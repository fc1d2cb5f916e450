/*
 * Recognises the names our writer and staging folders leave behind, and removes such entries only
 * when their lock can be taken at once. removeAbandonedIn lists one folder's dot-names,
 * removeAbandoned walks a list, and removeIfAbandoned checks the name, opens the entry and deletes
 * it while holding the lock from lockIfStillThere, which the writer also calls right after
 * creating its temporary file.
 */
#include "core/state/Leftovers.h"

#include <cstring>

namespace vl
{
namespace
{
constexpr int temporaryTagLength = 16;
constexpr int temporaryNameLimit = 40;

// The tag is measured back from the end: for ".a.0123456789abcdef.tmp" (23 characters) tagEnd is
// 19, tagStart 3 and nameLength 1, so name[2] must be the dot before the tag.
bool isWriterTemporaryName (const juce::String& name)
{
    // "." + up to 40 characters of the target's name + "." + the tag + ".tmp"
    const auto tagEnd = name.length() - 4;
    const auto tagStart = tagEnd - temporaryTagLength;
    const auto nameLength = tagStart - 2;

    return name.startsWithChar ('.') && name.endsWith (".tmp") && nameLength >= 1 && nameLength <= temporaryNameLimit
        && name[tagStart - 1] == '.' && name.substring (tagStart, tagEnd).containsOnly ("0123456789abcdef");
}

/** "stem" or "stem(n)" with n of one to eight digits. */
bool isNumberedName (const juce::String& name, const char* stem)
{
    if (! name.startsWith (stem))
        return false;

    const auto rest = name.substring ((int) std::strlen (stem));

    if (rest.isEmpty())
        return true;

    // For ".importing(12)" rest is "(12)" and digits "12"; a rest of one character gives empty
    // digits and is refused.
    const auto digits = rest.substring (1, rest.length() - 1);
    return rest.startsWithChar ('(') && rest.endsWithChar (')') && digits.isNotEmpty() && digits.length() <= 8
        && digits.containsOnly ("0123456789");
}
} // namespace

bool isStagingFolderName (const juce::String& name)
{
    return isNumberedName (name, ".unpacking") || isNumberedName (name, ".importing") || isNumberedName (name, ".deleting");
}

bool isLeftoverName (const juce::String& name)
{
    return isWriterTemporaryName (name) || isStagingFolderName (name);
}

bool lockIfStillThere (system::OpenFile& open, const juce::File& file)
{
    if (! open.tryLock())
        return false;

    const auto opened = open.info();
    const auto named = system::lookAt (file.getFullPathName());

    // Equal identities show that the open entry is the one the path still names; a link at the
    // path or a replaced entry fails, and the lock is let go.
    if (opened.exists && named.exists && ! named.isLink && opened.identity == named.identity)
        return true;

    open.unlock();
    return false;
}

bool removeIfAbandoned (const juce::File& entry)
{
    const auto path = entry.getFullPathName();

    if (! system::isFullPath (path) || ! isLeftoverName (entry.getFileName()))
        return false;

    // Never through a link, never waiting on a FIFO; the lock is held until it is gone.
    system::OpenFile open (path, system::OpenFile::Mode::entry);

    if (! open.isOpen())
        return false;

    const auto kind = open.info().kind;
    auto removed = false;

    // Only plain files and folders are removed, and only while this lock is held; the close below
    // releases it after the removal.
    if ((kind == system::EntryKind::file || kind == system::EntryKind::folder) && lockIfStillThere (open, entry))
    {
        removed = kind == system::EntryKind::folder ? entry.deleteRecursively (false) : system::removeFile (path) == 0;
    }

    open.close();
    return removed;
}

void removeAbandoned (const std::vector<juce::File>& entries)
{
    for (const auto& entry : entries)
        removeIfAbandoned (entry);
}

void removeAbandonedIn (const juce::File& folder, const std::function<bool (const juce::String&)>& which)
{
    // Names only, one listing: cheap when there is nothing to remove.
    std::vector<juce::File> found;
    const auto separator = juce::String::charToString (system::separator());
    // Trailing separators are trimmed so that the joined path has exactly one between the folder
    // and the name.
    const auto folderPath = folder.getFullPathName().trimCharactersAtEnd (separator);

    for (const auto& item : system::FolderListing (folder.getFullPathName()).items)
        if (item.name.startsWithChar ('.') && which (item.name))
            found.push_back (juce::File (folderPath + separator + item.name));

    removeAbandoned (found);
}
} // namespace vl
