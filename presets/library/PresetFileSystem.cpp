#include "presets/library/PresetFileSystem.h"

#include "core/presetfiles/PathSafety.h"
#include "core/presetfiles/PresetFolderScan.h"

#include <sys/stat.h>
#include <unistd.h>

namespace vl
{
bool PresetFileSystem::removeFile (const juce::File& file)
{
    return ::unlink (file.getFullPathName().toRawUTF8()) == 0 || ! entryExists (file);
}

bool PresetFileSystem::removeFolder (const juce::File& folder)
{
    return ::rmdir (folder.getFullPathName().toRawUTF8()) == 0 || ! entryExists (folder);
}

bool PresetFileSystem::makeFolder (const juce::File& folder)
{
    return ::mkdir (folder.getFullPathName().toRawUTF8(), 0777) == 0;
}

bool PresetFileSystem::removeFolderAndContents (const juce::File& folder)
{
    // Only real folders are entered: a link to a folder is a file here.
    for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*",
                                                    juce::File::FollowSymlinks::no))
    {
        if (isPlainFolder (entry))
            removeFolderAndContents (entry);
        else
            removeFile (entry);
    }

    return removeFolder (folder);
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
