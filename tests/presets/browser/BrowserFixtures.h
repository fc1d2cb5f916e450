#pragma once

#include "presets/browser/vl_PresetManager.h"
#include "tests/presets/library/LibraryFixtures.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/MouseEvents.h"
#include "tests/support/OwnDisplay.h"
#include "tests/support/Snapshot.h"
#include "tests/support/WindowEvents.h"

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

/** The bench's browser in a window of its own on the test's X server, driven by real mouse
    and key events (WindowEvents). As in the editor, the window's own component wants no focus:
    the framework then leaves the focus where it is inside when the window's focus event comes
    (late, whenever the X server's next event wakes the message loop). Fades run on a manual
    clock. The test calls useOwnDisplay before the bench is made, and skips when there is no
    display. */
struct OnScreenBrowser
{
    /** Opens the bench's browser (filled before) and shows it, with the keyboard focus. */
    explicit OnScreenBrowser (BrowserBench& bench);
    ~OnScreenBrowser();

    /** What the editor's preset display does: the browser made visible at alpha 0, faded in,
        brought to the front with the focus; here also the fade let run to its end. */
    void show();

    /** Lets a fade run to its end. */
    void finishFade() { clock.advance (300.0); }

    vl_PresetManagerColumn& column (int index) const;

    /** The row named `name` of a column, as the pointer finds it. */
    juce::Component& row (int columnIndex, const juce::String& name) const;

    /** Clicks the rows named, one per column from column 0. */
    void clickPath (const juce::StringArray& names);

    /** Clicks one of the browser's command buttons. */
    void clickButton (int id) { events.click (browser.getButton (id)); }

    /** The preset files below the presets folder, relative to it, sorted. */
    juce::StringArray presetFiles() const;

    vl::ManualAnimationClock clock;
    BrowserBench& bench;
    vl_PresetManager& browser;
    juce::Component window;
    WindowEvents events;
};
} // namespace ombrex::test
