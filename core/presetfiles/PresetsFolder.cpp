/*
 * Builds the presets folder path under the system data folder, and recognises its direct "Factory"
 * and "User" children by exact, case-sensitive name.
 */
#include "core/presetfiles/PresetsFolder.h"

#include "platform/system/SystemFolders.h"

juce::File presetsRootFolder()
{
    return vl::system::dataFolder().getChildFile ("Velloran/Ombrex/Presets");
}

bool isFixedLibraryFolder (const juce::File& presetsFolder, const juce::File& folder)
{
    // Only direct children count: a "Factory" folder nested deeper, or one spelled "factory", is
    // not fixed.
    return folder.getParentDirectory() == presetsFolder
           && (folder.getFileName() == "Factory" || folder.getFileName() == "User");
}
