// The save and delete windows as the browser opens them over itself.
#include "presets/browser/vl_PresetManagerDeleteWindow.h"
#include "presets/browser/vl_PresetManagerSaveWindow.h"
#include "tests/presets/browser/BrowserFixtures.h"

namespace
{
using namespace ombrex::test;

/** A browser shown over a small library, with the rows of `path` clicked. */
struct ShownBrowser
{
    // Writes three presets at growing depth, each with its own value, opens the browser, shows it,
    // advances the manual clock by 300 ms, and only then clicks the rows of `path`, so every test
    // starts from a shown browser with that path open.
    explicit ShownBrowser (const juce::StringArray& path)
    {
        bench.preset ("User/One.vlpreset", 0.25);
        bench.preset ("User/Drums/Kick.vlpreset", 0.5);
        bench.preset ("User/Drums/Sub/Snare.vlpreset", 0.75);
        browser = &bench.open();
        browser->showBrowser (true);
        clock.advance (300.0);
        bench.clickPath (path);
    }

    // Declared before `bench` so the clock is built first and outlives the bench and its browser.
    vl::ManualAnimationClock clock;
    BrowserBench bench;
    vl_PresetManager* browser = nullptr;
};

TEST (BrowserWindows, SavingRevealsTheNewPresetAndFadesTheBrowserOut)
{
    ShownBrowser s ({ "User", "One" });
    s.bench.processor.value = 0.9;
    // Button 5 opens the save window over the browser; the window starts with the current preset's
    // name.
    s.browser->buttonClicked (&s.browser->getButton (5));
    auto* window = s.browser->getSaveWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->nameField->getText(), "One");

    // The slash makes a subfolder: "Foo/Bar" under the open User folder becomes
    // User/Foo/Bar.vlpreset, the preset is named Bar, and the browse path moves to User, Foo, with
    // Bar selected in the column at index 2.
    window->nameField->setText ("Foo/Bar", false);
    window->buttonClicked (window->commitButton.get());

    EXPECT_TRUE (s.bench.file ("User/Foo/Bar.vlpreset").existsAsFile());
    EXPECT_EQ (s.bench.processor.currentPresetName, "Bar");
    EXPECT_EQ (window->getParentComponent(), nullptr);
    EXPECT_EQ (s.browser->getBrowsePath(), juce::StringArray ("User", "Foo"));
    ASSERT_EQ (s.browser->getNumColumns(), 3);
    auto* column = s.browser->getColumn (2);
    EXPECT_EQ (column->getList().getSelectedRow(), rowNamed (*column, "Bar"));

    // Saving fades the browser out rather than hiding it, so it is still there until the clock
    // passes 300 ms; cancelling, below, hides it with no wait.
    s.clock.advance (300.0);
    EXPECT_FALSE (s.browser->isVisible());
}

TEST (BrowserWindows, CancellingTheSaveHidesTheBrowserAtOnceKeepingTheSound)
{
    ShownBrowser s ({ "User", "One" });
    ASSERT_EQ (s.bench.processor.value, 0.25);
    s.browser->buttonClicked (&s.browser->getButton (5));
    auto* window = s.browser->getSaveWindow();
    window->buttonClicked (window->cancelButton.get());

    EXPECT_FALSE (s.browser->isVisible());
    EXPECT_EQ (window->getParentComponent(), nullptr);
    // Cancel restores nothing and changes nothing: the sound stays as the loaded preset left it.
    EXPECT_EQ (s.bench.processor.value, 0.25);
}

TEST (BrowserWindows, DeletingReopensTheFoldersThatSurvive)
{
    ShownBrowser s ({ "User", "Drums", "Sub" });
    ASSERT_EQ (s.browser->getBrowsePath(), juce::StringArray ("User", "Drums", "Sub"));
    const auto notifications = s.bench.processor.hostNotifications;

    // Button 4 opens the delete window on the folder the browse path ends in, here User/Drums/Sub.
    s.browser->buttonClicked (&s.browser->getButton (4));
    auto* window = s.browser->getDeleteWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->targetPath, s.bench.file ("User/Drums/Sub").getFullPathName());
    window->buttonClicked (window->confirmButtons[0].get());

    EXPECT_FALSE (s.bench.file ("User/Drums/Sub").exists());
    EXPECT_EQ (window->getParentComponent(), nullptr);
    // Only the deleted last folder is dropped from the path, the host is told once, Snare leaves
    // the flat list with its folder, and the browser stays shown.
    EXPECT_EQ (s.browser->getBrowsePath(), juce::StringArray ("User", "Drums"));
    EXPECT_EQ (s.bench.processor.hostNotifications, notifications + 1);
    EXPECT_FALSE (s.browser->library.presetFiles.contains (s.bench.file ("User/Drums/Sub/Snare.vlpreset")));
    EXPECT_TRUE (s.browser->isVisible());

    // The browser's own User folder is refused, and the window says so.
    s.bench.clickPath ({ "User" });
    s.browser->buttonClicked (&s.browser->getButton (4));
    window = s.browser->getDeleteWindow();
    window->buttonClicked (window->confirmButtons[0].get());
    // A refused delete leaves the window open over the browser with its problem text, and the
    // folder's contents stay on disk.
    EXPECT_EQ (window->getParentComponent(), s.browser);
    EXPECT_EQ (window->getProblem(), juce::String ("This folder cannot be deleted."));
    EXPECT_TRUE (s.bench.file ("User/One.vlpreset").existsAsFile());
}
} // namespace
