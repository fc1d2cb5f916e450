#include "core/presetfiles/PresetsFolder.h"

#include <cstdlib>

namespace
{
juce::File userDataFolder()
{
    // The XDG rule: a relative value is invalid and must be ignored.
    if (const char* xdg = std::getenv ("XDG_DATA_HOME"))
    {
        const auto path = juce::String::fromUTF8 (xdg);

        if (path.startsWithChar ('/'))
            return juce::File (path);
    }

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
}
} // namespace

juce::File presetsRootFolder()
{
    return userDataFolder().getChildFile ("Velloran/Ombrex/Presets");
}

bool isFixedLibraryFolder (const juce::File& presetsFolder, const juce::File& folder)
{
    return folder.getParentDirectory() == presetsFolder && (folder.getFileName() == "Factory" || folder.getFileName() == "User");
}
