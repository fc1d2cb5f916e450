#include "core/processor/OmbrexAudioProcessor.h"
#include "presets/library/PresetWindowTexts.h"
#include "tests/core/presetfiles/ZipFixtures.h"
#include "tests/presets/browser/BrowserFixtures.h"
#include "tests/support/FileSizeLimit.h"

namespace
{
using namespace ombrex::test;

TEST (BrowserStepping, WrapsBothWaysAndLandsInsideFromOutside)
{
    BrowserBench bench;
    bench.preset ("A.vlpreset", 0.1);
    bench.preset ("B.vlpreset", 0.2);
    bench.preset ("C.vlpreset", 0.3);
    auto& browser = bench.open();
    ASSERT_EQ (browser.library.presetFiles.size(), 3);

    struct Case { int from; bool forward; int to; };
    const Case cases[] = {
        { 0, true, 1 }, { 1, true, 2 }, { 2, true, 0 },      // forward wraps from the last
        { 2, false, 1 }, { 0, false, 2 },                    // backward wraps from the first
        { -1, true, 0 }, { -1, false, 2 },
        { 3, true, 0 }, { 3, false, 2 },                     // a host index past the list
        { 7, true, 0 }, { 7, false, 2 }, { -5, true, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + (c.forward ? " forward" : " backward"));
        bench.processor.currentProgram = c.from;
        const auto notifications = bench.processor.hostNotifications;
        browser.stepPreset (c.forward);
        EXPECT_EQ (bench.processor.currentProgram, c.to);
        EXPECT_EQ (bench.processor.currentPresetName, browser.library.presetFiles[c.to].getFileNameWithoutExtension());
        EXPECT_DOUBLE_EQ (bench.processor.value, 0.1 * (c.to + 1));
        EXPECT_EQ (bench.processor.hostNotifications, notifications + 1);
    }
}

TEST (BrowserStepping, AnEmptyListIsInert)
{
    BrowserBench bench;
    auto& browser = bench.open();
    bench.processor.currentProgram = 0;

    for (const auto forward : { true, false })
        browser.stepPreset (forward);

    EXPECT_EQ (bench.processor.currentProgram, 0);
    EXPECT_EQ (bench.processor.loads, 0);
    EXPECT_EQ (bench.processor.hostNotifications, 0);
    EXPECT_EQ (browser.getCurrentPresetFile(), juce::File());
}

// A large library's rebuild runs while the user goes on: right after a save the star and the
// arrows act on the saved preset, which the list shown does not hold yet; a row of columns
// older than the list loads and makes current the preset it shows.
TEST (BrowserDuringARebuild, TheStarTheArrowsAndARowActOnWhatIsShownCurrent)
{
    BrowserBench bench;
    bench.preset ("A.vlpreset", 0.1);
    bench.preset ("B.vlpreset", 0.2);
    bench.preset ("D.vlpreset", 0.4);
    auto& browser = bench.open();
    auto& library = browser.getLibrary();
    library.backgroundRebuildFrom = 0;
    bench.clickPath ({ "B" });

    bench.processor.value = 0.3;
    ASSERT_TRUE (browser.savePresetToFile (bench.file ("C.vlpreset")));
    ASSERT_TRUE (library.isRebuilding());
    EXPECT_EQ (browser.getCurrentPresetFile(), bench.file ("C.vlpreset"));

    browser.toggleFavorite (browser.getCurrentPresetFile());   // the panel's star
    EXPECT_TRUE (browser.isFavorite (bench.file ("C.vlpreset")));
    EXPECT_FALSE (browser.isFavorite (bench.file ("B.vlpreset")));

    browser.stepPreset (true);   // UP: from C, once the list holds it
    EXPECT_EQ (bench.processor.currentPresetName, "C");
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! library.isRebuilding(); }));
    EXPECT_EQ (browser.getCurrentPresetFile(), bench.file ("D.vlpreset"));
    EXPECT_DOUBLE_EQ (bench.processor.value, 0.4);

    // A rebuild the columns have not followed yet: their D row still has index 2, now C's.
    bench.clickPath ({ "A" });
    bench.preset ("B2.vlpreset", 0.25);
    library.updateFromDisk (false);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! library.isRebuilding(); }));
    ASSERT_EQ (library.presetFiles.indexOf (bench.file ("D.vlpreset")), 4);
    clickRow (*browser.getColumn (0), rowNamed (*browser.getColumn (0), "D"));
    EXPECT_EQ (bench.processor.currentProgram, 4);
    EXPECT_EQ (browser.getCurrentPresetFile(), bench.file ("D.vlpreset"));
}

