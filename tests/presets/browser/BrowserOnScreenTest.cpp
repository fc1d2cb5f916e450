// The browser in a window of its own, driven by real mouse and key events as a musician
// drives it: what the keys reach, what a click selects, and what Delete then acts on.
#include "presets/browser/vl_PresetManagerDeleteWindow.h"
#include "presets/browser/vl_PresetManagerSaveWindow.h"
#include "presets/browser/RandomPresetNames.h"
#include "presets/library/PresetWindowTexts.h"
#include "tests/presets/browser/BrowserFixtures.h"
#include "tests/presets/browser/PresetWindowFixtures.h"

#include <functional>

namespace
{
using namespace ombrex::test;

#define SKIP_WITHOUT_DISPLAY()                                                      \
    if (std::string problem; ! useOwnDisplay (problem))                             \
        GTEST_SKIP() << "needs an X server for real windows: " << problem

/** Two presets in a pack inside User, and one beside it. */
void writePack (BrowserBench& bench)
{
    bench.preset ("User/Pads/P1.vlpreset", 0.25);
    bench.preset ("User/Pads/P2.vlpreset", 0.5);
    bench.preset ("User/Lone.vlpreset", 0.75);
}

vl_PresetManagerSaveWindow& openSaveWindow (OnScreenBrowser& s)
{
    s.clickButton (5);
    auto* window = s.browser.getSaveWindow();
    EXPECT_NE (window, nullptr);
    EXPECT_EQ (window->getParentComponent(), &s.browser);
    EXPECT_TRUE (waitFor ("the save window's name field holding the focus",
                          [window] { return window != nullptr && window->nameField->hasKeyboardFocus (false); }));
    return *window;
}

bool isOpen (juce::Component* window, const vl_PresetManager& browser)
{
    return window != nullptr && window->getParentComponent() == &browser;
}

/** The selection, the highlight and the labels name one row: the one Delete then asks about. */
void expectAgreement (OnScreenBrowser& s, const juce::String& shownPath, bool preset)
{
    EXPECT_EQ (s.browser.shownSelection()["path"].toString(), shownPath);
    EXPECT_EQ (s.browser.getSelectedPath(), shownPath);
    EXPECT_EQ (s.browser.getButton (4).getName(), preset ? "Delete Preset" : "Delete Folder");
    EXPECT_EQ (s.browser.getButton (3).getName(), preset ? "Export Single Preset" : "Export Folder As Zip");
}

// Load User/Pads/P2 from the columns, open Save Preset, leave the window one way or another,
// reopen the browser where needed: Delete asks about the row shown selected and deletes it
// alone.
TEST (BrowserOnScreen, DeleteAfterTheSaveWindowActsOnTheRowShownSelected)
{
    SKIP_WITHOUT_DISPLAY();

    struct Way
    {
        const char* what;
        std::function<void (OnScreenBrowser&, vl_PresetManagerSaveWindow&)> leave;
        const char* shown;   // the preset selected afterwards
    };
    const Way ways[] = {
        { "Cancel", [] (OnScreenBrowser& s, vl_PresetManagerSaveWindow& w) { s.events.click (*w.cancelButton); },
          "User/Pads/P2.vlpreset" },
        { "Escape in the name field", [] (OnScreenBrowser& s, vl_PresetManagerSaveWindow&)
          {
              s.events.key (juce::KeyPress::escapeKey);
                        }, "User/Pads/P2.vlpreset" },
        { "a refused name, then Cancel", [] (OnScreenBrowser& s, vl_PresetManagerSaveWindow& w)
          {
              s.events.type ("Bad?");
              s.events.key (juce::KeyPress::returnKey);
                            EXPECT_NE (w.getNotice(), juce::String());
              s.events.click (*w.cancelButton);
          }, "User/Pads/P2.vlpreset" },
        { "the browser hiding", [] (OnScreenBrowser& s, vl_PresetManagerSaveWindow&)
          {
              s.browser.showBrowser (false);
              s.finishFade();
          }, "User/Pads/P2.vlpreset" },
        { "a save", [] (OnScreenBrowser& s, vl_PresetManagerSaveWindow&)
          {
              s.events.type ("Fresh");
              s.events.key (juce::KeyPress::returnKey);
                            s.finishFade();
          }, "User/Pads/Fresh.vlpreset" },
    };

    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.what);
        BrowserBench bench;
        writePack (bench);
        OnScreenBrowser s (bench);

