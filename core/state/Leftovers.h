#pragma once

#include "platform/system/SystemFiles.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace vl
{
/** What our own writes leave behind when a process dies in the middle of one: the writer's
    temporary files (".<name>.<16 hex digits>.tmp", see replaceFileAtomically) and the staging
    folders of zip extraction (".unpacking", ".unpacking(2)", ...) and of imports
    (".importing", ...), see StagingFolder, and the folders a large deletion sets aside
    (".deleting", ...) for the next listing to remove.

    Whoever writes one of these holds an advisory lock (flock; on Windows LockFileEx) on it for as long as it writes,
    and a process that dies loses its locks. So an entry of these names that can be locked at
    once is abandoned, and only such an entry is ever removed: never a file another instance
    or process is still writing. */

/** True for a name our writer or a staging folder uses; nothing else is ever removed here. */
bool isLeftoverName (const juce::String& name);

/** True for the name of a staging folder (the import's, an extraction's or a deletion's). */
bool isStagingFolderName (const juce::String& name);

/** Takes the exclusive lock on `open` (an open file or folder) without waiting, and checks
    that `file` still names what is open (a cleaner may have removed it between its creation
    and the lock). False, and no lock, otherwise. */
bool lockIfStillThere (system::OpenFile& open, const juce::File& file);

/** Removes `entry` (a file, or a folder with everything in it, links inside removed as links)
    when its name is a leftover's and nobody holds its lock; links of such a name are left
    alone. True when it was removed. */
bool removeIfAbandoned (const juce::File& entry);

/** removeIfAbandoned for each entry given. */
void removeAbandoned (const std::vector<juce::File>& entries);

/** removeIfAbandoned for every entry of one folder (not below it) whose name passes `which`
    (isLeftoverName when none is given). */
void removeAbandonedIn (const juce::File& folder, const std::function<bool (const juce::String&)>& which = isLeftoverName);
} // namespace vl