// A large library's first build runs in the background: meanwhile the browser has no columns
// (it says it is still reading), the current preset is the program list's, and its star and
// the arrows act on it; once the library is in, the browser shown meanwhile reveals it.
TEST (BrowserDuringARebuild, ALargeLibrarysFirstReadActsOnWhatItKnows)
{
    for (const auto shownMeanwhile : { false, true })
    {
        SCOPED_TRACE (shownMeanwhile ? "the browser shown meanwhile" : "the arrows meanwhile");
        BrowserBench bench;
        bench.preset ("A.vlpreset", 0.1);
        bench.preset ("B.vlpreset", 0.2);
        bench.preset ("C.vlpreset", 0.3);
        bench.processor.scanPresetFolder (bench.folder);
        bench.processor.currentPresetName = "B";
        bench.processor.currentProgram = 1;
        bench.processor.programsShown = 100000;

        auto& browser = bench.open();
        auto& library = browser.getLibrary();
        ASSERT_TRUE (library.isReadingFirst());
        EXPECT_EQ (browser.getNumColumns(), 0);
        EXPECT_TRUE (library.presetFiles.isEmpty());
        EXPECT_EQ (browser.getCurrentPresetFile(), bench.file ("B.vlpreset"));

        browser.toggleFavorite (browser.getCurrentPresetFile());
        EXPECT_TRUE (browser.isFavorite (bench.file ("B.vlpreset")));

        if (shownMeanwhile)
        {
            browser.setVisible (true);
            browser.showBrowser (true);
            snapshotOf (browser, "browser-reading-a-large-library");
        }
        else
        {
            browser.stepPreset (true);
            EXPECT_EQ (bench.processor.currentPresetName, "B");
        }

        ASSERT_TRUE (runMessageLoopUntil ([&] { return ! library.isRebuilding(); }));
        const auto current = bench.file (shownMeanwhile ? "B.vlpreset" : "C.vlpreset");
        EXPECT_EQ (browser.getCurrentPresetFile(), current);
        EXPECT_DOUBLE_EQ (bench.processor.value, shownMeanwhile ? 0.0 : 0.3);
        ASSERT_GE (browser.getNumColumns(), 1);
        EXPECT_EQ (browser.getSelectedPath(), shownMeanwhile ? current.getFullPathName() : juce::String());
    }
}

