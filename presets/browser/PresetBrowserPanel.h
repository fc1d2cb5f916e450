#pragma once

#include "presets/browser/BrowserColours.h"
#include "presets/library/PresetFileSystem.h"
#include "presets/library/PresetLibrary.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vl
{
/** The preset browser as the save and delete windows it opens over itself see it: its look,
    its library and the few steps they ask of it. vl_PresetManager is one; a window is a child
    of the component that implements this. Message thread only. */
class PresetBrowserPanel
{
public:
    virtual ~PresetBrowserPanel() = default;

    /** The panel's layout unit (one hundredth of its width once laid out). */
    virtual float getUnit() const = 0;
    virtual BrowserColours getColours() const = 0;

    /** The typeface of the panel's labels (the editor's font role 3). */
    virtual juce::Typeface::Ptr getBoldTypeface() const = 0;

    virtual PresetLibrary& getLibrary() = 0;

    /** Saves the current state as a preset file (PresetFileOperations::savePresetToFile: on
        success the library is rebuilt, the program list rescanned and the host told, at once or,
        for a large library, once PresetLibrary::whenRebuilt runs what waits). */
    virtual bool savePresetToFile (const juce::File& target) = 0;

    /** The names of the folders open in the columns, in column order. */
    virtual juce::StringArray getBrowsePath() const = 0;

    /** The library's rebuild is in: the columns start again on its tree, the panel is
        laid out, and the folders of `browsePath` are opened again. */
    virtual void showRebuiltLibrary (const juce::StringArray& browsePath) = 0;

    /** Runs `show` (what shows the rebuilt library: showRebuiltLibrary, a reveal) once the
        library's rebuild is in (PresetLibrary::whenRebuilt) and no press or drag is on the
        panel: columns replaced under the pointer would lose the click or the drag it makes. */
    virtual void showWhenRebuilt (std::function<void()> show) { getLibrary().whenRebuilt (std::move (show)); }

    /** Opens the columns down to the current preset and selects its row, loading nothing. */
    virtual void revealCurrentPreset() = 0;

    /** Fades the panel out, restoring nothing (as Return does). */
    virtual void fadeOut() = 0;

    /** Hides the panel at once, without a fade and restoring nothing. */
    virtual void hideBrowserAtOnce() = 0;

    /** Where the windows delete files and make folders: the real file system. */
    virtual PresetFileSystem& getFileSystem();
};
} // namespace vl
