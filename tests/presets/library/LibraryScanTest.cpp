#include "core/state/StagingFolder.h"
#include "presets/library/PresetDeletion.h"
#include "tests/core/presetfiles/ZipFixtures.h"
#include "tests/presets/library/LibraryFixtures.h"

namespace
{
using namespace ombrex::test;

// One folder holds every listing case: order (case ignored, a folder whose name is a prefix of
// a sibling's), hidden entries, macOS metadata, other extensions, links (to a preset, and one
// back to the presets folder that is listed but not entered), the depth limit and the name and
// type rules.
TEST (LibraryScan, BuildsTheTreeInTheOrderOfTheProgramList)
{
    const auto root = freshFolder ("scan");

    writePreset (root, "Acid.vlpreset", "Acid");
    writePreset (root, "apple.vlpreset", "apple");
    writePreset (root, "Bass/Low.vlpreset", "Low");
    writePreset (root, "bass 2/Sub.vlpreset", "Sub");
    writePreset (root, "Deep/L2/L3/in.vlpreset", "In");
    writePreset (root, "Deep/L2/L3/L4/out.vlpreset", "Out");
    writeText (root.getChildFile ("Names/Both.vlpreset"), presetText ("presetName=\"\" PresetName=\"Warm\""));
    writeText (root.getChildFile ("Names/Upper.vlpreset"), presetText ("PresetName=\"Warm\""));
    writeText (root.getChildFile ("Names/Neither.vlpreset"), presetText (""));
    writeText (root.getChildFile ("Names/Broken.vlpreset"), "not xml at all");
    writeText (root.getChildFile ("Names/Sample.vlpreset"), presetText ("PresetName=\"Drum\" Sample=\"0\""));
    writePreset (root, "Pad/x.vlpreset", "In Pad");
    writePreset (root, "Pad 2.vlpreset", "Beside Pad");
    writePreset (root, "Shout.VLPRESET", "Shout");
    ASSERT_TRUE (root.getChildFile ("Acid.vlpreset").createSymbolicLink (root.getChildFile ("Linked.vlpreset"), true));
    ASSERT_TRUE (root.createSymbolicLink (root.getChildFile ("Bass/Loop"), true));

    // Not listed.
    writePreset (root, ".hidden.vlpreset", "Hidden");
    writePreset (root, ".Hidden/x.vlpreset", "In Hidden");
    writePreset (root, "__MACOSX/._Acid.vlpreset", "Metadata");
    writePreset (root, "Bass/__MACOSX/._Low.vlpreset", "Metadata");
    writeText (root.getChildFile ("notes.txt"), "not a preset");
    ASSERT_TRUE (root.getChildFile ("Gone.vlpreset").createSymbolicLink (root.getChildFile ("Dangling.vlpreset"), true));

    DocumentProcessor processor;
    vl::PresetLibrary library (processor, root);
    library.rebuildLibrary();

    EXPECT_EQ (describeTree (library.libraryRoot),
               "Root Presets\n"
               "  Preset Acid #0\n"
               "  Preset apple #1\n"
               "  Folder Bass\n"
               "    Folder Loop\n"
               "    Preset Low #2\n"
               "  Folder bass 2\n"
               "    Preset Sub #3\n"
               "  Folder Deep\n"
               "    Folder L2\n"
               "      Folder L3\n"
               "        Preset In #4\n"
               "        Folder L4\n"
               "  Preset Acid #5\n"
               "  Folder Names\n"
               "    Preset  #6\n"
               "    Preset  #7\n"
               "    Preset  #8\n"
               "    Sample Drum #9\n"
               "    Preset Warm #10\n"
               "  Folder Pad\n"
               "    Preset In Pad #11\n"
               "  Preset Beside Pad #12\n"
               "  Preset Shout #13\n");

    // Every node's "index" is its place in the flat list, and the program list names the same
    // file at the same index.
    processor.scanPresetFolder (root);
    ASSERT_EQ (library.presetFiles.size(), 14);
    EXPECT_EQ (processor.getNumPrograms(), 14);

    for (int i = 0; i < library.presetFiles.size(); ++i)
        EXPECT_EQ (processor.findProgram (library.presetFiles[i]), i) << library.presetFiles[i].getFullPathName();

    EXPECT_EQ (library.libraryRoot.getChild (0)["path"].toString(), root.getChildFile ("Acid.vlpreset").getFullPathName());
    EXPECT_EQ ((int) library.libraryRoot["index"], -1);
    EXPECT_EQ ((int) library.libraryRoot.getChild (2)["index"], -1);

    // The cache trust test counts what the listing leaves out too, and follows the same links.
    EXPECT_EQ (vl::countPresetFiles (root), 19);
}

// A user's folder linked in from elsewhere is listed like their own, and its favourites stay;
// links that lead back into folders the scan is in, or to a folder it has already entered
// through another link, end the scan instead of repeating it.
TEST (LibraryScan, FollowsLinkedFoldersAndEndsLinkLoops)
{
    LibraryBench bench;
    const auto shared = freshFolder ("shared");
    writePreset (shared, "One.vlpreset", "One");
    writePreset (shared, "Deeper/Two.vlpreset", "Two");
    writePreset (bench.folder, "User/Mine.vlpreset", "Mine");
    ASSERT_TRUE (shared.createSymbolicLink (bench.file ("User/Shared"), true));
    ASSERT_TRUE (shared.createSymbolicLink (bench.file ("User/Shared Again"), true));
    ASSERT_TRUE (bench.folder.createSymbolicLink (shared.getChildFile ("Deeper/Back"), true));
    ASSERT_TRUE (shared.getChildFile ("Deeper").createSymbolicLink (shared.getChildFile ("Deeper/Self"), true));

    const auto favoritesText = "<Favorites version=\"1.0\"><Favorite path=\"User/Shared/One.vlpreset\"/>"
                               "<Favorite path=\"User/Shared/Deeper/Two.vlpreset\"/></Favorites>";
    writeText (bench.library.favorites.favoritesFile, favoritesText);

    bench.library.folderChanged();

    EXPECT_EQ (describeTree (bench.library.libraryRoot),
               "Root Presets\n"
               "  Favorites Favorites\n"
               "  Folder User\n"
               "    Preset Mine #0\n"
               "    Folder Shared\n"
               "      Folder Deeper\n"
               "        Folder Back\n"
               "        Folder Self\n"
               "        Preset Two #1\n"
               "      Preset One #2\n"
               "    Folder Shared Again\n");
    EXPECT_EQ (bench.processor.getNumPrograms(), 3);
    EXPECT_EQ (bench.processor.findProgram (bench.file ("User/Shared/One.vlpreset")), 2);

    // The favourites are kept as they were, shown and starred.
    EXPECT_EQ (bench.library.favorites.favoritesFile.loadFileAsString(), favoritesText);
    EXPECT_EQ (describeTree (bench.library.buildFavoritesNode()),
               "Favorites Favorites\n  Preset One #-1\n  Preset Two #-1\n");
    EXPECT_TRUE (bench.library.favorites.isFavorite (bench.file ("User/Shared/One.vlpreset")));
    EXPECT_EQ (vl::countPresetFiles (bench.folder), 3);

    // Reading goes through the link; writing, moving and deleting through it do not.
    EXPECT_TRUE (bench.operations->applyPresetFile (bench.file ("User/Shared/One.vlpreset")));
    EXPECT_FALSE (bench.operations->savePresetToFile (bench.file ("User/Shared/New.vlpreset")));
    EXPECT_FALSE (bench.operations->movePresetToFolder (bench.file ("User/Shared/One.vlpreset"), bench.file ("User")));
    EXPECT_FALSE (bench.operations->movePresetToFolder (bench.file ("User/Mine.vlpreset"), bench.file ("User/Shared")));
    vl::PresetFileSystem fileSystem;
    EXPECT_EQ (vl::deleteFromLibrary (bench.library, bench.file ("User/Shared/One.vlpreset"), {}, fileSystem).outcome,
               vl::PresetDeletion::Outcome::refused);
    EXPECT_EQ (relativeFilesBelow (shared), juce::StringArray ({ "Deeper/Two.vlpreset", "One.vlpreset" }));
}

// A rebuild removes what writes and imports that died left in the folders it lists (and the
// globals file's, one folder up), before the cache counts the files; the user's hidden files,
// our names in a folder linked in from elsewhere and what is being written now stay.
TEST (LibraryScan, ARebuildRemovesWhatWritesThatDiedLeft)
{
    const auto sandbox = freshFolder ("leftovers");
    const auto presets = sandbox.getChildFile ("Presets");
    writePreset (presets, "User/A.vlpreset", "A");
    writeText (presets.getChildFile ("User/.notes"), "the user's");

    for (const auto* leftover : { "Presets/.preset_info.xml.0123456789abcdef.tmp",
                                  "Presets/User/.A.vlpreset.00000000000000ff.tmp",
                                  "Presets/User/Deep/.importing(2)/X.vlpreset", "Presets/.unpacking/0.tmp",
                                  ".Ombrex_globals.txt.0123456789abcdef.tmp" })
        writeText (sandbox.getChildFile (leftover), "half");

    const auto elsewhere = freshFolder ("elsewhere");
    writeText (elsewhere.getChildFile (".importing/notes.txt"), "not ours to remove");
    ASSERT_TRUE (elsewhere.createSymbolicLink (presets.getChildFile ("User/Linked"), true));
    const vl::StagingFolder inUse (presets.getChildFile ("User"), ".importing");

    LibraryBench bench (presets);
    bench.library.rebuildLibrary();

    EXPECT_EQ (relativeFilesBelow (sandbox),
               juce::StringArray ({ "Presets/User/.notes", "Presets/User/A.vlpreset", "Presets/preset_info.xml" }));
    EXPECT_TRUE (inUse.getFolder().isDirectory());
    EXPECT_TRUE (elsewhere.getChildFile (".importing/notes.txt").existsAsFile());
    EXPECT_TRUE (bench.library.rebuildLibrary().cacheTrusted);
}

TEST (LibraryScan, EmptyFolderGivesAnEmptyRootAndNoCurrentProgram)
{
    DocumentProcessor processor;
    const auto root = freshFolder ("empty");
    vl::PresetLibrary library (processor, root);

    library.rebuildLibrary();

    EXPECT_EQ (describeTree (library.libraryRoot), "Root Presets\n");
    EXPECT_TRUE (library.presetFiles.isEmpty());
    EXPECT_EQ (processor.currentProgram, -1);
    EXPECT_EQ (library.getCurrentPresetFile(), juce::File());
    EXPECT_FALSE (root.getChildFile ("preset_info.xml").exists());
}

// The current program follows the current preset's name; a name no file has gives -1, not the
// first preset; of two files of that name the one that was current stays current.
TEST (LibraryScan, CurrentProgramFollowsTheCurrentPresetFile)
{
    LibraryBench bench;
    writePreset (bench.folder, "A/Drone.vlpreset", "Drone");
    writePreset (bench.folder, "B/Drone.vlpreset", "Drone");
    writePreset (bench.folder, "C/Other.vlpreset", "Other");

    struct Case { const char* name; int programBefore; int expected; };
    const Case cases[] = {
        { "Drone", 0, 0 },
        { "Drone", 2, 0 },                      // Other was current: the first Drone
        { "Drone", 1, 1 },                      // B/Drone was current and stays so
        { "Other", 0, 2 },
        { "Error Loading Preset", 0, -1 },
        { "Drone.vlpreset", 0, -1 },
    };

    bench.library.rebuildLibrary();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        bench.processor.currentPresetName = c.name;
        bench.processor.currentProgram = c.programBefore;
        bench.library.rebuildLibrary();
        EXPECT_EQ (bench.processor.currentProgram, c.expected);
    }

    bench.processor.currentPresetName = "Drone";
    bench.library.rebuildLibrary (bench.file ("B/Drone.vlpreset"));
    EXPECT_EQ (bench.processor.currentProgram, 1);

    EXPECT_EQ (bench.library.indexOfPresetFile ("Drone.vlpreset"), 0);
    EXPECT_EQ (bench.library.indexOfPresetFile ("drone.vlpreset"), -1);
    EXPECT_EQ (bench.library.indexOfPresetFile ({}), -1);
}

// A rebuild through folderChanged brings the program list along: a preset added on disk is a
// program at the library's index at once.
TEST (LibraryScan, FolderChangedRescansTheProgramListOverTheSameFolder)
{
    const auto root = freshFolder ("changed");
    writePreset (root, "B.vlpreset", "B");

    DocumentProcessor processor;
    vl::PresetLibrary library (processor, root);
    library.folderChanged();

    writePreset (root, "A.vlpreset", "A");
    library.folderChanged();

    ASSERT_EQ (library.presetFiles.size(), 2);
    EXPECT_EQ (processor.findProgram (root.getChildFile ("A.vlpreset")), 0);
    EXPECT_EQ (processor.findProgram (root.getChildFile ("B.vlpreset")), 1);
}
} // namespace