// Cancel and Escape restore the state, name and preset file taken at showing; the preset file
// is found again by itself, even after a move renumbered the list.
TEST (BrowserSnapshot, EscapeRestoresByFileAfterAMove)
{
    vl::ManualAnimationClock clock;
    BrowserBench bench;
    bench.preset ("A/One.vlpreset", 0.1);
    bench.preset ("B/Two.vlpreset", 0.2);
    bench.preset ("C/Three.vlpreset", 0.3);
    auto& browser = bench.open();
    bench.processor.currentProgram = 1;   // B/Two
    bench.processor.currentPresetName = "Two";
    bench.processor.value = 0.2;

    browser.showBrowser (true);
    clock.advance (300.0);
    bench.clickPath ({ "C", "Three" });
    ASSERT_EQ (bench.processor.value, 0.3);

    // B/Two moves after C: its index changes from 1 to 2.
    ASSERT_TRUE (browser.movePresetToFolder (bench.file ("B/Two.vlpreset"), bench.file ("C")));
    ASSERT_EQ (browser.library.presetFiles.indexOf (bench.file ("C/Two.vlpreset")), 2);

    EXPECT_TRUE (browser.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (bench.processor.value, 0.2);
    EXPECT_EQ (bench.processor.currentPresetName, "Two");
    // The file it was showing is gone from where it was: no index names it.
    EXPECT_EQ (bench.processor.currentProgram, -1);
}

TEST (BrowserSnapshot, EscapeWithAWindowOpenCancelsOnlyTheWindow)
{
    vl::ManualAnimationClock clock;
    BrowserBench bench;
    bench.preset ("User/One.vlpreset", 0.25);
    auto& browser = bench.open();
    browser.showBrowser (true);
    clock.advance (300.0);
    bench.clickPath ({ "User", "One" });

    for (const auto id : { 5, 4 })
    {
        SCOPED_TRACE (id);
        browser.buttonClicked (&browser.getButton (id));
        auto* window = id == 5 ? static_cast<juce::Component*> (browser.getSaveWindow())
                               : static_cast<juce::Component*> (browser.getDeleteWindow());
        ASSERT_NE (window, nullptr);
        EXPECT_EQ (window->getParentComponent(), &browser);
        EXPECT_EQ (window->getBounds(), browser.getLocalBounds());

        bench.processor.value = 0.9;
        EXPECT_TRUE (browser.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        clock.advance (300.0);
        EXPECT_EQ (window->getParentComponent(), nullptr);
        EXPECT_TRUE (browser.isVisible());
        EXPECT_EQ (bench.processor.value, 0.9) << "the snapshot was not applied";
    }

    // Save opens on the selected preset's folder; Delete names the selected preset itself.
    EXPECT_EQ (browser.getSaveWindow()->folderPath, bench.file ("User").getFullPathName());
    EXPECT_EQ (browser.getDeleteWindow()->targetPath, bench.file ("User/One.vlpreset").getFullPathName());

    // Hiding takes an open window away with the browser.
    browser.buttonClicked (&browser.getButton (4));
    browser.buttonClicked (&browser.getButton (8));
    EXPECT_EQ (browser.getDeleteWindow()->getParentComponent(), nullptr);
    clock.advance (300.0);
    EXPECT_FALSE (browser.isVisible());
}

TEST (BrowserButtons, CopyPasteAndTheSelectionDependentOnes)
{
    BrowserBench bench;
    bench.preset ("User/One.vlpreset", 0.25);
    auto& browser = bench.open();
    browser.setVisible (true);

    // Nothing selected: Delete does nothing, Save opens on the presets folder.
    browser.buttonClicked (&browser.getButton (4));
    EXPECT_EQ (browser.getDeleteWindow(), nullptr);
    browser.buttonClicked (&browser.getButton (5));
    ASSERT_NE (browser.getSaveWindow(), nullptr);
    EXPECT_EQ (browser.getSaveWindow()->folderPath, bench.folder.getFullPathName());
    browser.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));

    bench.processor.value = 0.5;
    browser.buttonClicked (&browser.getButton (0));
    EXPECT_FALSE (browser.isVisible()) << "Copy hides at once";
    EXPECT_TRUE (bench.clipboard->text.contains ("value=\"0.5\""));
    EXPECT_EQ (bench.processor.value, 0.5);

    bench.clipboard->text = presetText ("PresetName=\"Pasted\"", 0.75);
    browser.setVisible (true);
    browser.buttonClicked (&browser.getButton (1));
    EXPECT_FALSE (browser.isVisible());
    EXPECT_EQ (bench.processor.value, 0.75);
    EXPECT_EQ (bench.processor.currentPresetName, "Pasted");

    // Import into the selected folder; the columns show the new preset with User still open.
    const auto outside = freshFolder ("import");
    writePreset (outside, "Fresh.vlpreset", "Fresh", 0.125);
    bench.chooser->answer = outside.getChildFile ("Fresh.vlpreset");
    bench.clickPath ({ "User" });
    browser.buttonClicked (&browser.getButton (2));
    EXPECT_TRUE (bench.file ("User/Fresh.vlpreset").existsAsFile());
    EXPECT_EQ (browser.getBrowsePath(), juce::StringArray ({ "User" }));
    EXPECT_GE (rowNamed (*browser.getColumn (1), "Fresh"), 0);

    // Ids outside 0 ... 8 do nothing.
    juce::TextButton stray;
    for (const auto* id : { "9", "-1", "", "05x" })
    {
        stray.setComponentID (id);
        browser.buttonClicked (&stray);
    }
}

