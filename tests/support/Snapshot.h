#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace ombrex::test
{
/** Writes a painted image as "<name>.png" into a folder (made when missing). */
inline void savePicture (const juce::Image& image, const juce::File& folder, const juce::String& name)
{
    const auto file = folder.getChildFile (name + ".png");
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

/** Writes a painted image as "<name>.png" into the folder named by the environment variable
    OMBREX_SNAPSHOT_DIR, for a person to look at; does nothing when it is unset. */
inline void saveSnapshot (const juce::Image& image, const juce::String& name)
{
    const auto* folder = std::getenv ("OMBREX_SNAPSHOT_DIR");

    if (folder == nullptr || *folder == 0)
        return;

    savePicture (image, juce::File (juce::String (folder)), name);
}

/** The component painted into an image of its own size, without a window on screen; with a
    name, also saved for a person to look at (see saveSnapshot). */
inline juce::Image snapshotOf (juce::Component& component, const juce::String& name = {})
{
    auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);

    if (name.isNotEmpty())
        saveSnapshot (image, name);

    return image;
}

/** True when two colours differ by at most `tolerance` in every channel, alpha included. */
inline bool near (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}
} // namespace ombrex::test
