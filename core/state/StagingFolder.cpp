#include "core/state/StagingFolder.h"

#include "core/state/Leftovers.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vl
{
StagingFolder::StagingFolder (const juce::File& parent, const juce::String& stem,
                              const std::function<bool (const juce::String&)>& isTaken)
{
    const auto parentPath = parent.getFullPathName().trimCharactersAtEnd ("/");

    if (! parent.getFullPathName().startsWithChar ('/'))
        return;

    for (int number = 1; number < 100000; ++number)
    {
        const auto name = stem + (number > 1 ? "(" + juce::String (number) + ")" : juce::String());

        if (isTaken && isTaken (name))
            continue;

        const juce::File candidate (parentPath + "/" + name);
        const auto* path = candidate.getFullPathName().toRawUTF8();

        if (::mkdir (path, 0777) != 0)
        {
            if (errno == EEXIST)
                continue;

            return;
        }

        const auto fd = ::open (path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);

        if (fd < 0)
        {
            ::rmdir (path);
            return;
        }

        // Locked before anything is put in; a cleaner that came first took the empty folder,
        // and the next name is tried.
        if (lockIfStillThere (fd, candidate))
        {
            folder = candidate;
            descriptor = fd;
            return;
        }

        ::close (fd);
    }
}

StagingFolder::~StagingFolder()
{
    if (descriptor >= 0)
        ::close (descriptor);
}
} // namespace vl