// An export that cannot be written, or an import that adds nothing, is told in the strip until
// the next button; a cancelled dialog tells nothing, and an export that works writes the
// preset byte for byte.
TEST (BrowserButtons, AFailedExportOrImportIsToldInTheStrip)
{
    BrowserBench bench;
    bench.preset ("User/One.vlpreset", 0.25);
    auto& browser = bench.open();
    browser.setVisible (true);
    bench.clickPath ({ "User", "One" });
    const auto chosen = freshFolder ("chosen");
    const auto notes = chosen.getChildFile ("notes.txt");
    const auto deepPack = freshFolder ("packs").getChildFile ("Deep.zip");
    const auto deepZip = makeZip ({ { "Deep/A/B/One.vlpreset", bench.file ("User/One.vlpreset").loadFileAsString() } });
    ASSERT_TRUE (deepPack.replaceWithData (deepZip.getData(), deepZip.getSize()));

    struct Case { const char* name; int button; juce::File answer; bool diskFull; const char* notice; };
    const Case cases[] = {
        { "export on a full disk", 3, chosen, true, presetWindowText::exportFailed },
        { "export cancelled", 3, {}, false, "" },
        { "import of no preset", 2, notes, false, presetWindowText::importFailed },
        { "import of presets too deep", 2, deepPack, false, presetWindowText::importTooDeep },
        { "import cancelled", 2, {}, false, "" },
        { "export", 3, chosen, false, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        writeText (notes, "notes");
        bench.chooser->answer = c.answer;
        {
            const ScopedFileSizeLimit limit (c.diskFull ? 64 : RLIM_INFINITY);
            browser.buttonClicked (&browser.getButton (c.button));
        }
        EXPECT_EQ (browser.getNotice(), juce::String (c.notice));
        ASSERT_TRUE (notes.deleteFile());
    }

    EXPECT_EQ (relativeFilesBelow (chosen), juce::StringArray ({ "One.vlpreset" }));
    EXPECT_TRUE (chosen.getChildFile ("One.vlpreset").hasIdenticalContentTo (bench.file ("User/One.vlpreset")));

    bench.chooser->answer = juce::File();
    browser.buttonClicked (&browser.getButton (3));
    EXPECT_EQ (browser.getNotice(), juce::String());
}

// Stars given by another instance since the browser was last shown are there when it shows
// again, the "Favorites" row included.
TEST (BrowserFavorites, ShowingReadsTheStarsOfOtherInstances)
{
    BrowserBench bench;
    bench.preset ("User/One.vlpreset");
    bench.preset ("User/Two.vlpreset");
    auto& browser = bench.open();
    ASSERT_EQ (rowNamed (*browser.getColumn (0), "Favorites"), -1);

    vl::PresetFavorites other (bench.folder);
    ASSERT_TRUE (other.toggleFavorite (bench.file ("User/Two.vlpreset")));
    EXPECT_FALSE (browser.isFavorite (bench.file ("User/Two.vlpreset")));

    browser.showBrowser (true);
    EXPECT_TRUE (browser.isFavorite (bench.file ("User/Two.vlpreset")));
    EXPECT_EQ (rowNamed (*browser.getColumn (0), "Favorites"), 0);

    // Its own star keeps the other's.
    ASSERT_TRUE (browser.toggleFavorite (bench.file ("User/One.vlpreset")));
    EXPECT_EQ (vl::PresetFavorites::readFavoritesFile (other.favoritesFile).value_or (juce::StringArray()),
               juce::StringArray ({ "User/Two.vlpreset", "User/One.vlpreset" }));
}

/** Counts what the host is told. */
struct HostListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        programChanges += details.programChanged ? 1 : 0;
    }
    int programChanges = 0;
};

