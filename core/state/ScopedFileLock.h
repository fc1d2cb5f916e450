#pragma once

#include <juce_core/juce_core.h>

namespace vl
{
/** An advisory lock (flock) on a lock file, held for the object's lifetime, which excludes
    every other holder of a lock on the same file: in other processes and, since each object
    opens the file anew, in this one too. The lock file is made when missing and never
    removed (removing it would let two holders lock two files). Waits at most `timeoutMs` for
    another holder: never on the audio thread. */
class ScopedFileLock
{
public:
    ScopedFileLock (const juce::File& lockFile, int timeoutMs);
    ~ScopedFileLock();

    ScopedFileLock (const ScopedFileLock&) = delete;
    ScopedFileLock& operator= (const ScopedFileLock&) = delete;

    /** False when the file could not be opened or another holder kept it past the timeout. */
    bool isHeld() const noexcept { return descriptor >= 0; }

private:
    int descriptor = -1;
};
} // namespace vl
