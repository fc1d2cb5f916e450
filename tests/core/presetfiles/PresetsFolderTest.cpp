/*
 * Checks that presetsRootFolder uses XDG_DATA_HOME only when it is an absolute path and falls back
 * to ~/.local/share when it is empty, relative or unset, then restores the variable.
 */
#include "core/presetfiles/PresetsFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
TEST (PresetsFolder, FollowsXdgDataHomeWhenAbsolute)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    struct Case { const char* xdg; juce::File expectedBase; };
    const Case cases[] = {
        { "/srv/data",     juce::File ("/srv/data") },
        { "",              home.getChildFile (".local/share") },
        { "relative/data", home.getChildFile (".local/share") },
        { nullptr,         home.getChildFile (".local/share") },
    };

    // Saved before the loop, because the cases set or unset the variable for the whole process.
    const std::string original = std::getenv ("XDG_DATA_HOME") != nullptr ? std::getenv ("XDG_DATA_HOME") : "";

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.xdg == nullptr ? "(unset)" : c.xdg);

        if (c.xdg == nullptr)
            unsetenv ("XDG_DATA_HOME");
        else
            setenv ("XDG_DATA_HOME", c.xdg, 1);

        EXPECT_EQ (presetsRootFolder(), c.expectedBase.getChildFile ("Velloran/Ombrex/Presets"));
    }

    // An originally unset variable comes back set but empty, which the cases show is treated the
    // same as unset.
    setenv ("XDG_DATA_HOME", original.c_str(), 1);
}
} // namespace
