/*
 * Exercises the preset file operations on a LibraryBench: applying a preset file to the fake
 * processor, saving the processor's state to a file, moving presets and folders inside the
 * library, and copying and pasting state through the fake clipboard. Each test builds its own
 * bench and writes its files into the bench's folder. It then checks the return value together
 * with the side effects: the processor's current name and value, the files below the folder, the
 * library's current preset file, the program list and the count of host notifications. Refusal
 * cases run from tables, each one labelled with SCOPED_TRACE.
 */
#include "core/state/SafeXml.h"
#include "tests/core/presetfiles/ZipFixtures.h"
#include "tests/presets/library/LibraryFixtures.h"

#include <sys/stat.h>

namespace
{
using namespace ombrex::test;

// Reads the stored PresetName through vl::parseXmlFile. A file the parser refuses gives the text
// "(unreadable)" instead of a null dereference, so a failed comparison still prints something
// readable.
juce::String presetNameIn (const juce::File& file)
{
    const auto root = vl::parseXmlFile (file);
    return root == nullptr ? "(unreadable)" : root->getStringAttribute ("PresetName");
}

// The table shows three outcomes. A root of OmbrexSettings, matched ignoring case, with a
// Parameters child is applied. A foreign root, or a root without Parameters, is refused and leaves
// the name and value as they were. A file that cannot be parsed or does not exist is refused, yet
// the name becomes the error text.
TEST (ApplyPreset, AppliesSettingsDocumentsAndNamesUnreadableOnes)
{
    LibraryBench bench;
    writePreset (bench.folder, "Good.vlpreset", "Good", 0.25);
    writeText (bench.file ("lower.vlpreset"),
               "<ombrexsettings PresetName=\"Lower\"><Parameters value=\"0.75\"/></ombrexsettings>");
    writeText (bench.file ("Broken.vlpreset"), "not xml at all");
    writeText (bench.file ("Foreign.vlpreset"), "<Other PresetName=\"Foreign\"><Parameters value=\"1\"/></Other>");
    writeText (bench.file ("Bare.vlpreset"), "<OmbrexSettings PresetName=\"Bare\"/>");

    struct Case { const char* file; bool applied; const char* nameAfter; double valueAfter; };
    const Case cases[] = {
        { "Good.vlpreset",     true,  "Good",                 0.25 },
        { "lower.vlpreset",    true,  "Lower",                0.75 },
        { "Foreign.vlpreset",  false, "Before",               0.0 },
        { "Bare.vlpreset",     false, "Before",               0.0 },
        { "Broken.vlpreset",   false, "Error Loading Preset", 0.0 },
        { "Missing.vlpreset",  false, "Error Loading Preset", 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        // Name and value are reset before each case, so "Before" and 0.0 surviving proves that a
        // refused case touched nothing, whatever the previous case applied.
        bench.processor.currentPresetName = "Before";
        bench.processor.value = 0.0;

        EXPECT_EQ (bench.operations->applyPresetFile (bench.file (c.file)), c.applied);
        EXPECT_EQ (bench.processor.currentPresetName, c.nameAfter);
        EXPECT_EQ (bench.processor.value, c.valueAfter);
    }

    // No apply notifies the host, whether it succeeded or not. Saves and moves below notify it
    // once each.
    EXPECT_EQ (bench.processor.hostNotifications, 0);
}

// The name stored in the file and set as current is the target's file name without its extension.
// "a.b.vlpreset" shows that only the last extension is removed. A user preset may share its name
// with a factory preset in another folder.
TEST (SavePreset, WritesTheStateUnderTheTargetsName)
{
    LibraryBench bench;
    writePreset (bench.folder, "Factory/LEAD/Bright.vlpreset", "Bright");
    ASSERT_TRUE (bench.file ("User").createDirectory().wasOk());
    bench.library.folderChanged();
    bench.processor.value = 0.625;

    struct Case { const char* target; const char* name; };
    const Case cases[] = {
        { "User/Bright.vlpreset", "Bright" },   // beside a factory preset of the same name
        { "User/a.b.vlpreset",    "a.b" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.target);
        const auto target = bench.file (c.target);
        // The count is taken per case, so each save is checked to add exactly one notification.
        const auto notifications = bench.processor.hostNotifications;

        ASSERT_TRUE (bench.operations->savePresetToFile (target));
        EXPECT_EQ (bench.processor.currentPresetName, c.name);
        EXPECT_EQ (presetNameIn (target), c.name);
        EXPECT_EQ (bench.processor.hostNotifications, notifications + 1);

        // The library and the program list know the new file at once, as the current one.
        EXPECT_EQ (bench.library.getCurrentPresetFile(), target);
        // The program list already holds the new file and marks it as current, with no rescan
        // called between the save and this check.
        EXPECT_EQ (bench.processor.findProgram (target), bench.processor.currentProgram);
    }

    // Applying it again gives back the state.
    bench.processor.value = 0.0;
    // This reads back the User/Bright.vlpreset saved with value 0.625 in the first case, proving
    // that the save wrote the processor's state and not the factory file's.
    ASSERT_TRUE (bench.operations->applyPresetFile (bench.file ("User/Bright.vlpreset")));
    EXPECT_EQ (bench.processor.value, 0.625);
}

// A save that cannot be written, or that would land outside the library, changes nothing:
// the current name stays and nobody is told.
TEST (SavePreset, AFailedSaveKeepsTheOldName)
{
    LibraryBench bench;
    // A directory named like a preset stands where the save would write; after the loop it must
    // still be a directory.
    ASSERT_TRUE (bench.file ("User/Taken.vlpreset").createDirectory().wasOk());
    const auto outside = freshFolder ("outside");

    const juce::File targets[] = {
        bench.file ("User/" + juce::String::repeatedString ("x", 300) + ".vlpreset"),   // the write fails
        bench.file ("Missing/Folder.vlpreset"),   // its folder does not exist
        bench.file ("User/Taken.vlpreset"),       // a folder is in the way
        bench.file ("User/Plain.txt"),            // not a preset file
        outside.getChildFile ("Out.vlpreset"),
        bench.folder.getChildFile ("../Up.vlpreset"),
    };

    bench.processor.currentPresetName = "Kept";

    for (const auto& target : targets)
    {
        SCOPED_TRACE (target.getFullPathName());
        EXPECT_FALSE (bench.operations->savePresetToFile (target));
        EXPECT_EQ (bench.processor.currentPresetName, "Kept");
        // existsAsFile is false for a directory too, so this check also holds for the Taken
        // target.
        EXPECT_FALSE (target.existsAsFile());
    }

    EXPECT_TRUE (bench.file ("User/Taken.vlpreset").isDirectory());
    // No file at all appears below the presets folder, so no failed save leaves a partial or
    // temporary file behind.
    EXPECT_EQ (relativeFilesBelow (bench.folder), juce::StringArray());
    EXPECT_EQ (bench.processor.hostNotifications, 0);
}

// A save over a link writes the preset it leads to, in the library, and the link stays; a
// link out of the presets folder and a read-only preset are refused and left as they are.
TEST (SavePreset, ALinkedPresetIsWrittenWhereItLeadsAndAReadOnlyOneIsKept)
{
    LibraryBench bench;
    writePreset (bench.folder, "Shared/Original.vlpreset", "Original", 0.25);
    writePreset (bench.folder, "User/Locked.vlpreset", "Locked", 0.25);
    // Mode 0444 makes Locked read-only, so its save below must fail and its value must stay 0.25.
    ASSERT_EQ (chmod (bench.file ("User/Locked.vlpreset").getFullPathName().toRawUTF8(), 0444), 0);
    const auto outside = freshFolder ("outside");
    writePreset (outside, "Away.vlpreset", "Away", 0.25);
    // createSymbolicLink makes User/Alias.vlpreset a link to Shared/Original.vlpreset. The next
    // line makes User/Out.vlpreset a link to the preset outside the library.
    ASSERT_TRUE (bench.file ("Shared/Original.vlpreset").createSymbolicLink (bench.file ("User/Alias.vlpreset"), true));
    ASSERT_TRUE (outside.getChildFile ("Away.vlpreset").createSymbolicLink (bench.file ("User/Out.vlpreset"), true));
    bench.processor.value = 0.75;

    ASSERT_TRUE (bench.operations->savePresetToFile (bench.file ("User/Alias.vlpreset")));
    EXPECT_TRUE (bench.file ("User/Alias.vlpreset").isSymbolicLink());
    const auto saved = vl::parseXmlFile (bench.file ("Shared/Original.vlpreset"));
    ASSERT_NE (saved, nullptr);
    // The stored name comes from the link's name, Alias, while the bytes land in Original's file.
    EXPECT_EQ (saved->getStringAttribute ("PresetName"), "Alias");
    EXPECT_EQ (saved->getChildByName ("Parameters")->getDoubleAttribute ("value"), 0.75);

    bench.processor.currentPresetName = "Kept";

    for (const auto* path : { "User/Out.vlpreset", "User/Locked.vlpreset" })
    {
        SCOPED_TRACE (path);
        EXPECT_FALSE (bench.operations->savePresetToFile (bench.file (path)));
        EXPECT_EQ (bench.processor.currentPresetName, "Kept");
    }

    EXPECT_TRUE (bench.file ("User/Out.vlpreset").isSymbolicLink());
    EXPECT_EQ (vl::parseXmlFile (outside.getChildFile ("Away.vlpreset"))
                   ->getChildByName ("Parameters")->getDoubleAttribute ("value"), 0.25);
    EXPECT_EQ (vl::parseXmlFile (bench.file ("User/Locked.vlpreset"))
                   ->getChildByName ("Parameters")->getDoubleAttribute ("value"), 0.25);
}

TEST (MovePreset, MovesPresetsAndFoldersWhereTheNameIsFree)
{
    LibraryBench bench;
    writePreset (bench.folder, "User/Drone.vlpreset", "Drone");
    writePreset (bench.folder, "User/Pads/Wide.vlpreset", "Wide");
    ASSERT_TRUE (bench.file ("Mine").createDirectory().wasOk());
    // The current name is set before folderChanged, and the library then resolves the current file
    // to User/Drone.vlpreset, as the assertion checks before any move.
    bench.processor.currentPresetName = "Drone";
    bench.library.folderChanged();
    ASSERT_EQ (bench.library.getCurrentPresetFile(), bench.file ("User/Drone.vlpreset"));

    EXPECT_TRUE (bench.operations->movePresetToFolder (bench.file ("User/Drone.vlpreset"), bench.file ("Mine")));
    EXPECT_TRUE (bench.operations->movePresetToFolder (bench.file ("User/Pads"), bench.file ("Mine")));
    // Wide moves out of Mine/Pads into the presets folder itself, leaving the moved Pads folder
    // empty, so it lists no files.
    EXPECT_TRUE (bench.operations->movePresetToFolder (bench.file ("Mine/Pads/Wide.vlpreset"), bench.folder));

    EXPECT_EQ (relativePaths (bench.library), juce::StringArray ({ "Mine/Drone.vlpreset", "Wide.vlpreset" }));
    // The current preset file follows its preset to the new place.
    EXPECT_EQ (bench.library.getCurrentPresetFile(), bench.file ("Mine/Drone.vlpreset"));
    EXPECT_EQ (bench.processor.findProgram (bench.file ("Wide.vlpreset")), 1);
    // Each of the three successful moves notifies the host once.
    EXPECT_EQ (bench.processor.hostNotifications, 3);
}

// Each refused move leaves every file where it was and tells nobody.
TEST (MovePreset, RefusesClashesAndWhatMustNotMove)
{
    LibraryBench bench;
    writePreset (bench.folder, "Factory/LEAD/Lead.vlpreset", "Lead");
    writePreset (bench.folder, "User/Lead.vlpreset", "My Lead");
    writePreset (bench.folder, "User/Sub/Deeper/x.vlpreset", "x");
    writeText (bench.file ("User/notes.txt"), "notes");
    const auto outside = freshFolder ("outside");
    writePreset (outside, "Foreign.vlpreset", "Foreign");
    bench.library.folderChanged();

    struct Case { const char* what; juce::File source; juce::File target; };
    // "name taken" is refused and never renamed to a free name, unlike imports and exports. The
    // two top-level folders, Factory and User, may not move at all.
    const Case cases[] = {
        { "name taken",         bench.file ("User/Lead.vlpreset"),   bench.file ("Factory/LEAD") },
        { "already there",      bench.file ("User/Lead.vlpreset"),   bench.file ("User") },
        { "source outside",     outside.getChildFile ("Foreign.vlpreset"), bench.file ("User") },
        { "target outside",     bench.file ("User/Lead.vlpreset"),   outside },
        { "top-level Factory",  bench.file ("Factory"),              bench.file ("User") },
        { "top-level User",     bench.file ("User"),                 bench.file ("Factory") },
        { "folder into itself", bench.file ("User/Sub"),             bench.file ("User/Sub") },
        { "folder below itself",bench.file ("User/Sub"),             bench.file ("User/Sub/Deeper") },
        { "not a preset",       bench.file ("User/notes.txt"),       bench.file ("Factory") },
        { "the presets folder", bench.folder,                        bench.file ("User") },
        { "missing source",     bench.file ("User/Gone.vlpreset"),   bench.file ("Factory") },
        { "missing target",     bench.file ("User/Lead.vlpreset"),   bench.file ("Nowhere") },
        { "no source",          juce::File(),                        bench.file ("User") },
    };

    // The file list is taken once before all cases and compared once after them, so any case that
    // moved or wrote something shows up.
    const auto before = relativeFilesBelow (bench.folder);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_FALSE (bench.operations->movePresetToFolder (c.source, c.target));
    }

    EXPECT_EQ (relativeFilesBelow (bench.folder), before);
    EXPECT_TRUE (outside.getChildFile ("Foreign.vlpreset").existsAsFile());
    EXPECT_EQ (bench.processor.hostNotifications, 0);
}

TEST (Clipboard, CopiesTheStateAndPastesOnlySettingsDocuments)
{
    LibraryBench bench;
    bench.processor.currentPresetName = "Copied";
    bench.processor.value = 0.5;

    bench.operations->copyToClipboard();
    // A copy writes the XML header, a blank line and the OmbrexSettings element with the current
    // name. It loads nothing into the processor.
    EXPECT_TRUE (bench.clipboard->text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<OmbrexSettings "
                                                   "PresetName=\"Copied\""))
        << bench.clipboard->text;
    EXPECT_EQ (bench.processor.loads, 0);

