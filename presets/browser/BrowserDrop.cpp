/*
 * Decides which folder a dropped library item moves into, or gives the empty File when the drop is
 * refused. The shared path checks decide containment and which folders stay fixed.
 */
#include "presets/browser/BrowserDrop.h"

#include "core/presetfiles/PathSafety.h"
#include "core/presetfiles/PresetsFolder.h"

namespace vl
{
juce::File dropDestination (const juce::File& presetsFolder, const juce::File& source, const juce::File& target)
{
    if (source == juce::File() || ! source.exists() || ! isStrictlyInside (presetsFolder, source))
        return {};

    if (! target.isDirectory() || ! isRootOrInside (presetsFolder, target))
        return {};

    if (source.getParentDirectory() == target || target == source || target.isAChildOf (source))
        return {};

    return isFixedLibraryFolder (presetsFolder, source) ? juce::File() : target;
}
} // namespace vl
