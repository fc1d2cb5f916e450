#include "core/state/Leftovers.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vl
{
namespace
{
constexpr int temporaryTagLength = 16;
constexpr int temporaryNameLimit = 40;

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

bool lockIfStillThere (int descriptor, const juce::File& file)
{
    if (::flock (descriptor, LOCK_EX | LOCK_NB) != 0)
        return false;

    struct stat open, named;

    if (::fstat (descriptor, &open) == 0 && ::lstat (file.getFullPathName().toRawUTF8(), &named) == 0
        && open.st_dev == named.st_dev && open.st_ino == named.st_ino)
        return true;

    ::flock (descriptor, LOCK_UN);
    return false;
}

bool removeIfAbandoned (const juce::File& entry)
{
    const auto path = entry.getFullPathName();

    if (! path.startsWithChar ('/') || ! isLeftoverName (entry.getFileName()))
        return false;

    // Never through a link, never waiting on a FIFO; the lock is held until it is gone.
    const auto descriptor = ::open (path.toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);

    if (descriptor < 0)
        return false;

    struct stat info;
    auto removed = false;

    if (::fstat (descriptor, &info) == 0 && (S_ISREG (info.st_mode) || S_ISDIR (info.st_mode))
        && lockIfStillThere (descriptor, entry))
    {
        removed = S_ISDIR (info.st_mode) ? entry.deleteRecursively (false) : ::unlink (path.toRawUTF8()) == 0;
    }

    ::close (descriptor);
    return removed;
}

void removeAbandoned (const std::vector<juce::File>& entries)
{
    for (const auto& entry : entries)
        removeIfAbandoned (entry);
}

void removeAbandonedIn (const juce::File& folder, const std::function<bool (const juce::String&)>& which)
{
    // Names only, one readdir: cheap when there is nothing to remove.
    std::vector<juce::File> found;

    if (auto* dir = ::opendir (folder.getFullPathName().toRawUTF8()))
    {
        while (const auto* item = ::readdir (dir))
        {
            const auto name = juce::String::fromUTF8 (item->d_name);

            if (name.startsWithChar ('.') && name != "." && name != ".." && which (name))
                found.push_back (juce::File (folder.getFullPathName().trimCharactersAtEnd ("/") + "/" + name));
        }

        ::closedir (dir);
    }

    removeAbandoned (found);
}
} // namespace vl
