/*
 * Tests deleting from the preset library: `deleteFromLibrary` run through a `FailingFileSystem`,
 * the confirmation question, and `survivingBrowsePath`. Each test builds a `DeletionBench` and
 * calls `remove` with a target and the browse path shown before the deletion. It then checks the
 * outcome, the message, the returned browse path, what is left on disk, the library's listing, the
 * program list and how many times the host was notified. A removal is made to fail by adding the
 * entry's full path to `fileSystem.failing` before the call.
 */
#include "presets/library/PresetDeletion.h"
#include "presets/library/PresetWindowTexts.h"
#include "tests/presets/browser/PresetWindowFixtures.h"
#include "tests/support/MessageLoop.h"

namespace
{
using namespace ombrex::test;
using Outcome = vl::PresetDeletion::Outcome;

/** A library with factory and user presets, a folder holding hidden entries, a subfolder and a
    link out, a dotted folder, and a folder outside the presets folder that links lead to. */
struct DeletionBench
{
    // Builds two links to `outside` (User/Out and User/Drums/Outlink) and one link inside the
    // library (User/Alias to User/Drums), beside hidden files, a hidden folder and a non-preset
    // file in Drums.
    DeletionBench()
    {
        writePreset (bench.folder, "Factory/BASS/Bass One.vlpreset", "Bass One");
        writePreset (bench.folder, "User/Default.vlpreset", "Default");
        writePreset (bench.folder, "User/Drums/Kick.vlpreset", "Kick");
        writePreset (bench.folder, "User/Drums/.Hidden.vlpreset", "Hidden");
        writeText (bench.file ("User/Drums/.cache/state"), "x");
        writeText (bench.file ("User/Drums/notes.txt"), "notes");
        writePreset (bench.folder, "User/Drums/Sub/Snare.vlpreset", "Snare");
        writePreset (bench.folder, "User/My.Pack/Lead.vlpreset", "Lead");
        writePreset (outside, "Keep.vlpreset", "Keep");
        // The target is `outside` and the link is created at the argument's path; `true`
        // overwrites anything already there.
        EXPECT_TRUE (outside.createSymbolicLink (bench.file ("User/Out"), true));
        EXPECT_TRUE (outside.createSymbolicLink (bench.file ("User/Drums/Outlink"), true));
        EXPECT_TRUE (bench.file ("User/Drums").createSymbolicLink (bench.file ("User/Alias"), true));
        // Lets the library take in what was written above, so each test starts from a listing that
        // holds these files and links.
        bench.library.folderChanged();
    }

    // Every removal goes through `fileSystem`, so the paths in its `failing` list fail; an empty
    // browse path is the default.
    vl::PresetDeletion remove (const juce::File& target, const juce::StringArray& browsePath = {})
    {
        return vl::deleteFromLibrary (bench.library, target, browsePath, fileSystem);
    }

