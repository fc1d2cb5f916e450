#pragma once

#include "editor/look/FontRoles.h"
#include "presets/browser/PresetBrowserPanel.h"
#include "tests/presets/library/LibraryFixtures.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/Snapshot.h"

#include <juce_gui_basics/juce_gui_basics.h>


namespace ombrex::test
{
/** The real file system, except that the steps on the paths a test names fail. */
class FailingFileSystem : public vl::PresetFileSystem
{
public:
    bool removeFile (const juce::File& file) override { return ! fails (file) && PresetFileSystem::removeFile (file); }
    bool removeFolder (const juce::File& folder) override
    {
        return ! fails (folder) && PresetFileSystem::removeFolder (folder);
    }
    bool makeFolder (const juce::File& folder) override { return ! fails (folder) && PresetFileSystem::makeFolder (folder); }

    bool fails (const juce::File& file) const { return failing.contains (file.getFullPathName()); }

    juce::StringArray failing;   ///< full paths
};

/** A browser panel over a LibraryBench, 1200 x 554 with unit 12, that records what its windows
    ask of it and lays a visible window over its whole area as the browser does. */
class FakeBrowserPanel : public juce::Component, public vl::PresetBrowserPanel
{
public:
    FakeBrowserPanel()
    {
        const auto& bold = embeddedFontFor (fontSemibold);
        boldTypeface = juce::Typeface::createSystemTypefaceFor (bold.data, bold.size);
        setBounds (0, 0, 1200, 554);
        setVisible (true);
    }

    float getUnit() const override { return unit; }
    vl::BrowserColours getColours() const override { return {}; }
    juce::Typeface::Ptr getBoldTypeface() const override { return boldTypeface; }
    vl::PresetLibrary& getLibrary() override { return bench.library; }

    bool savePresetToFile (const juce::File& target) override
    {
        calls.add ("save " + target.getRelativePathFrom (bench.folder));
        return ! failSaves && bench.operations->savePresetToFile (target);
    }

    juce::StringArray getBrowsePath() const override { return browsePath; }

    void showRebuiltLibrary (const juce::StringArray& path) override
    {
        calls.add ("show [" + path.joinIntoString ("/") + "]");
        browsePath = path;
    }

    void revealCurrentPreset() override { calls.add ("reveal"); }
    void fadeOut() override { calls.add ("fade out"); }

    void hideBrowserAtOnce() override
    {
        calls.add ("hide");
        setVisible (false);
    }
    vl::PresetFileSystem& getFileSystem() override { return fileSystem; }

    void resized() override
    {
        for (auto* child : getChildren())
            if (child->isVisible())
                child->setBounds (getLocalBounds());
    }

    /** Opens a window over the panel as the browser does. */
    template <typename Window>
    void open (Window& window)
    {
        addAndMakeVisible (window);
        window.unit = unit;
        window.setBounds (getLocalBounds());
    }

    LibraryBench bench;
    float unit = 12.0f;
    juce::Typeface::Ptr boldTypeface;
    juce::StringArray browsePath;
    juce::StringArray calls;
    bool failSaves = false;
    FailingFileSystem fileSystem;
};

/** The user's language for one test: the locale variable that comes first, LC_ALL, set to a
    locale name, and put back afterwards. */
struct ScopedUserLocale : ScopedEnvironmentVariable
{
    explicit ScopedUserLocale (const char* locale) : ScopedEnvironmentVariable ("LC_ALL", locale) {}
};

/** The number of pixel rows in `area` of an image that hold `colour` (text's height in ink). */
inline int inkRows (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int rows = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (const auto pixel = image.getPixelAt (x, y);
                pixel.getAlpha() > 200
                && near (pixel.withAlpha ((juce::uint8) 255), colour.withAlpha ((juce::uint8) 255), 23))
            {
                ++rows;
                break;
            }

    return rows;
}

/** True when the colour composited over opaque black shows at a pixel (within a tolerance). */
inline bool showsOverBlack (juce::Colour pixel, juce::Colour colour, int tolerance = 3)
{
    return near (pixel.withAlpha ((juce::uint8) 255), juce::Colours::black.overlaidWith (colour), tolerance);
}
} // namespace ombrex::test
