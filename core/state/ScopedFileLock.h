#pragma once

#include "platform/system/SystemFiles.h"

#include <juce_core/juce_core.h>

namespace vl
{
/** An advisory lock (flock; on Windows LockFileEx), held for the object's lifetime, which excludes every other holder
    of a lock on the same file or folder: in other processes and, since each object opens it
    anew, in this one too. A lock file is made when missing and never removed (removing it
    would let two holders lock two files); an existing folder is locked as itself, which
    leaves nothing behind. Waits at most `timeoutMs` for another holder (0: takes it only when
    it is free): never on the audio thread. */
class ScopedFileLock
{
public:
    ScopedFileLock (const juce::File& lockFileOrFolder, int timeoutMs);
    ~ScopedFileLock();

    ScopedFileLock (const ScopedFileLock&) = delete;
    ScopedFileLock& operator= (const ScopedFileLock&) = delete;

    /** False when the file could not be opened or another holder kept it past the timeout. */
    bool isHeld() const noexcept { return held.isOpen(); }

private:
    system::OpenFile held;
};
} // namespace vl