    // A folder apart from the presets folder; Keep.vlpreset there must survive any deletion
    // reached through a link.
    juce::File outside = freshFolder ("outside");
    LibraryBench bench;
    FailingFileSystem fileSystem;
};

TEST (DeletePreset, TheQuestionNamesTheTarget)
{
    DeletionBench d;
    // A preset whose name has a dot of its own, and one with no name before the extension.
    writePreset (d.bench.folder, "User/a.b.vlpreset", "a.b");
    writePreset (d.bench.folder, "User/.vlpreset", "");

    const struct { const char* path; const char* question; } cases[] {
        { "User", "Delete the folder 'User' and all its contents?" },
        { "Factory/BASS/Bass One.vlpreset", "Delete the preset 'Bass One'?" },
        { "User/My.Pack", "Delete the folder 'My.Pack' and all its contents?" },      // a folder keeps its dots
        { "User/a.b.vlpreset", "Delete the preset 'a.b'?" },
        { "User/.vlpreset", "Delete the preset '.vlpreset'?" },
        { "User/Gone.vlpreset", "Delete the preset 'Gone'?" },                          // missing: a preset's wording
    };

    for (const auto& c : cases)
        EXPECT_EQ (vl::deletionQuestion (d.bench.file (c.path)), c.question) << c.path;
}

// A large library's folder is set aside at once and removed by its rebuild in the background:
// the same result, nothing hidden left.
TEST (DeletePreset, AFolderGoesWithEverythingInItAndTheColumnsKeepWhatSurvives)
{
    // The message loop that `runMessageLoopUntil` drives needs the GUI side of the framework
    // initialised.
    const juce::ScopedJuceInitialiser_GUI juce;

    for (const auto large : { false, true })
    {
        SCOPED_TRACE (large ? "a large library" : "a small one");
        DeletionBench d;
        // A threshold of 0 sends this small library down the large library's path, and 5000 keeps
        // it on the small one.
        d.bench.library.backgroundRebuildFrom = large ? 0 : 5000;
        auto& processor = d.bench.processor;
        ASSERT_TRUE (d.bench.library.favorites.toggleFavorite (d.bench.file ("User/Drums/Kick.vlpreset")));
        processor.currentProgram = d.bench.library.presetFiles.indexOf (d.bench.file ("User/My.Pack/Lead.vlpreset"));
        processor.currentPresetName = "Lead";
        const auto notifications = processor.hostNotifications;

        // The browse path points into Drums/Sub, which goes with Drums.
        const auto result = d.remove (d.bench.file ("User/Drums"), { "User", "Drums", "Sub" });

        EXPECT_EQ (result.outcome, Outcome::deleted);
        EXPECT_EQ (result.message, juce::String());
        EXPECT_FALSE (d.bench.file ("User/Drums").exists());
        EXPECT_FALSE (d.bench.file ("User/Drums").isSymbolicLink());
        // Waits for the rebuild to finish, because in the large case it is that rebuild which
        // removes the folder set aside.
        ASSERT_TRUE (runMessageLoopUntil ([&] { return ! d.bench.library.isRebuilding(); }));
        EXPECT_TRUE (d.outside.getChildFile ("Keep.vlpreset").existsAsFile());   // the link inside went, not its target
        // The wildcard ".*" matches only names that begin with a dot, so this checks that no
        // hidden leftover stays in User.
        EXPECT_EQ (d.bench.file ("User").findChildFiles (juce::File::findFilesAndDirectories, false, ".*").size(), 0);

        if (! large)
        {
            // With Drums gone, the path falls back to its leading folder that still exists.
            EXPECT_EQ (result.browsePath, juce::StringArray ("User"));
        }

        // The library and the program list were rebuilt, the host told once; the link out still
        // lists its folder.
        EXPECT_EQ (relativePaths (d.bench.library),
                   juce::StringArray ("Factory/BASS/Bass One.vlpreset", "User/Default.vlpreset",
                                      "User/My.Pack/Lead.vlpreset", "User/Out/Keep.vlpreset"));
        // The program list follows the sorted listing: Bass One 0, Default 1, Lead 2. Alias no
        // longer lists anything, because it led to Drums.
        EXPECT_EQ (processor.findProgram (d.bench.file ("User/Drums/Kick.vlpreset")), -1);
        EXPECT_EQ (processor.findProgram (d.bench.file ("User/My.Pack/Lead.vlpreset")), 2);
        EXPECT_EQ (processor.hostNotifications, notifications + 1);
        EXPECT_EQ (d.bench.library.getCurrentPresetFile(), d.bench.file ("User/My.Pack/Lead.vlpreset"));
        EXPECT_TRUE (d.bench.library.favorites.favorites.isEmpty());
    }
}

// Deleting a file that is already gone still counts as deleted and notifies the host, so two calls
// add two notifications.
TEST (DeletePreset, APresetFileAndAMissingOneBothCountAsDeleted)
{
    DeletionBench d;
    const auto notifications = d.bench.processor.hostNotifications;

    const auto preset = d.remove (d.bench.file ("User/Drums/Kick.vlpreset"), { "User", "Drums" });
    EXPECT_EQ (preset.outcome, Outcome::deleted);
    EXPECT_FALSE (d.bench.file ("User/Drums/Kick.vlpreset").exists());
    EXPECT_EQ (preset.browsePath, juce::StringArray ("User", "Drums"));
    EXPECT_FALSE (relativePaths (d.bench.library).contains ("User/Drums/Kick.vlpreset"));

    const auto missing = d.remove (d.bench.file ("User/Drums/Kick.vlpreset"), { "User", "Drums" });
    EXPECT_EQ (missing.outcome, Outcome::deleted);
    EXPECT_EQ (d.bench.processor.hostNotifications, notifications + 2);
}

// Each refusal leaves the disk and the listing as they were, notifies nothing and returns the
// browse path unchanged.
TEST (DeletePreset, RefusesWhatIsNotAPresetOrFolderOfTheLibrary)
{
    using namespace presetWindowText;
    DeletionBench d;
    const auto before = relativePaths (d.bench.library);
    const auto notifications = d.bench.processor.hostNotifications;

    // The presets root, User and Factory are protected. Anything outside the library, reached
    // through a link, not a preset, or the empty `File` is refused as outside it. An empty `File`
    // has no survivor to check.
    const struct { juce::File target; const char* message; const char* survivor; } cases[] {
        { d.bench.folder, deleteProtected, "User/Default.vlpreset" },
        { d.bench.file ("User"), deleteProtected, "User/Default.vlpreset" },
        { d.bench.file ("Factory"), deleteProtected, "Factory/BASS/Bass One.vlpreset" },
        { d.bench.file ("../" + d.outside.getFileName() + "/Keep.vlpreset"), deleteOutsideLibrary,
          "User/Out/Keep.vlpreset" },  // a "../" favourite
        { d.bench.folder.getParentDirectory(), deleteOutsideLibrary, "User/Default.vlpreset" },
        { d.bench.file ("User/Out"), deleteOutsideLibrary, "User/Out/Keep.vlpreset" },            // a link out
        { d.bench.file ("User/Out/Keep.vlpreset"), deleteOutsideLibrary, "User/Out/Keep.vlpreset" },
        { d.bench.file ("User/Alias"), deleteOutsideLibrary, "User/Drums/Kick.vlpreset" },         // a link inside
        { d.bench.file ("User/Alias/Kick.vlpreset"), deleteOutsideLibrary, "User/Drums/Kick.vlpreset" },
        { d.bench.file ("User/Drums/notes.txt"), deleteOutsideLibrary, "User/Drums/notes.txt" },  // no preset
        { d.bench.file ("preset_info.xml"), deleteOutsideLibrary, "preset_info.xml" },
        { juce::File(), deleteOutsideLibrary, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.target.getFullPathName());
        const auto result = d.remove (c.target, { "User", "Drums" });

        EXPECT_EQ (result.outcome, Outcome::refused);
        EXPECT_EQ (result.message, juce::String (c.message));
        EXPECT_EQ (result.browsePath, juce::StringArray ("User", "Drums"));

        if (c.survivor != nullptr)
        {
            EXPECT_TRUE (d.bench.file (c.survivor).existsAsFile()) << c.survivor;
        }
    }

    EXPECT_TRUE (d.bench.file ("User/Out").isSymbolicLink());
    EXPECT_EQ (relativePaths (d.bench.library), before);
    EXPECT_EQ (d.bench.processor.hostNotifications, notifications);
}

// Snare cannot go. Everything else in Drums is still removed, the outcome is failed, and the
// library is rebuilt and the host notified once.
TEST (DeletePreset, APartialFailureStillRebuildsOnceAndTellsWhatIsLeft)
{
    DeletionBench d;
    d.fileSystem.failing.add (d.bench.file ("User/Drums/Sub/Snare.vlpreset").getFullPathName());
    const auto notifications = d.bench.processor.hostNotifications;

    const auto folder = d.remove (d.bench.file ("User/Drums"), { "User", "Drums", "Sub" });

    EXPECT_EQ (folder.outcome, Outcome::failed);
    EXPECT_EQ (folder.message, juce::String (presetWindowText::deleteFailed));
    // The browse path stays whole because Drums/Sub still exists.
    EXPECT_EQ (folder.browsePath, juce::StringArray ("User", "Drums", "Sub"));   // all of it survived
    EXPECT_TRUE (d.bench.file ("User/Drums/Sub/Snare.vlpreset").existsAsFile());
    EXPECT_FALSE (d.bench.file ("User/Drums/Kick.vlpreset").exists());              // the rest was attempted
    EXPECT_FALSE (d.bench.file ("User/Drums/.cache").exists());
    // Alias still lists Snare, because the folder it links to survives.
    EXPECT_EQ (relativePaths (d.bench.library),
               juce::StringArray ({ "Factory/BASS/Bass One.vlpreset", "User/Alias/Sub/Snare.vlpreset",
                                    "User/Default.vlpreset", "User/Drums/Sub/Snare.vlpreset",
                                    "User/My.Pack/Lead.vlpreset", "User/Out/Keep.vlpreset" }));
    EXPECT_EQ (d.bench.processor.findProgram (d.bench.file ("User/Drums/Kick.vlpreset")), -1);
    EXPECT_EQ (d.bench.processor.hostNotifications, notifications + 1);

    // Assigning replaces the list, so only Default fails now; a single file's failure is reported
    // the same way.
    d.fileSystem.failing = { d.bench.file ("User/Default.vlpreset").getFullPathName() };
    const auto file = d.remove (d.bench.file ("User/Default.vlpreset"));
    EXPECT_EQ (file.outcome, Outcome::failed);
    EXPECT_TRUE (d.bench.file ("User/Default.vlpreset").existsAsFile());
}

// `survivingBrowsePath` keeps the longest leading run of names that are folders in the tree,
// compared exactly, and stops at the first name that is missing.
TEST (DeletePreset, TheBrowsePathKeepsItsLeadingFoldersThatStillExist)
{
    LibraryBench bench;
    writePreset (bench.folder, "User/Drums/Sub/Snare.vlpreset", "Snare");
    writePreset (bench.folder, "Sub/Other.vlpreset", "Other");
    // Making a preset a favourite gives the tree the Favorites entry that the fourth case expects
    // to survive.
    ASSERT_TRUE (bench.library.favorites.toggleFavorite (bench.file ("Sub/Other.vlpreset")));
    bench.library.rebuildLibrary();
    const auto& root = bench.library.libraryRoot;

    const struct { juce::StringArray path, surviving; } cases[] {
        { { "User", "Drums", "Sub" }, { "User", "Drums", "Sub" } },
        { { "User", "Gone", "Sub" }, { "User" } },   // never a "Sub" of another folder
        { { "user" }, {} },                          // names compare exactly
        { { "Favorites" }, { "Favorites" } },
        { { "Sub", "Other.vlpreset" }, { "Sub" } },  // presets are no folders
        { {}, {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (vl::survivingBrowsePath (root, c.path), c.surviving) << c.path.joinIntoString ("/");
}
} // namespace
