/*
 * Finds rows in a preset browser column by their "name" and sends presses to them, and builds two
 * test benches around the browser. BrowserBench opens the browser over its DocumentProcessor and a
 * fresh presets folder, handing it a fake file chooser and a fake clipboard and keeping raw
 * pointers to both. OnScreenBrowser takes the bench's opened browser, puts it in a desktop window
 * and drives it through WindowEvents. The bench's folder must be filled before open(), and the
 * bench must outlive the OnScreenBrowser, which refers to its browser and folder.
 */
#include "tests/presets/browser/BrowserFixtures.h"

#include <stdexcept>

namespace ombrex::test
{
juce::Component& rowTarget (vl_PresetManagerColumn& column, int row)
{
    // The list hands out the component the column gave the row.
    auto* target = column.getList().getComponentForRowNumber (row);
    EXPECT_NE (target, nullptr) << "row " << row;
    return *target;
}

void clickRow (vl_PresetManagerColumn& column, int row, float x)
{
    auto& target = rowTarget (column, row);
    // y = 5 lies inside the row's height. The events are built relative to the row's target but
    // sent to the column, as the framework delivers them.
    const juce::Point<float> at (x, 5.0f);
    column.mouseDown (mouseAt (target, at));
    column.mouseUp (mouseAt (target, at));
}

int rowNamed (vl_PresetManagerColumn& column, const juce::String& name)
{
    const auto& node = column.getNode();

    // Searches the node's children in order, so with duplicate names the first wins. On no match
    // it returns -1, which callers assert on or throw for.
    for (int i = 0; i < node.getNumChildren(); ++i)
        if (node.getChild (i)["name"].toString() == name)
            return i;

    return -1;
}

BrowserBench::BrowserBench() : folder (freshFolder ("browser")) {}

BrowserBench::~BrowserBench()
{
    // Destroys the browser first, then runs any messages queued meanwhile while the GUI
    // initialiser member is still alive.
    browser.reset();
    dispatchPendingMessages();
}

vl_PresetManager& BrowserBench::open (int width, int height)
{
    auto chooserFake = std::make_unique<FakeFileChooser>();
    auto clipboardFake = std::make_unique<FakeClipboard>();
    // The pointers are taken before ownership moves into the browser, and are valid only while
    // that browser lives. A second open() replaces both.
    chooser = chooserFake.get();
    clipboard = clipboardFake.get();
    browser = std::make_unique<vl_PresetManager> (processor, folder, std::move (chooserFake), std::move (clipboardFake));
    browser->setBounds (0, 0, width, height);
    return *browser;
}

void BrowserBench::clickPath (const juce::StringArray& names)
{
    for (int k = 0; k < names.size(); ++k)
    {
        // Column k must already exist, so each click on a folder has to open the column that the
        // next name is looked up in. A failed ASSERT returns from this function only.
        auto* column = browser->getColumn (k);
        ASSERT_NE (column, nullptr) << "column " << k;
        const auto row = rowNamed (*column, names[k]);
        ASSERT_GE (row, 0) << names[k].toStdString();
        clickRow (*column, row);
    }
}

// The manual clock is declared before the browser, so it exists when the bench opens the browser.
OnScreenBrowser::OnScreenBrowser (BrowserBench& benchToUse)
    : bench (benchToUse), browser (bench.open()), events (window)
{
    window.setBounds (browser.getBounds());
    window.addChildComponent (browser);
    window.addToDesktop (0);
    window.setVisible (true);
    show();
}

OnScreenBrowser::~OnScreenBrowser()
{
    window.removeFromDesktop();
    window.removeChildComponent (&browser);
}

void OnScreenBrowser::show()
{
    // Showing from alpha 0 lets showBrowser fade in; finishFade() then advances 300 ms to end the
    // fade.
    browser.setAlpha (0.0f);
    browser.setVisible (true);
    browser.showBrowser (true);
    browser.toFront (true);

    // The window takes the focus once the X server has mapped it.
    EXPECT_TRUE (waitFor ("the browser's window mapped and holding the focus", [this]
    {
        // Polled until true: the grab is only tried once the browser is showing on screen.
        if (browser.isShowing() && ! browser.hasKeyboardFocus (true))
            browser.grabKeyboardFocus();

        return browser.hasKeyboardFocus (true);
    }));
    finishFade();
}

// Throws instead of asserting, because a reference must still be returned.
vl_PresetManagerColumn& OnScreenBrowser::column (int index) const
{
    auto* found = browser.getColumn (index);

    // Thrown into the test, which reports it as a failure.
    if (found == nullptr)
        throw std::runtime_error ("no column " + std::to_string (index));

    return *found;
}

juce::Component& OnScreenBrowser::row (int columnIndex, const juce::String& name) const
{
    auto& shown = column (columnIndex);
    const auto index = rowNamed (shown, name);

    if (index < 0)
        throw std::runtime_error ("no row named " + name.toStdString() + " in column " + std::to_string (columnIndex));

    return rowTarget (shown, index);
}

void OnScreenBrowser::clickPath (const juce::StringArray& names)
{
    for (int k = 0; k < names.size(); ++k)
        events.click (row (k, names[k]));
}

juce::StringArray OnScreenBrowser::presetFiles() const
{
    juce::StringArray files;

    // Searches recursively and keeps paths relative to the folder. sort(false) is case-sensitive.
    for (const auto& file : bench.folder.findChildFiles (juce::File::findFiles, true, "*.vlpreset"))
        files.add (file.getRelativePathFrom (bench.folder));

    files.sort (false);
    return files;
}
} // namespace ombrex::test
