#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace vl
{
/** The one listing of a presets folder: the host's program list and the preset library's tree
    and flat list are both built from it, so a program index and a library row name the same
    file.

    What is listed: folders and regular files whose extension is ".vlpreset" (compared ignoring
    case), links to either followed, so a user's folder linked in from elsewhere is listed like
    their own. What is not: hidden entries (a name starting with "."), anything named
    "__MACOSX", dangling links, other files and special files. The entries of each folder are
    ordered by name ignoring case, and names that differ only in case by name as written;
    folders and files stay mixed in that one order, each folder's own entries following it.

    Loops: a scan never enters a folder it is already inside (through a link or a mount), nor
    a linked folder whose target it has entered before; any other folder is entered. A folder
    not entered is listed without entries, as are the folders at the depth limit. */
/** A preset file's size in bytes and modification time in nanoseconds since 1970, links
    followed; a size of -1 when it could not be looked at. */
struct PresetFileStamp
{
    juce::int64 size = -1;
    juce::int64 modified = 0;
};

/** The stamp the file has now. */
PresetFileStamp presetFileStamp (const juce::File& file);

struct PresetFolderEntry
{
    juce::File file;
    bool isFolder = false;
    std::vector<PresetFolderEntry> children;   ///< a folder's listed entries; none below the depth limit
    juce::String relativePath;                 ///< from the listed folder, as getRelativePathFrom forms it
    PresetFileStamp stamp;                     ///< a preset file's, as the listing looked at it
};

/** How far below the presets folder folders are entered: its folders and three more levels
    have their entries listed; the folders on the level after that are listed without entries. */
constexpr int presetScanDepth = 3;

/** The listed entries of a folder, entering subfolders while `depth` is above 0 (each level
    down with one less). A folder that cannot be listed has no entries. With `leftovers`, the
    entries of leftover names (vl::isLeftoverName) that the listing passes in folders reached
    without a link are added to it, at no further cost. */
std::vector<PresetFolderEntry> listPresetFolder (const juce::File& folder, int depth = presetScanDepth,
                                                 std::vector<juce::File>* leftovers = nullptr);

/** Visits the preset files of a listing in its order (each folder's files where the folder
    stands). */
void forEachPresetFile (const std::vector<PresetFolderEntry>& entries,
                        const std::function<void (const PresetFolderEntry&)>& visit);

/** Every regular "*.vlpreset" file below a folder at any depth, hidden ones and those inside
    "__MACOSX" included, links followed under the listing's loop rule. It counts at least
    what the listing lists. */
int countPresetFiles (const juce::File& folder);

/** True for a file name or path that ends in ".vlpreset", ignoring case. */
bool hasPresetExtension (const juce::String& name);

/** True for a regular file that is not a link. */
bool isPlainFile (const juce::File& file);

/** True for a folder that is not a link. */
bool isPlainFolder (const juce::File& file);

/** True for a preset file as the listing lists one: a regular file (a link to one counts)
    whose name ends in ".vlpreset" (ignoring case). For reading. */
bool isPresetFile (const juce::File& file);

/** True for a preset file that is no link: what may be moved, deleted or written over. */
bool isPlainPresetFile (const juce::File& file);
} // namespace vl