        s.clickPath ({ "User", "Pads", "P2" });
        ASSERT_EQ (bench.processor.currentPresetName, "P2");
        auto& window = openSaveWindow (s);
        EXPECT_EQ (window.folderPath, bench.file ("User/Pads").getFullPathName());
        way.leave (s, window);
        EXPECT_FALSE (isOpen (&window, s.browser));

        if (! s.browser.isVisible())
            s.show();

        const auto shown = bench.file (way.shown);
        ASSERT_EQ (s.browser.getNumColumns(), 3);
        auto& pads = s.column (2);
        EXPECT_EQ (pads.getList().getSelectedRow(), rowNamed (pads, shown.getFileNameWithoutExtension()));
        expectAgreement (s, shown.getFullPathName(), true);

        s.clickButton (4);
        auto* question = s.browser.getDeleteWindow();
        ASSERT_TRUE (isOpen (question, s.browser));
        EXPECT_EQ (question->targetPath, shown.getFullPathName());
        s.events.click (*question->confirmButtons[0]);

        EXPECT_FALSE (shown.exists());
        EXPECT_TRUE (bench.file ("User/Pads/P1.vlpreset").existsAsFile());
        EXPECT_TRUE (bench.file ("User/Lone.vlpreset").existsAsFile());
        EXPECT_EQ (s.presetFiles().size(), juce::String (way.shown) == "User/Pads/P2.vlpreset" ? 2 : 3);
    }
}

// The delete window left by Cancel or Escape, and the Left key back to the folder: the row
// shown selected stays what Delete and Export name.
TEST (BrowserOnScreen, TheSelectionFollowsTheColumnsThroughTheDeleteWindowAndTheLeftKey)
{
    SKIP_WITHOUT_DISPLAY();
    BrowserBench bench;
    writePack (bench);
    OnScreenBrowser s (bench);
    const auto p2 = bench.file ("User/Pads/P2.vlpreset").getFullPathName();

    s.clickPath ({ "User", "Pads", "P2" });

    s.clickButton (4);
    s.events.click (*s.browser.getDeleteWindow()->confirmButtons[1]);   // Cancel
    expectAgreement (s, p2, true);

    s.clickButton (4);
    EXPECT_TRUE (s.events.key (juce::KeyPress::escapeKey));
    EXPECT_FALSE (isOpen (s.browser.getDeleteWindow(), s.browser));
    expectAgreement (s, p2, true);

    // Left from the presets' column: the folder it was opened on is what stays selected.
    s.column (2).getList().grabKeyboardFocus();
    EXPECT_TRUE (s.events.key (juce::KeyPress::leftKey));
    EXPECT_EQ (s.column (2).getList().getNumSelectedRows(), 0);
    expectAgreement (s, bench.file ("User/Pads").getFullPathName(), false);

    // Left again, from the pack's column: its column closes, User stays selected.
    EXPECT_TRUE (s.events.key (juce::KeyPress::leftKey));
    EXPECT_EQ (s.browser.getNumColumns(), 2);
    expectAgreement (s, bench.file ("User").getFullPathName(), false);

    // A preset beside an open folder closes the folder's column.
    s.clickPath ({ "User", "Pads" });
    s.events.click (s.row (1, "Lone"));
    EXPECT_EQ (s.browser.getNumColumns(), 2);
    expectAgreement (s, bench.file ("User/Lone.vlpreset").getFullPathName(), true);
    EXPECT_EQ (bench.processor.currentPresetName, "Lone");
}

