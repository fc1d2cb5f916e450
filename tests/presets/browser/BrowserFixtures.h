#pragma once

#include "presets/browser/vl_PresetManager.h"
#include "tests/presets/library/LibraryFixtures.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/MouseEvents.h"
#include "tests/support/Snapshot.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ombrex::test
{
/** The transparent click target over a row of a column (what a press on the row lands on). */
juce::Component& rowTarget (vl_PresetManagerColumn& column, int row);

/** A press and release on a row at x (relative to the row), as the framework delivers them to
    the column. */
void clickRow (vl_PresetManagerColumn& column, int row, float x = 20.0f);

/** The row of a column's node whose "name" is `name`, or -1. */
int rowNamed (vl_PresetManagerColumn& column, const juce::String& name);

/** The browser over a DocumentProcessor and a presets folder the test fills before calling
    open(), 1200 x 554 unless told otherwise. */
struct BrowserBench
{
    BrowserBench();
    ~BrowserBench();

    juce::File file (const juce::String& path) const { return folder.getChildFile (path); }
    void preset (const juce::String& path, double value = 0.5)
    {
        writePreset (folder, path, juce::File (path).getFileNameWithoutExtension(), value);
    }

    vl_PresetManager& open (int width = 1200, int height = 554);

    /** Selects the rows named, one per column from column 0, as clicks do. */
    void clickPath (const juce::StringArray& names);

    juce::ScopedJuceInitialiser_GUI juce;
    DocumentProcessor processor;
    juce::File folder;
    FakeFileChooser* chooser = nullptr;
    FakeClipboard* clipboard = nullptr;
    std::unique_ptr<vl_PresetManager> browser;
};
} // namespace ombrex::test
