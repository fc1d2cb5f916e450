/*
 * Tests the preset save dialog against a fake browser panel: its layout from the window unit, the
 * name field it offers, and what pressing Save, Cancel or Random Name does to the files, the
 * processor and the panel. SaveBench builds a library of three presets and opens a window on a
 * folder; each test then types a name through the field and presses a button by calling the
 * window's click handler. The panel records each call it gets as text, so the order of saving,
 * showing, revealing and fading can be compared. Failed or refused saves must leave the window
 * open, with its folder, name and the current preset unchanged.
 */
#include "presets/library/PresetWindowTexts.h"
#include "presets/browser/RandomPresetNames.h"
#include "presets/browser/vl_PresetManagerSaveWindow.h"
#include "tests/presets/browser/PresetWindowFixtures.h"

namespace
{
using namespace ombrex::test;

/** A save window opened by the fake panel on a folder, with the current preset User/Pad. */
struct SaveBench
{
    // The three presets are written before folderChanged() so that the rescan finds them;
    // currentProgram is then looked up in presetFiles, which only holds files seen by that rescan.
    explicit SaveBench (const juce::String& folder = "User")
    {
        writePreset (bench().folder, "Factory/LEAD/Bright.vlpreset", "Bright", 0.1);
        writePreset (bench().folder, "User/Pad.vlpreset", "Pad", 0.2);
        writePreset (bench().folder, "User/Other.vlpreset", "Other", 0.3);
        bench().library.folderChanged();
        bench().processor.currentPresetName = "Pad";
        bench().processor.currentProgram = bench().library.presetFiles.indexOf (bench().file ("User/Pad.vlpreset"));
        // The value that every successful save in these tests is expected to write, so 0.9 in a
        // file means this window wrote it.
        bench().processor.value = 0.9;

        window = std::make_unique<vl_PresetManagerSaveWindow> (&panel);
        // The folder is set before open() so the window lays itself out and checks names against
        // the folder the test chose.
        window->folderPath = bench().file (folder).getFullPathName();
        panel.open (*window);
    }

    LibraryBench& bench() { return panel.bench; }
    // The window counts as open only while the panel is its parent; closing it detaches it from
    // the panel.
    bool isOpen() const { return window->getParentComponent() == &panel; }

    void type (const juce::String& name)
    {
        // Sends a change notification as a user edit would, and the dispatch lets anything queued
        // by that change run before the test goes on.
        window->nameField->setText (name, true);
        dispatchPendingMessages();
    }

    // Calls the handler straight away because the buttons are invisible click targets; the button
    // decides which action runs.
    void press (juce::Button& button) { window->buttonClicked (&button); }

    double valueIn (const juce::String& path)
    {
        // Reads the saved value from the Parameters element of the preset XML; the file must exist
        // and hold that element.
        return juce::XmlDocument::parse (bench().file (path))->getChildByName ("Parameters")->getDoubleAttribute ("value");
    }