TEST (BrowserOnScreen, EscapeInTheNameFieldClosesOnlyTheSaveWindow)
{
    SKIP_WITHOUT_DISPLAY();
    BrowserBench bench;
    writePack (bench);
    OnScreenBrowser s (bench);
    s.clickPath ({ "User", "Lone" });

    auto& window = openSaveWindow (s);
    ASSERT_TRUE (window.nameField->hasKeyboardFocus (false));
    bench.processor.value = 0.125;

    // The field takes the key; the window goes once the field has told it.
    EXPECT_TRUE (s.events.key (juce::KeyPress::escapeKey));
        s.finishFade();

    EXPECT_FALSE (isOpen (&window, s.browser));
    EXPECT_TRUE (s.browser.isVisible());
    EXPECT_EQ (s.browser.getAlpha(), 1.0f);
    EXPECT_EQ (bench.processor.value, 0.125) << "the state taken at opening was applied";
    EXPECT_TRUE (s.browser.hasKeyboardFocus (false));

    // The next Escape is the browser's own: it restores the state it was shown with.
    EXPECT_TRUE (s.events.key (juce::KeyPress::escapeKey));
    s.finishFade();
    EXPECT_FALSE (s.browser.isVisible());
    EXPECT_EQ (bench.processor.value, 0.0);
    EXPECT_EQ (bench.processor.currentPresetName, "- Init -");
}

TEST (BrowserOnScreen, RandomNameThenReturnSavesOneFileUnderTheRandomName)
{
    SKIP_WITHOUT_DISPLAY();
    BrowserBench bench;
    writePack (bench);
    OnScreenBrowser s (bench);
    s.clickPath ({ "User", "Lone" });
    const auto before = s.presetFiles();

    auto& window = openSaveWindow (s);
    s.events.click (*window.randomButton);
    const auto name = window.nameField->getText();
    EXPECT_NE (name, "Lone");
    EXPECT_TRUE (vl::nameAdjectives.contains (name.upToFirstOccurrenceOf (" ", false, false).toLowerCase())
                 || name.startsWith ("Spanish ") || name.startsWith ("French ")) << name;

    // The field keeps the keys; the face shows pressed no longer.
    EXPECT_TRUE (window.nameField->hasKeyboardFocus (false));
    EXPECT_FALSE (window.randomButton->hasKeyboardFocus (false));
    const auto face = snapshotOf (window).getPixelAt (window.randomButton->getX() + 4, window.randomButton->getBottom() - 4);
    EXPECT_TRUE (showsOverBlack (face, juce::Colour (0x8050d2d7))) << face.toDisplayString (true);

    EXPECT_TRUE (s.events.key (juce::KeyPress::returnKey));
        s.finishFade();

    auto expected = before;
    expected.add ("User/" + name + ".vlpreset");
    expected.sort (false);
    EXPECT_EQ (s.presetFiles(), expected);
    EXPECT_EQ (bench.processor.currentPresetName, name);
    EXPECT_FALSE (isOpen (&window, s.browser));
    EXPECT_FALSE (s.browser.isVisible());
}

TEST (BrowserOnScreen, ReturnAfterTheDeleteWindowClosedWithEscapeFadesTheBrowserOut)
{
    SKIP_WITHOUT_DISPLAY();
    BrowserBench bench;
    writePack (bench);
    OnScreenBrowser s (bench);
    s.clickPath ({ "User", "Lone" });

    s.clickButton (4);
    EXPECT_FALSE (s.browser.getButton (4).hasKeyboardFocus (false));
    EXPECT_TRUE (s.events.key (juce::KeyPress::escapeKey));
    EXPECT_FALSE (isOpen (s.browser.getDeleteWindow(), s.browser));

    EXPECT_TRUE (s.events.key (juce::KeyPress::returnKey));
    EXPECT_FALSE (isOpen (s.browser.getDeleteWindow(), s.browser)) << "Return asked again";
    s.finishFade();
    EXPECT_FALSE (s.browser.isVisible());
    EXPECT_TRUE (bench.file ("User/Lone.vlpreset").existsAsFile());
    EXPECT_EQ (bench.processor.currentPresetName, "Lone") << "Return keeps what was loaded";
}

