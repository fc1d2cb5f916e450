#pragma once

#include "presets/library/PresetFileSystem.h"
#include "presets/library/PresetLibrary.h"

namespace vl
{
/** What deleting a preset file or a folder of the library came to. */
struct PresetDeletion
{
    enum class Outcome
    {
        deleted,   ///< gone, or there was nothing by that name
        refused,   ///< not touched: see deletionRefusal
        failed     ///< attempted, and something is still there
    };

    Outcome outcome = Outcome::refused;

    /** Why it was refused or failed (untranslated); empty when deleted. */
    juce::String message;

    /** The browse path to reopen: the one given, down to its deepest folder that the rebuilt
        tree still holds (the tree as it is on return: a large library may still be rebuilt in
        the background, PresetLibrary::whenRebuilt). */
    juce::StringArray browsePath;
};

/** Why a target may not be deleted (untranslated), or an empty string when it may. A target
    must lie strictly inside the presets folder with no link on the way and not be a link
    itself; it must be a folder, a ".vlpreset" file or nothing at all. The presets folder
    itself and its "Factory" and "User" folders are refused. */
juce::String deletionRefusal (const juce::File& presetsFolder, const juce::File& target);

/** Deletes a preset file, or a folder with everything in it (hidden entries too), through
    `fileSystem`. Unless refused, the library's folder changed afterwards (library rebuilt and
    program list rescanned once, even when only part of a folder went: PresetLibrary::updateFromDisk)
    and the host is told once the rebuild is in; the current preset keeps its place when it survives. */
PresetDeletion deleteFromLibrary (PresetLibrary& library, const juce::File& target,
                                  const juce::StringArray& browsePath, PresetFileSystem& fileSystem);

/** The leading names of a browse path that still lead from the root through the tree: each
    the "name" of a "Folder" or "Favorites" child of the node before (compared exactly). */
juce::StringArray survivingBrowsePath (const juce::ValueTree& root, const juce::StringArray& browsePath);

/** The name the delete window shows for its target: a folder's whole name (dots and all), a
    file's name without its extension (a name whose only dot leads stays whole). */
juce::String deletionTargetName (const juce::File& target);

/** The delete window's question for its target, translated: "Delete the folder 'User' and
    all its contents?" for an existing folder, "Delete the preset 'Bass One'?" otherwise. */
juce::String deletionQuestion (const juce::File& target);
} // namespace vl
