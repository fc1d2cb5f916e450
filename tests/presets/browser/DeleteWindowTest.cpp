/*
 * Tests the delete confirmation window opened by a fake panel over a small library. Each test
 * builds a DeleteBench, presses one of the window's two buttons (index 0 is "Do it!", index 1 is
 * "Cancel") and checks the disk, the calls the panel recorded, the host notifications and whether
 * the window is still a child of the panel. The panel hands the window a unit of 12 as it opens
 * it, and the layout and pixel tests assume that unit and the panel's 1200 x 554 bounds. The
 * refusal and failure cases, and the background rebuild, show that the window stays open or closes
 * according to the outcome.
 */
#include "presets/library/PresetWindowTexts.h"
#include "presets/browser/vl_PresetManagerDeleteWindow.h"
#include "tests/presets/browser/PresetWindowFixtures.h"

namespace
{
using namespace ombrex::test;

/** A delete window opened by the fake panel on a path of its library, with the folders User
    and Drums open in the columns. */
struct DeleteBench
{
    explicit DeleteBench (const juce::String& path)
    {
        writePreset (bench().folder, "User/Default.vlpreset", "Default");
        writePreset (bench().folder, "User/Drums/Kick.vlpreset", "Kick");
        // A dot-file inside Drums, so deleting User/Drums must clear it too before the folder can
        // vanish.
        writePreset (bench().folder, "User/Drums/.Hidden.vlpreset", "Hidden");
        bench().library.folderChanged();
        // With User and Drums open, deleting Drums leaves User as the surviving path, and deleting
        // a preset in User leaves the whole path in place.
        panel.browsePath = { "User", "Drums" };

        window = std::make_unique<vl_PresetManagerDeleteWindow> (bench().file (path).getFullPathName());
        panel.open (*window);
    }

    LibraryBench& bench() { return panel.bench; }
    // A window that closes takes itself off the panel, so having the panel as its parent means it
    // is still open.
    bool isOpen() const { return window->getParentComponent() == &panel; }
    void press (int button) { window->buttonClicked (window->confirmButtons[(size_t) button].get()); }