// A double-click loads the preset once (its first click did) and closes the browser, whether
// the row was selected before or not.
TEST (BrowserOnScreen, ADoubleClickLoadsOnce)
{
    SKIP_WITHOUT_DISPLAY();

    for (const bool selectedBefore : { false, true })
    {
        SCOPED_TRACE (selectedBefore ? "on the selected row" : "on another row");
        BrowserBench bench;
        writePack (bench);
        OnScreenBrowser s (bench);
        s.clickPath ({ "User", "Pads" });

        if (selectedBefore)
            s.events.click (s.row (2, "P1"));

        const auto loads = bench.processor.loads;
        const auto told = bench.processor.hostNotifications;
        s.events.doubleClick (s.row (2, "P1"));
        s.finishFade();

        EXPECT_EQ (bench.processor.loads, loads + 1);
        EXPECT_EQ (bench.processor.hostNotifications, told + 1);
        EXPECT_EQ (bench.processor.currentPresetName, "P1");
        EXPECT_FALSE (s.browser.isVisible());
    }
}

// The command buttons' faces show pressed while the mouse button is held on them, and only
// then: not when hovered, not once the pointer has left them, not after a click.
TEST (BrowserOnScreen, FacesShowPressedOnlyWhileAButtonIsHeldOnThem)
{
    SKIP_WITHOUT_DISPLAY();
    BrowserBench bench;
    writePack (bench);
    OnScreenBrowser s (bench);
    const juce::Colour rest (0xff111111);

    const auto face = [&] (int id)
    {
        const auto bounds = s.browser.getButton (id).getBounds();
        return snapshotOf (s.browser).getPixelAt (bounds.getX() + 18, bounds.getCentreY());
    };
    const auto label = [&] (int id, juce::Colour colour)
    {
        const auto image = snapshotOf (s.browser);
        const auto bounds = s.browser.getButton (id).getBounds().reduced (20, 4);
        int count = 0;
        for (int y = bounds.getY(); y < bounds.getBottom(); ++y)
            for (int x = bounds.getX(); x < bounds.getRight(); ++x)
                count += near (image.getPixelAt (x, y), colour, 6) ? 1 : 0;
        return count;
    };

    EXPECT_TRUE (near (snapshotOf (s.browser).getPixelAt (600, 300), juce::Colour (0xff171717), 1));

    struct Case { int id; juce::uint32 pressed; bool label; };
    const Case cases[] = { { 5, 0xff0094d8, true }, { 2, 0xff0094d8, true }, { 7, 0xff50d2d7, true },
                           { 8, 0xff50d2d7, true }, { 0, 0xff50d2d7, false }, { 1, 0xff50d2d7, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto& button = s.browser.getButton (c.id);
        s.events.moveTo (button);
        EXPECT_TRUE (near (face (c.id), rest, 1)) << "hovered " << face (c.id).toString();

        if (c.label)
        {
            EXPECT_GT (label (c.id, juce::Colour (0xffaaaaaa)), 10);
            EXPECT_EQ (label (c.id, juce::Colour (0xffdddddd)), 0);
        }

        s.events.press (button);
        EXPECT_TRUE (near (face (c.id), juce::Colour (c.pressed), 1)) << face (c.id).toString();

        if (c.label)
        {
            EXPECT_GT (label (c.id, juce::Colour (0xffdddddd)), 10);
        }

        // Off the button before letting go: no click, and the face at rest again.
        s.events.moveTo (s.browser, juce::Point<float> (600.0f, 300.0f));
        EXPECT_TRUE (near (face (c.id), rest, 1)) << "dragged off " << face (c.id).toString();
        s.events.release();
        EXPECT_TRUE (near (face (c.id), rest, 1));
    }

    EXPECT_TRUE (s.browser.isVisible()) << "a press that left its button clicked nothing";
    snapshotOf (s.browser, "browser-panel");

    // After a click the face is at rest at once, though the framework still flashes the button.
    s.clickPath ({ "User", "Lone" });
    s.clickButton (4);
    s.events.click (*s.browser.getDeleteWindow()->confirmButtons[1]);
    EXPECT_TRUE (near (face (4), rest, 1)) << face (4).toString();

    // A click from no mouse (as an accessibility client's press sends one) leaves the button
    // flashed as down, which at alpha 0 never ends: its face stays at rest all the same.
    auto& window = openSaveWindow (s);
    window.randomButton->triggerClick();
    dispatchPendingMessages();
    const auto random = snapshotOf (window).getPixelAt (window.randomButton->getX() + 4,
                                                        window.randomButton->getBottom() - 4);
    EXPECT_TRUE (showsOverBlack (random, juce::Colour (0x8050d2d7))) << random.toDisplayString (true);
}

/** Selects every character of the save window's name field and types `name` over it. */
void typeName (OnScreenBrowser& s, const juce::String& name)
{
    s.events.key ('a', 'a', juce::ModifierKeys::commandModifier);
    s.events.type (name);
}

// Names the save window refuses, typed key by key: each is told in the window, which stays
// open, and nothing is written.
TEST (BrowserOnScreen, RefusedNamesAreToldAndWriteNothing)
{
    SKIP_WITHOUT_DISPLAY();
    using namespace presetWindowText;
    BrowserBench bench;
    writePack (bench);
    bench.preset ("User/A/B/C/Deepest.vlpreset");
    OnScreenBrowser s (bench);
    const auto before = s.presetFiles();
    const auto character = [] (juce::juce_wchar c) { return juce::String::charToString (c); };

    struct Case { juce::String name; const char* message; };
    const Case cases[] = {
        { "Evil" + character (0x202e) + "3pm.exe", nameHasRefusedCharacter },   // right-to-left override
        { character (0x202d) + "Pad", nameHasRefusedCharacter },               // left-to-right override
        { "Pad" + character (0x200b), nameHasRefusedCharacter },               // zero-width space
        { "Pad" + character (0x200f), nameHasRefusedCharacter },               // right-to-left mark
        { "a" + character (0x2066) + "b", nameHasRefusedCharacter },           // the four isolates
        { "a" + character (0x2067) + "b", nameHasRefusedCharacter },
        { "a" + character (0x2068) + "b", nameHasRefusedCharacter },
        { "a" + character (0x2069) + "b", nameHasRefusedCharacter },
        { character (0xfeff) + "Pad", nameHasRefusedCharacter },               // byte-order mark
        { "Soft" + character (0x00ad) + "ware", nameHasRefusedCharacter },     // soft hyphen
        { "Tag" + character (0xe0041), nameHasRefusedCharacter },              // a tag character
        { "Pad/" + character (0x2060) + "/x", nameHasRefusedCharacter },       // word joiner, as a folder
        { "Next" + character (0x85) + "Line", nameHasRefusedCharacter },       // a C1 control
        { "d1/d2/d3/Deep", nameTooDeep },
        { "Pads/a/b/Deep", nameTooDeep },
    };

    s.clickPath ({ "User", "Lone" });
    auto& window = openSaveWindow (s);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name.toUTF8().getAddress());
        typeName (s, c.name);
        EXPECT_EQ (window.nameField->getText(), c.name);
        EXPECT_TRUE (s.events.key (juce::KeyPress::returnKey));
        
        EXPECT_EQ (window.getNotice(), juce::String (c.message));
        EXPECT_TRUE (isOpen (&window, s.browser));
        EXPECT_EQ (s.presetFiles(), before);
        EXPECT_FALSE (bench.file ("User/d1").exists());
        EXPECT_FALSE (bench.file ("User/Pads/a").exists());
    }

    snapshotOf (s.browser, "save-window-too-deep");

    // Three folders down saves, and the library lists it.
    typeName (s, "d1/d2/Deep");
    s.events.key (juce::KeyPress::returnKey);
        EXPECT_TRUE (bench.file ("User/d1/d2/Deep.vlpreset").existsAsFile());
    EXPECT_TRUE (s.browser.library.presetFiles.contains (bench.file ("User/d1/d2/Deep.vlpreset")));
    s.finishFade();

    // With a folder of the fourth column selected, every name would lie too deep.
    s.show();
    s.clickPath ({ "User", "A", "B", "C" });
    ASSERT_EQ (s.browser.getNumColumns(), 4);
    auto& deep = openSaveWindow (s);
    EXPECT_EQ (deep.folderPath, bench.file ("User/A/B/C").getFullPathName());
    typeName (s, "Far");
    s.events.key (juce::KeyPress::returnKey);
        EXPECT_EQ (deep.getNotice(), juce::String (nameTooDeep));
    EXPECT_FALSE (bench.file ("User/A/B/C/Far.vlpreset").exists());
}

