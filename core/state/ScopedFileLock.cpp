#include "core/state/ScopedFileLock.h"

#include <chrono>

namespace vl
{
ScopedFileLock::ScopedFileLock (const juce::File& lockFileOrFolder, int timeoutMs)
{
    const auto path = lockFileOrFolder.getFullPathName();

    // A full path only (a relative one would land in the working directory), and never
    // through a link someone put there.
    if (! system::isFullPath (path))
        return;

    const auto info = system::lookAt (path);
    const auto isFolder = info.kind == system::EntryKind::folder && ! info.isLink;
    system::OpenFile file (path, isFolder ? system::OpenFile::Mode::folder : system::OpenFile::Mode::lockFile);

    if (! file.isOpen())
        return;

    // Monotonic: a clock set back or forward, or a counter that wraps, never ends the wait early.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (juce::jmax (0, timeoutMs));

    // Polled rather than a blocking lock: a holder that hangs must not hang us.
    while (! file.tryLock())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return;

        juce::Thread::sleep (1);
    }

    held = std::move (file);
}

// Closing the file releases the lock.
ScopedFileLock::~ScopedFileLock() = default;
} // namespace vl