    // Declared first so the GUI framework is up before the panel and window are built, and the
    // window, declared last, is destroyed before the panel it points to.
    juce::ScopedJuceInitialiser_GUI juce;
    FakeBrowserPanel panel;
    std::unique_ptr<vl_PresetManagerSaveWindow> window;
};

TEST (SaveWindow, LaysItselfOutFromTheWindowSizeAndUnit)
{
    SaveBench s;
    const auto& w = *s.window;

    // With a unit of 12 the dialog is 40 units wide and 20 high.
    EXPECT_EQ (w.dialogBounds, juce::Rectangle<float> (360, 157, 480, 240));
    EXPECT_EQ (w.cancelButton->getBounds(), juce::Rectangle<int> (384, 349, 120, 36));
    EXPECT_EQ (w.commitButton->getBounds(), juce::Rectangle<int> (516, 349, 120, 36));
    EXPECT_EQ (w.randomButton->getBounds(), juce::Rectangle<int> (648, 349, 171, 36));   // a seventh of the width
    EXPECT_EQ (w.nameField->getBounds(), juce::Rectangle<int> (384, 208, 348, 24));
    // The field's font height is 1.4 units, 16.8 pixels at a unit of 12.
    EXPECT_FLOAT_EQ (w.nameField->getFont().getHeight(), 1.4f * 12.0f);

    // The buttons are invisible click targets with empty names.
    for (auto* button : { w.cancelButton.get(), w.commitButton.get(), w.randomButton.get() })
    {
        EXPECT_EQ (button->getAlpha(), 0.0f);
        EXPECT_EQ (button->getName(), juce::String());
        EXPECT_TRUE (button->isVisible());
    }
    EXPECT_EQ (w.cancelButton->getComponentID(), "CANCEL");
    EXPECT_EQ (w.commitButton->getComponentID(), "COMMIT");
    EXPECT_EQ (w.randomButton->getComponentID(), "RAND");

    // Before its first layout the field sits where the constructor put it.
    vl_PresetManagerSaveWindow unplaced (&s.panel);
    // Taken before any layout, these are the bounds the constructor sets, unlike the laid-out 384,
    // 208, 348, 24 above.
    EXPECT_EQ (unplaced.nameField->getBounds(), juce::Rectangle<int> (678, 99, 408, 30));
    EXPECT_EQ (unplaced.unit, 12.0f);
}

TEST (SaveWindow, OffersTheCurrentNameWhollyHighlighted)
{
    juce::ScopedJuceInitialiser_GUI juce;
    FakeBrowserPanel panel;
    // A 32-character name, longer than twenty, to show the whole name is kept and selected.
    panel.bench.processor.currentPresetName = "A Preset Name Longer Than Twenty";

    vl_PresetManagerSaveWindow window (&panel);
    const auto& field = *window.nameField;

    EXPECT_EQ (field.getText(), "A Preset Name Longer Than Twenty");
    // The selection covers all 32 characters, so typing replaces the offered name at once.
    EXPECT_EQ (field.getHighlightedRegion(), juce::Range<int> (0, 32));
    EXPECT_FALSE (field.isMultiLine());
    EXPECT_TRUE (field.getWantsKeyboardFocus());
    EXPECT_EQ (field.findColour (juce::TextEditor::backgroundColourId), juce::Colour (0x1adddddd));
    EXPECT_EQ (field.findColour (juce::TextEditor::outlineColourId), juce::Colour (0x4cdddddd));
    EXPECT_EQ (field.findColour (juce::TextEditor::textColourId), juce::Colour (0xffdddddd));
    EXPECT_EQ (field.findColour (juce::TextEditor::highlightColourId), juce::Colour (0xff0094d8));
}

TEST (SaveWindow, ASlashMakesTheFolderAndTheBrowserShowsTheNewPreset)
{
    SaveBench s;
    s.type ("Foo/Bar");
    s.press (*s.window->commitButton);

    // The part before the slash becomes a folder under User, and the part after it becomes the
    // file name.
    EXPECT_TRUE (s.bench().file ("User/Foo/Bar.vlpreset").existsAsFile());
    EXPECT_DOUBLE_EQ (s.valueIn ("User/Foo/Bar.vlpreset"), 0.9);
    // Only the last part of the path becomes the current preset's name.
    EXPECT_EQ (s.bench().processor.currentPresetName, "Bar");
    EXPECT_EQ (s.bench().library.getCurrentPresetFile(), s.bench().file ("User/Foo/Bar.vlpreset"));
    // With an ordinary library the browser shows and reveals the new preset before the window
    // fades out.
    EXPECT_EQ (s.panel.calls, juce::StringArray ("save User/Foo/Bar.vlpreset", "show []", "reveal", "fade out"));
    EXPECT_FALSE (s.isOpen());
}

TEST (SaveWindow, ALargeLibraryShowsTheNewPresetOnceItsRebuildIsIn)
{
    SaveBench s;
    auto& library = s.bench().library;
    // A threshold of zero sends the library's rebuild after the save to the background, so the
    // browser cannot show the new preset until it ends.
    library.backgroundRebuildFrom = 0;
    const auto notifications = s.bench().processor.hostNotifications;
    s.type ("Foo/Bar");
    s.press (*s.window->commitButton);

    EXPECT_FALSE (s.isOpen());
    // While the rebuild runs only the save and the fade have happened, and the host has not been
    // told anything yet.
    EXPECT_EQ (s.panel.calls, juce::StringArray ("save User/Foo/Bar.vlpreset", "fade out"));
    EXPECT_EQ (s.bench().processor.hostNotifications, notifications);

    ASSERT_TRUE (runMessageLoopUntil ([&library] { return ! library.isRebuilding(); }));
    EXPECT_EQ (s.panel.calls, juce::StringArray ("save User/Foo/Bar.vlpreset", "fade out", "show []", "reveal"));
    EXPECT_EQ (library.getCurrentPresetFile(), s.bench().file ("User/Foo/Bar.vlpreset"));
    // The host gets exactly one notification, once the rebuild is in.
    EXPECT_EQ (s.bench().processor.hostNotifications, notifications + 1);
}

TEST (SaveWindow, ReturnInTheFieldSaves)
{
    SaveBench s;
    s.type ("Evening");
    // Return goes through the same path as the Save button.
    s.window->textEditorReturnKeyPressed (*s.window->nameField);

    EXPECT_TRUE (s.bench().file ("User/Evening.vlpreset").existsAsFile());
    EXPECT_FALSE (s.isOpen());
}

// Only re-saving the preset that is current in User goes ahead without a question; an existing
// other user preset and any factory preset ask first.
TEST (SaveWindow, AsksBeforeReplacingAnythingButTheCurrentUserPreset)
{
    struct Case { const char* folder; const char* name; const char* current; const char* question; };
    const Case cases[] = {
        { "User", "Other", "User/Pad.vlpreset", presetWindowText::replaceExisting },
        { "User", "Pad", "User/Pad.vlpreset", nullptr },                                   // re-saving the current preset
        { "Factory/LEAD", "Bright", "Factory/LEAD/Bright.vlpreset", presetWindowText::replaceFactory },
        { "User", "New", "User/Pad.vlpreset", nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SaveBench s (c.folder);
        const auto target = juce::String (c.folder) + "/" + c.name + ".vlpreset";
        // Each case sets its own current program, so that the factory case has the factory preset
        // current and still asks.
        s.bench().processor.currentProgram = s.bench().library.presetFiles.indexOf (s.bench().file (c.current));
        s.type (c.name);
        s.press (*s.window->commitButton);

        if (c.question == nullptr)
        {
            EXPECT_FALSE (s.isOpen());
            EXPECT_DOUBLE_EQ (s.valueIn (target), 0.9);
            continue;
        }

        // Asked: nothing written yet, Save reads Replace; the second Save replaces.
        EXPECT_TRUE (s.isOpen());
        EXPECT_TRUE (s.window->isAskingToReplace());
        EXPECT_EQ (s.window->getNotice(), juce::String (c.question));
        EXPECT_TRUE (s.panel.calls.isEmpty());
        // The file still holds its value from SaveBench, not 0.9, so nothing was written while
        // asking.
        EXPECT_NE (s.valueIn (target), 0.9);

        s.press (*s.window->commitButton);
        EXPECT_FALSE (s.isOpen());
        EXPECT_DOUBLE_EQ (s.valueIn (target), 0.9);
    }
}

TEST (SaveWindow, AnotherNameAfterTheQuestionAsksAgain)
{
    SaveBench s;
    s.type ("Other");
    s.press (*s.window->commitButton);
    ASSERT_TRUE (s.window->isAskingToReplace());

    // Any edit to the name drops the pending question and clears its notice.
    s.type ("Pad2");
    EXPECT_FALSE (s.window->isAskingToReplace());
    EXPECT_EQ (s.window->getNotice(), juce::String());

    s.type ("Other");
    s.press (*s.window->commitButton);
    // Typing the same name again does not reuse the earlier question: the press asks again instead
    // of replacing.
    EXPECT_TRUE (s.isOpen());
    EXPECT_NE (s.valueIn ("User/Other.vlpreset"), 0.9);
}

TEST (SaveWindow, ARefusedOrFailedSaveKeepsTheWindowItsFolderAndTheName)
{
    // The folder the window should still point at after any refusal or failure.
    const auto user = [] (SaveBench& s) { return s.bench().file ("User").getFullPathName(); };

    struct Case { const char* name; bool saveFails; const char* failingFolder; const char* notice; };
    const Case cases[] = {
        { "../Evil", false, nullptr, presetWindowText::nameStartsWithDot },
        { "   ", false, nullptr, presetWindowText::nameEmpty },
        { "New/Deep/Name", true, nullptr, presetWindowText::saveFailed },          // the save fails
        { "New/Deep/Name", false, "User/New/Deep", presetWindowText::saveFailed }, // a folder cannot be made
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SaveBench s;
        // The panel's save can be made to fail, or the fake file system can refuse to create a
        // given folder; each case uses one of the two.
        s.panel.failSaves = c.saveFails;
        if (c.failingFolder != nullptr)
            s.panel.fileSystem.failing.add (s.bench().file (c.failingFolder).getFullPathName());

        s.type (c.name);
        s.press (*s.window->commitButton);

        EXPECT_TRUE (s.isOpen());
        EXPECT_EQ (s.window->getNotice(), juce::String (c.notice));
        EXPECT_EQ (s.window->folderPath, user (s));
        EXPECT_EQ (s.window->nameField->getText(), c.name);
        EXPECT_EQ (s.bench().processor.currentPresetName, "Pad");
        // Any folder made for the attempt, here User/New and User/New/Deep, is removed again after
        // a failure.
        EXPECT_FALSE (s.bench().file ("User/New").exists());    // folders made for it went again
        EXPECT_FALSE (s.panel.calls.contains ("show []"));

        // Painting changes nothing.
        const auto first = snapshotOf (*s.window, "save-window-refused");
        const auto second = snapshotOf (*s.window, "save-window-refused");
        EXPECT_EQ (s.window->folderPath, user (s));
        EXPECT_EQ (s.window->nameField->getText(), c.name);
        for (int y = 0; y < first.getHeight(); y += 7)
            for (int x = 0; x < first.getWidth(); x += 7)
                ASSERT_EQ (first.getPixelAt (x, y), second.getPixelAt (x, y));
    }
}

TEST (SaveWindow, CancelHidesTheBrowserAtOnceAndKeepsTheSound)
{
    SaveBench s;
    s.type ("Unsaved");
    s.press (*s.window->cancelButton);

    // Cancel hides the whole panel at once, with a single hide call and no fade.
    EXPECT_FALSE (s.panel.isVisible());
    EXPECT_FALSE (s.isOpen());
    EXPECT_EQ (s.panel.calls, juce::StringArray ("hide"));
    // The processor keeps the sound set in SaveBench, and no file is written for the typed name.
    EXPECT_EQ (s.bench().processor.value, 0.9);
    EXPECT_FALSE (s.bench().file ("User/Unsaved.vlpreset").exists());
}

TEST (SaveWindow, RandomNameFillsTheFieldAndTellsItsListeners)
{
    SaveBench s;

    struct Counter : juce::TextEditor::Listener
    {
        void textEditorTextChanged (juce::TextEditor&) override { ++changes; }
        int changes = 0;
    } counter;

    // Delivers any change still queued from opening the window, so the counter below sees only the
    // random name.
    dispatchPendingMessages();
    s.window->nameField->addListener (&counter);
    s.press (*s.window->randomButton);
    dispatchPendingMessages();
    s.window->nameField->removeListener (&counter);

    const auto name = s.window->nameField->getText();
    // A random name reaches the field's listeners as exactly one change.
    EXPECT_EQ (counter.changes, 1);
    EXPECT_NE (name, "Pad");
    // A random name starts with one of the listed adjectives or with Spanish or French, and with a
    // capital letter.
    EXPECT_TRUE (vl::nameAdjectives.contains (name.upToFirstOccurrenceOf (" ", false, false).toLowerCase())
                 || name.startsWith ("Spanish ") || name.startsWith ("French ")) << name;
    EXPECT_TRUE (juce::CharacterFunctions::isUpperCase (name[0])) << name;
    EXPECT_TRUE (s.isOpen());
}

TEST (SaveWindow, PaintsTheDialogInTheBrowsersColours)
{
    SaveBench s;
    s.type ("Other");
    const auto image = snapshotOf (*s.window, "save-window");

    // A corner outside the dialog shows the browser dimmed, and the sampled points below lie in
    // the box and on the three buttons.
    EXPECT_EQ (image.getPixelAt (10, 10), juce::Colour (0xbf000000));                          // the dimmed browser
    EXPECT_EQ (image.getPixelAt (600, 392).withAlpha ((juce::uint8) 255), juce::Colours::black);  // the box
    EXPECT_TRUE (showsOverBlack (image.getPixelAt (388, 367), juce::Colour (0x400094d8)));       // Cancel at rest
    EXPECT_TRUE (showsOverBlack (image.getPixelAt (520, 367), juce::Colour (0x400094d8)));       // Save at rest
    EXPECT_TRUE (showsOverBlack (image.getPixelAt (652, 367), juce::Colour (0x8050d2d7)));       // Random Name at rest

    s.press (*s.window->commitButton);
    // Records the painted state while the window asks to replace Other; nothing is compared.
    snapshotOf (*s.window, "save-window-asking");
}

TEST (SaveWindow, AnotherLanguageDrawsTheTextsSmaller)
{
    SaveBench s;
    // The title row at the top of the dialog; inkRows counts the rows in it that carry the text
    // colour.
    const juce::Rectangle<int> titleRow (384, 157, 456, 36);
    const juce::Colour text (0xffdddddd);

    int english, german;
    {
        const ScopedUserLocale locale ("en_GB.UTF-8");
        english = inkRows (snapshotOf (*s.window, "save-window-en"), titleRow, text);
    }
    {
        const ScopedUserLocale locale ("de_DE.UTF-8");
        german = inkRows (snapshotOf (*s.window, "save-window-de"), titleRow, text);
    }

    // German text must still draw on more than 8 rows but on fewer than English, so the texts are
    // drawn smaller in another language.
    EXPECT_GT (german, 8);
    EXPECT_GT (english, german);
}
} // namespace
