#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>

namespace ombrex::test
{
/** Writes a painted image as "<name>.png" into the folder named by the environment variable
    OMBREX_SNAPSHOT_DIR, for a person to look at; does nothing when it is unset. */
inline void saveSnapshot (const juce::Image& image, const juce::String& name)
{
    const auto* folder = std::getenv ("OMBREX_SNAPSHOT_DIR");

    if (folder == nullptr || *folder == 0)
        return;

    const auto file = juce::File (juce::String (folder)).getChildFile (name + ".png");
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace ombrex::test