// A large library's rebuild comes in while a button is held on a row: the columns under the
// pointer stay until the release, so the star clicked and the row dragged onto a folder each
// act as aimed; the rebuilt library shows after, and the keys still reach the column.
TEST (BrowserOnScreen, APressOrADragHeldWhileARebuildComesInIsNotLost)
{
    SKIP_WITHOUT_DISPLAY();
    BrowserBench bench;
    writePack (bench);
    OnScreenBrowser s (bench);
    auto& library = s.browser.getLibrary();
    library.backgroundRebuildFrom = 0;
    s.clickPath ({ "User" });
    const auto rebuildIn = [&] { return runMessageLoopUntil ([&] { return ! library.isRebuilding(); }); };

    // The star of Lone, pressed before the rebuild is in and released after.
    juce::Component::SafePointer<juce::Component> shown (&s.column (1));
    auto& lone = s.row (1, "Lone");
    s.events.press (lone, juce::Point<float> ((float) lone.getWidth() - s.browser.getUnit(), 5.0f));
    s.browser.rebuildLibrary (s.browser.getBrowsePath());
    ASSERT_TRUE (rebuildIn());
    EXPECT_EQ (shown.getComponent(), &s.column (1)) << "the columns under the pointer stay";
    s.events.release();
    ASSERT_TRUE (rebuildIn());
    EXPECT_TRUE (s.browser.isFavorite (bench.file ("User/Lone.vlpreset")));
    EXPECT_EQ (shown.getComponent(), nullptr) << "the rebuilt library shows once the pointer is free";
    EXPECT_EQ (s.browser.getBrowsePath(), juce::StringArray ("User"));

    // Lone dragged onto Pads while a rebuild comes in.
    s.events.press (s.row (1, "Lone"));
    s.events.moveTo (s.row (1, "Lone"), juce::Point<float> (40.0f, 12.0f));
    ASSERT_TRUE (s.column (1).isDragStarted());
    s.browser.rebuildLibrary (s.browser.getBrowsePath());
    ASSERT_TRUE (rebuildIn());
    s.events.moveTo (s.row (1, "Pads"));
    s.events.release();
    ASSERT_TRUE (rebuildIn());
    dispatchPendingMessages();
    EXPECT_TRUE (bench.file ("User/Pads/Lone.vlpreset").existsAsFile());
    EXPECT_FALSE (bench.file ("User/Lone.vlpreset").exists());

    // A key after the rebuilt columns replaced the one that had the focus still reaches that
    // column (which the rebuild reopened without the preset's selection: its first row).
    s.clickPath ({ "User", "Pads", "P1" });
    s.browser.rebuildLibrary (s.browser.getBrowsePath());
    ASSERT_TRUE (rebuildIn());
    ASSERT_EQ (s.browser.getNumColumns(), 3);
    EXPECT_TRUE (s.events.key (juce::KeyPress::downKey));
    EXPECT_EQ (s.browser.shownSelection()["name"].toString(), "Lone");
}
} // namespace