    const auto copied = bench.clipboard->text;
    // The last text has padding alone equal to vl::maxXmlFileBytes, so with its tags it is over
    // that size even though it is otherwise a valid settings document.
    const juce::String refused[] = {
        "",
        "plain words",
        "<Other PresetName=\"x\"><Parameters value=\"1\"/></Other>",
        "<OmbrexSettings PresetName=\"No parameters\"/>",
        "<OmbrexSettings PresetName=\"Huge\"><Parameters value=\"1\"/>"
            + juce::String::repeatedString (" ", (int) vl::maxXmlFileBytes) + "</OmbrexSettings>",
    };

    bench.processor.value = 0.0;
    bench.processor.currentPresetName = "Current";

    for (const auto& text : refused)
    {
        bench.clipboard->text = text;
        EXPECT_FALSE (bench.operations->pasteFromClipboard());
    }

    EXPECT_EQ (bench.processor.loads, 0);
    // A refused paste keeps the name, whereas applying an unreadable file sets "Error Loading
    // Preset".
    EXPECT_EQ (bench.processor.currentPresetName, "Current");

    bench.clipboard->text = copied;
    // The copied text, with its header, pastes back and restores both the name and the value.
    EXPECT_TRUE (bench.operations->pasteFromClipboard());
    EXPECT_EQ (bench.processor.currentPresetName, "Copied");
    EXPECT_EQ (bench.processor.value, 0.5);
}
} // namespace
