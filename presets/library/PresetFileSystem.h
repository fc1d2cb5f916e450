#pragma once

#include <juce_core/juce_core.h>

namespace vl
{
/** The file-system steps that the save and delete windows take themselves: removing one
    entry and making one folder. They sit behind this class so that a test can make any of
    them fail (tests may run as root, where permissions cannot). The base class takes them on the
    real file system and never follows a link. Message thread only. */
class PresetFileSystem
{
public:
    virtual ~PresetFileSystem() = default;

    /** Removes a file, or a link itself (never what it points to). False when it is still there. */
    virtual bool removeFile (const juce::File& file);

    /** Removes an empty folder. */
    virtual bool removeFolder (const juce::File& folder);

    /** Makes one folder whose parent exists, and syncs the parent (vl::makeFolderDurably). */
    virtual bool makeFolder (const juce::File& folder);

    /** Removes a folder with everything in it, hidden entries included. Links inside are
        removed as links; every entry is attempted even after one fails. True only when
        the folder is gone. */
    bool removeFolderAndContents (const juce::File& folder);

    /** Removes a preset file (or link), or a real folder with removeFolderAndContents, then
        syncs the folder it was in, so that the removal survives a power cut. True when it is
        gone. */
    bool removeEntry (const juce::File& target);

    /** Moves a real folder into a new hidden staging folder beside it (".deleting"), which
        the next listing removes with everything in it, and syncs the folder it was in: a
        removal that costs no more than a rename now. True when it was moved. */
    bool setAside (const juce::File& folder);

    /** Makes `folder` and every missing folder above it, the highest first, stopping at the
        first that cannot be made. Returns the folders it made, in that order. */
    juce::Array<juce::File> makeMissingFolders (const juce::File& folder);

    /** Removes folders made by makeMissingFolders again, the deepest first, while they are
        empty. */
    void removeMadeFolders (const juce::Array<juce::File>& made);
};
} // namespace vl
