#include "core/state/ScopedFileLock.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vl
{
ScopedFileLock::ScopedFileLock (const juce::File& lockFileOrFolder, int timeoutMs)
{
    const auto path = lockFileOrFolder.getFullPathName();

    // A full path only (a relative one would land in the working directory), and never
    // through a link someone put there.
    if (! path.startsWithChar ('/'))
        return;

    auto fd = ::open (path.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);

    if (fd < 0 && (errno == ENOTDIR || errno == ENOENT))
        fd = ::open (path.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);

    if (fd < 0)
        return;

    // Monotonic: a clock set back or forward, or a counter that wraps, never ends the wait early.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (juce::jmax (0, timeoutMs));

    // Polled rather than a blocking flock: a holder that hangs must not hang us.
    while (::flock (fd, LOCK_EX | LOCK_NB) != 0)
    {
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline)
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
