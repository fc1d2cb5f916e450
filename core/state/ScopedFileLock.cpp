#include "core/state/ScopedFileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vl
{
ScopedFileLock::ScopedFileLock (const juce::File& lockFile, int timeoutMs)
{
    const auto path = lockFile.getFullPathName();

    // A full path only (a relative one would land in the working directory), and never
    // through a link someone put there.
    if (! path.startsWithChar ('/'))
        return;

    const auto fd = ::open (path.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);

    if (fd < 0)
        return;

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);

    // Polled rather than a blocking flock: a holder that hangs must not hang us.
    while (::flock (fd, LOCK_EX | LOCK_NB) != 0)
    {
        if ((errno != EWOULDBLOCK && errno != EINTR) || juce::Time::getMillisecondCounter() >= deadline)
        {
            ::close (fd);
            return;
        }

        juce::Thread::sleep (1);
    }

    descriptor = fd;
}

ScopedFileLock::~ScopedFileLock()
{
    if (descriptor >= 0)
        ::close (descriptor); // closing the last descriptor of the open file releases the lock
}
} // namespace vl
