#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace vl
{
/** The one listing of a presets folder: the host's program list and the preset library's tree
    and flat list are both built from it, so a program index and a library row name the same
    file.

    What is listed: real folders and regular files whose extension is ".vlpreset" (compared
    ignoring case). What is not: hidden entries (a name starting with "."), anything named
    "__MACOSX", links of any kind (never followed, so a link loop cannot trap a scan), other
    files and special files. The entries of each folder are ordered by name ignoring case, and
    names that differ only in case by name as written; folders and files stay mixed in that one
    order, each folder's own entries following it. */
struct PresetFolderEntry
{
    juce::File file;
    bool isFolder = false;
    std::vector<PresetFolderEntry> children;   ///< a folder's listed entries; none below the depth limit
};

/** How far below the presets folder folders are entered: its folders and three more levels
    have their entries listed; the folders on the level after that are listed without entries. */
constexpr int presetScanDepth = 3;

/** The listed entries of a folder, entering subfolders while `depth` is above 0 (each level
    down with one less). A folder that cannot be listed has no entries. */
std::vector<PresetFolderEntry> listPresetFolder (const juce::File& folder, int depth = presetScanDepth);

/** The preset files of a listing in its order (each folder's files where the folder stands). */
juce::Array<juce::File> presetFilesInOrder (const std::vector<PresetFolderEntry>& entries);

/** Every regular "*.vlpreset" file below a folder at any depth, hidden ones and those inside
    "__MACOSX" included, links not followed. It counts at least what the listing lists. */
int countPresetFiles (const juce::File& folder);

/** True for a file name or path that ends in ".vlpreset", ignoring case. */
bool hasPresetExtension (const juce::String& name);

/** True for a regular file that is not a link. */
bool isPlainFile (const juce::File& file);

/** True for a folder that is not a link. */
bool isPlainFolder (const juce::File& file);

/** True for a preset file as the listing lists one: a regular file, not a link, whose name
    ends in ".vlpreset" (ignoring case). */
bool isPresetFile (const juce::File& file);
} // namespace vl
