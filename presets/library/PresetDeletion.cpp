/*
 * Decides whether a library entry may be deleted, deletes it through the PresetFileSystem,
 * refreshes the library and trims the browser's path to the folders that remain. deletionRefusal
 * returns an empty string when deletion is allowed and a message otherwise, and deleteFromLibrary
 * touches nothing unless it gets that empty string. The remaining functions build the confirmation
 * name and question.
 */
#include "presets/library/PresetDeletion.h"

#include "core/presetfiles/PathSafety.h"
#include "core/presetfiles/PresetsFolder.h"
#include "presets/library/PresetWindowTexts.h"

#include <algorithm>

namespace vl
{
namespace
{
/** True when the target or a folder between it and the presets folder is a link. */
bool linkOnTheWay (const juce::File& presetsFolder, const juce::File& target)
{
    // Checks the target and each folder above it, but not the presets folder itself.
    for (auto f = target; f != presetsFolder; f = f.getParentDirectory())
        if (f.isSymbolicLink())
            return true;

    return false;
}
} // namespace

juce::String deletionRefusal (const juce::File& presetsFolder, const juce::File& target)
{
    // A default File, meaning no path, is refused before any comparison.
    if (presetsFolder == juce::File() || target == juce::File())
        return presetWindowText::deleteOutsideLibrary;

    if (target == presetsFolder || isFixedLibraryFolder (presetsFolder, target))
        return presetWindowText::deleteProtected;

    // Inside first: the walk up for links ends only at the presets folder.
    if (! isStrictlyInside (presetsFolder, target) || linkOnTheWay (presetsFolder, target))
        return presetWindowText::deleteOutsideLibrary;

    // A target that no longer exists passes this check; an existing one must be a plain folder or
    // a plain preset file.
    if (entryExists (target) && ! isPlainFolder (target) && ! isPlainPresetFile (target))
        return presetWindowText::deleteOutsideLibrary;

    return {};
}

PresetDeletion deleteFromLibrary (PresetLibrary& library, const juce::File& target,
                                  const juce::StringArray& browsePath, PresetFileSystem& fileSystem)
{
    PresetDeletion result;
    result.browsePath = browsePath;
    result.message = deletionRefusal (library.presetsFolder, target);

    if (result.message.isNotEmpty())
        return result;

    // A large library's folder may hold tens of thousands of presets: set aside at once, it is
    // removed by the rebuild's listing, off the message thread.
    const auto size = std::max (library.presetFiles.size(), library.processor.getNumPrograms());
    const auto large = size >= library.backgroundRebuildFrom;
    // Setting aside is tried only for a large library, and a failed set-aside falls back to
    // removeEntry. For example, 12 preset files and 40 programs give a size of 40, which is then
    // compared with backgroundRebuildFrom.
    const auto gone = (large && fileSystem.setAside (target)) || fileSystem.removeEntry (target);

    result.outcome = gone ? PresetDeletion::Outcome::deleted : PresetDeletion::Outcome::failed;
    result.message = gone ? juce::String() : juce::String (presetWindowText::deleteFailed);

    library.updateFromDisk (true);
    // The lambda holds the processor by reference and notifies it once the rebuild has finished.
    library.whenRebuilt ([&owner = library.processor] { owner.notifyPresetChanged(); });
    result.browsePath = survivingBrowsePath (library.libraryRoot, browsePath);
    return result;
}

juce::StringArray survivingBrowsePath (const juce::ValueTree& root, const juce::StringArray& browsePath)
{
    juce::StringArray surviving;
    auto node = root;

    // Walks the path one name at a time, taking the first folder or favourites child with that
    // name. It stops at the first name that is missing, so ["A", "B", "C"] with "B" gone gives
    // ["A"].
    for (const auto& name : browsePath)
    {
        juce::ValueTree next;

        for (const auto& child : node)
            if ((nodeTypeOf (child) == folderNodeType || nodeTypeOf (child) == favoritesNodeType)
                && child[libraryNodeProperty::name].toString() == name)
            {
                next = child;
                break;
            }

        if (! next.isValid())
            break;

        surviving.add (name);
        node = next;
    }

    return surviving;
}

juce::String deletionTargetName (const juce::File& target)
{
    const auto name = target.getFileName();

    if (target.isDirectory())
        return name;

    // Requiring dot > 0 keeps a leading-dot name such as ".hidden" whole, while "a.b.xml" gives
    // "a.b".
    const auto dot = name.lastIndexOfChar ('.');
    return dot > 0 ? name.substring (0, dot) : name;
}

juce::String deletionQuestion (const juce::File& target)
{
    const auto name = deletionTargetName (target);

    if (target.isDirectory())
        return TRANS (presetWindowText::deleteTheFolder) + " '" + name + "' " + TRANS (presetWindowText::andAllItsContents);

    return TRANS (presetWindowText::deleteThePreset) + " '" + name + "'?";
}
} // namespace vl
