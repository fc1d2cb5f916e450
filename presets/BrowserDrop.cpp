/*
 * Decides which folder a library item dropped onto a browser folder moves into, and gives the
 * empty File to refuse the drop.
 */
#include "presets/BrowserDrop.h"

#include "core/presets/PathSafety.h"

namespace vl
{
juce::File dropDestination (const juce::File& presetsFolder, const juce::File& source, const juce::File& target)
{
    if (source == juce::File() || ! source.exists() || ! isStrictlyInside (presetsFolder, source))
        return {};

    if (! target.isDirectory() || ! (target == presetsFolder || isStrictlyInside (presetsFolder, target)))
        return {};

    if (source.getParentDirectory() == target || target == source || target.isAChildOf (source))
        return {};

    const auto topLevel = source.getParentDirectory() == presetsFolder;

    // Only the top-level Factory and User folders are pinned; a folder of the same name deeper
    // down may move.
    if (topLevel && (source.getFileName() == "Factory" || source.getFileName() == "User"))
        return {};

    return target;
}
} // namespace vl