    // Declared first so JUCE's GUI is set up before the panel and window are built, and torn down
    // only after both are destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
    FakeBrowserPanel panel;
    std::unique_ptr<vl_PresetManagerDeleteWindow> window;
};

TEST (DeleteWindow, LaysItselfOutFromTheWindowSizeAndUnit)
{
    DeleteBench d ("User/Drums");
    const auto& w = *d.window;

    // The numbers assume a unit of 12 and show the dialog centred: (1200 - 360) / 2 = 420 and (554
    // - 192) / 2 = 181, where 360 and 192 are 30 and 16 units. The buttons are 10 by 3 units, with
    // Cancel on the left and a gap of one unit (474 + 120 = 594, 606 - 594 = 12).
    EXPECT_EQ (w.dialogBounds, juce::Rectangle<float> (420, 181, 360, 192));
    EXPECT_EQ (w.confirmButtons[1]->getBounds(), juce::Rectangle<int> (474, 325, 120, 36));
    EXPECT_EQ (w.confirmButtons[0]->getBounds(), juce::Rectangle<int> (606, 325, 120, 36));
    EXPECT_EQ (w.confirmButtons[0]->getComponentID(), "Do it!");
    EXPECT_EQ (w.confirmButtons[1]->getComponentID(), "Cancel");

    for (const auto& button : w.confirmButtons)
    {
        EXPECT_EQ (button->getAlpha(), 0.0f);
        EXPECT_EQ (button->getName(), juce::String());
    }

    // A window not yet opened keeps its own unit of 9; the panel's open() replaces it with 12.
    EXPECT_EQ (vl_PresetManagerDeleteWindow ("/x").unit, 9.0f);
}

TEST (DeleteWindow, DoItDeletesAndTheBrowserReopensWhatSurvives)
{
    DeleteBench d ("User/Drums");
    const auto notifications = d.bench().processor.hostNotifications;
    d.press (0);

    EXPECT_FALSE (d.bench().file ("User/Drums").exists());
    EXPECT_EQ (d.panel.calls, juce::StringArray ("show [User]"));
    EXPECT_EQ (d.bench().processor.hostNotifications, notifications + 1);
    EXPECT_FALSE (d.isOpen());
    EXPECT_TRUE (d.panel.isVisible());   // the browser stays
}

TEST (DeleteWindow, ALargeLibraryReopensWhatSurvivesOnceItsRebuildIsIn)
{
    DeleteBench d ("User/Drums");
    auto& library = d.bench().library;
    // A threshold of zero sends this library's rebuild to the background, so the window closes
    // before the panel is asked to show anything.
    library.backgroundRebuildFrom = 0;
    const auto notifications = d.bench().processor.hostNotifications;
    d.press (0);

    // Gone from the disk and the window closed; the columns still show the old tree.
    EXPECT_FALSE (d.bench().file ("User/Drums").exists());
    EXPECT_FALSE (d.isOpen());
    EXPECT_TRUE (d.panel.calls.isEmpty());
    EXPECT_EQ (d.bench().processor.hostNotifications, notifications);

    // Only once the rebuild is in does the panel get its single show call and the host its
    // notification.
    ASSERT_TRUE (runMessageLoopUntil ([&library] { return ! library.isRebuilding(); }));
    EXPECT_EQ (d.panel.calls, juce::StringArray ("show [User]"));
    EXPECT_EQ (d.bench().processor.hostNotifications, notifications + 1);
}

TEST (DeleteWindow, AMissingPresetCountsAsDeleted)
{
    DeleteBench d ("User/Gone.vlpreset");
    d.press (0);

    // Deleting a missing file still counts as success; nothing under User/Drums was touched, so
    // the whole browse path survives.
    EXPECT_EQ (d.panel.calls, juce::StringArray ("show [User/Drums]"));
    EXPECT_FALSE (d.isOpen());
}

TEST (DeleteWindow, ARefusalOrAFailureIsToldAndTheWindowStays)
{
    struct Case { const char* path; const char* failing; const char* problem; const char* calls; };
    const Case cases[] = {
        { "User", nullptr, presetWindowText::deleteProtected, nullptr },
        { "User/Drums", "User/Drums/Kick.vlpreset", presetWindowText::deleteFailed, "show [User/Drums]" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        DeleteBench d (c.path);
        // Refusing the removal of Kick makes deleting Drums fail part way. The library is still
        // re-shown, with User/Drums surviving because Kick is still there, while the protected
        // User folder leads to no call at all.
        if (c.failing != nullptr)
            d.panel.fileSystem.failing.add (d.bench().file (c.failing).getFullPathName());

        d.press (0);

        EXPECT_TRUE (d.isOpen());
        EXPECT_EQ (d.window->getProblem(), juce::String (c.problem));
        EXPECT_EQ (d.panel.calls, c.calls == nullptr ? juce::StringArray() : juce::StringArray (c.calls));
        EXPECT_TRUE (d.bench().file ("User/Drums/Kick.vlpreset").existsAsFile());
        // Each case is saved under its own snapshot name, "failed" or "refused".
        snapshotOf (*d.window, juce::String ("delete-window-") + (c.failing != nullptr ? "failed" : "refused"));
    }
}

TEST (DeleteWindow, CancelOnlyCloses)
{
    DeleteBench d ("User/Drums");
    d.press (1);

    EXPECT_FALSE (d.isOpen());
    EXPECT_TRUE (d.panel.calls.isEmpty());
    EXPECT_TRUE (d.bench().file ("User/Drums/Kick.vlpreset").existsAsFile());
}

TEST (DeleteWindow, PaintsTheQuestionAndTheButtonsInTheBrowsersColours)
{
    DeleteBench d ("User/Drums");
    const auto image = snapshotOf (*d.window, "delete-window");

    EXPECT_EQ (image.getPixelAt (10, 10), juce::Colour (0xbf000000));
    // Both points lie inside their buttons' rectangles (474..594 and 606..726 across, 325..361
    // down); at rest the buttons are expected to show a faint tint over black.
    EXPECT_TRUE (showsOverBlack (image.getPixelAt (478, 343), juce::Colour (0x400094d8)));   // Cancel at rest
    EXPECT_TRUE (showsOverBlack (image.getPixelAt (610, 343), juce::Colour (0x400094d8)));   // Do it! at rest
    // The text strips begin 36 px, that is three units, inside the dialog's left edge (420 + 36 =
    // 456) and are 288 px wide; more than six rows of ink means a line of text was drawn there.
    EXPECT_GT (inkRows (image, { 456, 217, 288, 36 }, juce::Colour (0xffdddddd)), 6);          // the question
    EXPECT_GT (inkRows (image, { 456, 259, 288, 36 }, juce::Colour (0xff50d2d7)), 6);          // "Are you absolutely sure?"
}

TEST (DeleteWindow, AnotherLanguageDrawsTheButtonLabelsSmaller)
{
    DeleteBench d ("User/Drums");
    const juce::Rectangle<int> doIt (606, 325, 120, 36);

    int english, german;
    {
        // LC_ALL is set only for this block; the same window is drawn again under each locale.
        const ScopedUserLocale locale ("en_US.UTF-8");
        english = inkRows (snapshotOf (*d.window, "delete-window-en"), doIt, juce::Colour (0xffdddddd));
    }
    {
        const ScopedUserLocale locale ("de_AT.UTF-8");
        german = inkRows (snapshotOf (*d.window, "delete-window-de"), doIt, juce::Colour (0xffdddddd));
    }

    EXPECT_GT (german, 6);
    // The German labels must be drawn in fewer ink rows than the English ones, yet still more than
    // six.
    EXPECT_GT (english, german);
}
} // namespace