float cutoffOf (OmbrexAudioProcessor& processor)
{
    return processor.valueTreeState.getRawParameterValue (parameterIdString (paramCutoff))->load();
}

// Over the real processor with its factory content: the reveal opens the columns at the
// current preset without loading it, Cancel after three loads returns to where it started,
// Close keeps the last one.
TEST (BrowserOverTheProcessor, RevealCancelAndClose)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    vl::ManualAnimationClock clock;
    OmbrexAudioProcessor processor;
    HostListener host;
    processor.addListener (&host);

    {
        vl_PresetManager browser (processor, processor.presetsFolder, std::make_unique<FakeFileChooser>(),
                                  std::make_unique<FakeClipboard>());
        browser.setBounds (0, 0, 1200, 554);

        const auto bass = processor.presetsFolder.getChildFile ("Factory/BASS/Capsule Gang.vlpreset");
        const auto bassIndex = browser.library.presetFiles.indexOf (bass);
        ASSERT_GE (bassIndex, 0);
        ASSERT_TRUE (browser.operations.applyPresetFile (bass));
        processor.currentProgram = bassIndex;
        const auto cutoff = cutoffOf (processor);
        const auto changesBefore = host.programChanges;

        browser.setAlpha (0.0f);
        browser.setVisible (true);
        browser.showBrowser (true);
        clock.advance (300.0);

        ASSERT_EQ (browser.getNumColumns(), 3);
        EXPECT_EQ (browser.getBrowsePath(), juce::StringArray ({ "Factory", "BASS" }));
        auto* bassColumn = browser.getColumn (2);
        EXPECT_EQ (bassColumn->getList().getSelectedRow(), rowNamed (*bassColumn, "Capsule Gang"));
        EXPECT_EQ (processor.currentPresetName, "Capsule Gang");
        EXPECT_EQ (processor.currentProgram, bassIndex);
        EXPECT_EQ (host.programChanges, changesBefore) << "the reveal tells the host nothing";
        EXPECT_EQ (browser.getButton (3).getName(), "Export Single Preset");
        EXPECT_FALSE (browser.isRevealing());

        snapshotOf (browser, "browser-factory-bass");

        // Three loads from the lead folder.
        auto* root = browser.getColumn (0);
        clickRow (*browser.getColumn (1), rowNamed (*browser.getColumn (1), "LEAD"));
        auto* lead = browser.getColumn (2);
        for (int row = 0; row < 3; ++row)
            clickRow (*lead, row);
        EXPECT_GE (host.programChanges, changesBefore + 3);
        EXPECT_NE (processor.currentPresetName, "Capsule Gang");
        EXPECT_NE (processor.currentProgram, bassIndex);
        EXPECT_NE (cutoffOf (processor), cutoff);
        const auto lastName = processor.currentPresetName;
        const auto lastIndex = processor.currentProgram;
        const auto lastCutoff = cutoffOf (processor);
        (void) root;

        // Close keeps the last one...
        browser.buttonClicked (&browser.getButton (8));
        clock.advance (300.0);
        EXPECT_FALSE (browser.isVisible());
        EXPECT_EQ (processor.currentPresetName, lastName);
        EXPECT_EQ (processor.currentProgram, lastIndex);
        EXPECT_EQ (cutoffOf (processor), lastCutoff);

        // ...and Cancel returns sound, name and index to the showing before the loads.
        processor.currentProgram = bassIndex;
        ASSERT_TRUE (browser.operations.applyPresetFile (bass));
        browser.setAlpha (0.0f);
        browser.showBrowser (true);
        clock.advance (300.0);
        lead = browser.getColumn (1);
        clickRow (*lead, rowNamed (*lead, "LEAD"));
        lead = browser.getColumn (2);
        for (int row = 0; row < 3; ++row)
            clickRow (*lead, row);

        browser.buttonClicked (&browser.getButton (7));
        clock.advance (300.0);
        EXPECT_FALSE (browser.isVisible());
        EXPECT_EQ (processor.currentPresetName, "Capsule Gang");
        EXPECT_EQ (processor.currentProgram, bassIndex);
        EXPECT_EQ (cutoffOf (processor), cutoff);
    }

    processor.removeListener (&host);
}

