#include "presets/library/PresetFileSystem.h"

#include "core/presetfiles/PathSafety.h"
#include "core/presetfiles/PresetFolderScan.h"
#include "core/state/AtomicFileWrite.h"
#include "core/state/StagingFolder.h"
#include "platform/system/SystemFiles.h"

namespace vl
{
bool PresetFileSystem::removeFile (const juce::File& file)
{
    return system::removeFile (file.getFullPathName()) == 0 || ! entryExists (file);
}

bool PresetFileSystem::removeFolder (const juce::File& folder)
{
    return system::removeFolder (folder.getFullPathName()) == 0 || ! entryExists (folder);
}

bool PresetFileSystem::makeFolder (const juce::File& folder)
{
    return makeFolderDurably (folder).wasOk();
}

bool PresetFileSystem::removeFolderAndContents (const juce::File& folder)
{
    auto removedAny = false;

    // Only real folders are entered: a link to a folder is a file here.
    for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*",
                                                    juce::File::FollowSymlinks::no))
        removedAny = (isPlainFolder (entry) ? removeFolderAndContents (entry) : removeFile (entry)) || removedAny;

    if (removeFolder (folder))
        return true;

    // A folder that stays keeps what was removed from it removed after a power cut; one that
    // went takes its content along once its own parent is synced.
    if (removedAny)
        syncFolder (folder);

    return false;
}

bool PresetFileSystem::removeEntry (const juce::File& target)
{
    const auto gone = isPlainFolder (target) ? removeFolderAndContents (target) : removeFile (target);

    if (gone)
        syncFolder (target.getParentDirectory());

    return gone;
}

bool PresetFileSystem::setAside (const juce::File& folder)
{
    if (! isPlainFolder (folder))
        return false;

    // Made and locked until the move is done, so no listing removes it half-filled.
    const auto parent = folder.getParentDirectory();
    const StagingFolder aside (parent, ".deleting");

    if (! aside.isValid())
        return false;

    const auto moved = system::renameReplacing (folder.getFullPathName(),
                                                childFile (aside.getFolder(), folder.getFileName()).getFullPathName()) == 0;

    if (! moved)
        system::removeFolder (aside.getFolder().getFullPathName());

    syncFolder (parent);
    return moved;
}

juce::Array<juce::File> PresetFileSystem::makeMissingFolders (const juce::File& folder)
{
    juce::Array<juce::File> missing;

    for (auto f = folder; ! entryExists (f) && f.getParentDirectory() != f; f = f.getParentDirectory())
        missing.insert (0, f);

    juce::Array<juce::File> made;

    for (const auto& f : missing)
    {
        if (! makeFolder (f))
            break;

        made.add (f);
    }

    return made;
}

void PresetFileSystem::removeMadeFolders (const juce::Array<juce::File>& made)
{
    for (int i = made.size(); --i >= 0;)
        if (! removeFolder (made.getReference (i)))
            return;
}
} // namespace vl