TEST (BrowserRevealAndPath, RestoresByNameAndRevealsNothingOutsideTheList)
{
    BrowserBench bench;
    bench.preset ("User/Drums/Kick.vlpreset");
    bench.preset ("User/drums/Snare.vlpreset");
    bench.preset ("User/Keys.vlpreset");
    auto& browser = bench.open();

    for (const auto index : { -1, 3, 99 })
    {
        bench.processor.currentProgram = index;
        browser.revealCurrentPreset();
        EXPECT_EQ (browser.getNumColumns(), 1) << index;
    }

    // Names match exactly: "drums" is not "Drums"; a missing name ends nothing.
    browser.restoreBrowsePath ({ "User", "Drums" });
    EXPECT_EQ (browser.getBrowsePath(), juce::StringArray ({ "User", "Drums" }));
    browser.showRebuiltLibrary();
    browser.restoreBrowsePath ({ "User", "DRUMS" });
    EXPECT_EQ (browser.getBrowsePath(), juce::StringArray ({ "User" }));
    browser.showRebuiltLibrary();
    browser.restoreBrowsePath ({ "Gone", "User" });
    EXPECT_EQ (browser.getBrowsePath(), juce::StringArray()) << "Gone is skipped; User is not a child of column 1";

    // The Favorites row comes back with its column rebuilt from the favourites.
    ASSERT_TRUE (browser.toggleFavorite (bench.file ("User/Keys.vlpreset")));
    browser.rebuildLibrary();
    browser.restoreBrowsePath ({ "Favorites" });
    ASSERT_EQ (browser.getNumColumns(), 2);
    EXPECT_EQ (browser.getColumn (1)->getNode().getNumChildren(), 1);
    EXPECT_EQ (browser.getSelectedPath(), "");

    for (const auto index : { -1, 2, 5 })
    {
        browser.selectFirstRow (index);
        browser.focusColumn (index);
    }
    EXPECT_EQ (browser.getNumColumns(), 2);
}
} // namespace

namespace
{
using namespace ombrex::test;

// Button 6 while the download is offered: the panel shows over the browser at its place; the
// browser going away stops the download and leaves no package behind.
TEST (BrowserDownload, TheButtonShowsThePanelWhileOffered)
{
    BrowserBench bench;
    bench.preset ("User/One.vlpreset");
    {
        auto& browser = bench.open();
        browser.buttonClicked (&browser.getButton (6));
        EXPECT_EQ (browser.getNumChildComponents(), 10) << "not offered: nothing happens";

        bench.processor.factoryContentMissing = true;
        bench.processor.factoryContentUrl = juce::URL ("https://127.0.0.1:1/fact.zip");
        browser.resized();
        browser.buttonClicked (&browser.getButton (6));

        vl_PresetManagerDownloadPanel* panel = nullptr;
        for (auto* child : browser.getChildren())
            if (auto* found = dynamic_cast<vl_PresetManagerDownloadPanel*> (child))
                panel = found;

        ASSERT_NE (panel, nullptr);
        EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (360, 180, 480, 180));
        EXPECT_FLOAT_EQ (panel->getUnit(), 12.0f);
        bench.browser.reset();
    }

    EXPECT_FALSE (bench.file ("fact.zip").exists());
}
} // namespace
