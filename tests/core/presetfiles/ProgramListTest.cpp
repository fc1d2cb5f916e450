/*
 * Tests how the processor builds its program list from a presets folder and uses it.
 * scanPresetFolder walks a folder and names each preset, rescanPresetFolder repeats the last scan,
 * and the program methods hosts call read that list. RecordingProcessor records in loaded the
 * names of presets it actually loaded and in currentProgram the index last applied, so the tests
 * can tell which setCurrentProgram calls loaded a document. A name comes from the preset_info.xml
 * cache when the entry matches the file, otherwise from the file itself.
 */
#include "core/presetfiles/PresetCacheFile.h"
#include "tests/core/presetfiles/TestProcessors.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using ombrex::test::freshFolder;

// A failing ASSERT in a void helper returns only from the helper; the calling test carries on.
void writeFile (const juce::File& root, const juce::String& path, const juce::String& text)
{
    const auto file = root.getChildFile (path);
    ASSERT_TRUE (file.create().wasOk());
    ASSERT_TRUE (file.replaceWithText (text));
}

// Wraps the given attributes and any extra children in a settings root that already holds an empty
// Parameters element.
juce::String settings (const juce::String& attributes, const juce::String& children = {})
{
    return "<OmbrexSettings " + attributes + "><Parameters/>" + children + "</OmbrexSettings>";
}

juce::StringArray programNames (RecordingProcessor& processor)
{
    juce::StringArray names;
    for (int i = 0; i < processor.getNumPrograms(); ++i)
        names.add (processor.getProgramName (i));
    return names;
}

// One fixture folder holds every ordering and naming case; the table gives the programs in
// the order the list must have them (the preset library's order: each folder's entries by name
// ignoring case, names equal but for case as written).
TEST (ProgramList, OrdersAndNamesTheFixtureFolder)
{
    const auto root = freshFolder ("programs");

    struct Case { const char* path; juce::String text; const char* expectedName; };
    // A lowercase presetName wins over PresetName, and an empty one falls back to the file name,
    // not to PresetName. A PluginState child's name wins over the root's, the child is matched
    // ignoring case, and an empty first child gives the root's name rather than the second
    // child's. Broken and nameless files use the file name, a foreign root still gives its name,
    // and the extension matches in any case.
    const Case cases[] = {
        { "a.vlpreset",                     settings ("PresetName=\"Plain\""),                      "Plain" },
        { "B.vlpreset",                     settings ("presetName=\"Lower\" PresetName=\"Upper\""), "Lower" },
        { "c.vlpreset",                     settings ("presetName=\"\" PresetName=\"Upper\""),      "c" },
        { "Cached.vlpreset",                settings ("PresetName=\"From File\""),                  "From Cache" },
        { "Factory/BASS/Deep.vlpreset",     settings ("PresetName=\"Root\"",
                                                      "<PluginState PresetName=\"Inner\"/>"), "Inner" },
        { "Factory/bass/Empty.vlpreset",    settings ("PresetName=\"Root\"",
                                                      "<pluginstate PresetName=\"\"/><PluginState PresetName=\"Second\"/>"),
                                                                                                    "Root" },
        { "Factory/PAD/Broken.vlpreset",    "<OmbrexSettings PresetName=\"Half",                    "Broken" },
        { "Factory/PAD/Nameless.vlpreset",  settings (""),                                          "Nameless" },
        { "Factory/PAD/Other.vlpreset",     "<Something PresetName=\"Foreign\"/>",                  "Foreign" },
        { "Factory/PAD/Shouting.VLPRESET",  settings ("PresetName=\"Shouting\""),                   "Shouting" },
        { "User/Default.vlpreset",          settings ("PresetName=\"Default\""),                    "Default" },
    };

    for (const auto& c : cases)
        writeFile (root, c.path, c.text);

    // Not programs: hidden files and folders, macOS metadata, other extensions, a folder named
    // like a preset, files deeper than the library shows.
    writeFile (root, ".hidden.vlpreset", settings ("PresetName=\"Hidden\""));
    // A hidden folder hides everything below it.
    writeFile (root, ".Stash/x.vlpreset", settings ("PresetName=\"Stashed\""));
    writeFile (root, "__MACOSX/Factory/._x.vlpreset", settings ("PresetName=\"Metadata\""));
    writeFile (root, "notes.txt", "not a preset");
    // Four folder levels down is past the scan's depth; Factory/BASS/Deep, two levels down, is
    // within it.
    writeFile (root, "User/A/B/C/Deep.vlpreset", settings ("PresetName=\"Too Deep\""));
    root.getChildFile ("Folder.vlpreset").createDirectory();

    // Cached names count only for the files as they were when cached.
    vl::PresetCacheMap cache;
    // stampedCacheEntry records the file as it is now, so this entry is trusted and its name
    // replaces the file's own.
    cache["Cached.vlpreset"] = vl::stampedCacheEntry (root.getChildFile ("Cached.vlpreset"));
    cache["Cached.vlpreset"].name = "From Cache";
    // These numbers do not describe the file as written, so "Stale" is ignored and B's name is
    // read from the file.
    cache["B.vlpreset"] = { "Stale", 2, 1, 0 };
    cache["a.vlpreset"] = vl::stampedCacheEntry (root.getChildFile ("a.vlpreset"));
    ASSERT_TRUE (vl::writePresetCacheFile (root.getChildFile ("preset_info.xml"), cache, "Silent"));

    RecordingProcessor processor;
    processor.scanPresetFolder (root);

    juce::StringArray expected;
    for (const auto& c : cases)
        expected.add (c.expectedName);

    EXPECT_EQ (programNames (processor).joinIntoString ("|"), expected.joinIntoString ("|"));
    // Index 10 is the eleventh row of the table. Lookup compares exact paths, so the same file
    // spelled in another case is not found.
    EXPECT_EQ (processor.findProgram (root.getChildFile ("User/Default.vlpreset")), 10);
    EXPECT_EQ (processor.findProgram (root.getChildFile ("USER/DEFAULT.vlpreset")), -1);
    // Indices outside the list answer the init placeholder name.
    EXPECT_EQ (processor.getProgramName (-1), "- Init -");
    EXPECT_EQ (processor.getProgramName (11), "- Init -");
}

TEST (ProgramList, EmptyFolderAnswersOneProgram)
{
    RecordingProcessor processor;
    processor.scanPresetFolder (freshFolder ("empty"));

    // An empty folder still gives hosts one program: the init entry at index 0.
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "- Init -");
}

TEST (ProgramList, CountStaysAtTheFirstScanButLoadsReachEveryFile)
{
    const auto root = freshFolder ("limit");
    for (int i = 0; i < 3; ++i)
        writeFile (root, "p" + juce::String (i) + ".vlpreset", settings ("PresetName=\"P" + juce::String (i) + "\""));

    RecordingProcessor processor;
    processor.scanPresetFolder (root);
    // The first scan fixes the count hosts see at 3.
    ASSERT_EQ (processor.getNumPrograms(), 3);

    writeFile (root, "p3.vlpreset", settings ("PresetName=\"P3\""));
    writeFile (root, "p4.vlpreset", settings ("PresetName=\"P4\""));
    processor.rescanPresetFolder();

    EXPECT_EQ (processor.getNumPrograms(), 3);
    // Index 4 is past the count of 3, yet it loads the fifth file. getCurrentProgram then answers
    // 2, the last index the host knows.
    processor.setCurrentProgram (4);
    EXPECT_EQ (processor.loaded, juce::StringArray ({ "P4" }));
    EXPECT_EQ (processor.currentProgram, 4);
    EXPECT_EQ (processor.getCurrentProgram(), 2);

    // Fewer files later: the smaller count.
    root.getChildFile ("p0.vlpreset").deleteFile();
    root.getChildFile ("p1.vlpreset").deleteFile();
    // Three files remain (p2 to p4), so the count stays 3; once p2 goes, two remain and the count
    // drops to 2. The count is the smaller of the first scan's and the latest one's.
    processor.rescanPresetFolder();
    EXPECT_EQ (processor.getNumPrograms(), 3);
    root.getChildFile ("p2.vlpreset").deleteFile();
    processor.rescanPresetFolder();
    EXPECT_EQ (processor.getNumPrograms(), 2);
}

TEST (ProgramList, SetCurrentProgramLoadsOnlySettingsDocuments)
{
    const auto root = freshFolder ("load");
    writeFile (root, "a.vlpreset", "not xml at all");
    writeFile (root, "b.vlpreset", "<Foreign PresetName=\"B\"/>");
    writeFile (root, "c.vlpreset", "<OmbrexSettings PresetName=\"C\"/>");
    writeFile (root, "d.vlpreset", "<ombrexsettings PresetName=\"D\"><Parameters/></ombrexsettings>");

    RecordingProcessor processor;
    processor.scanPresetFolder (root);
    // Set by hand so the test can see that refused loads leave it untouched.
    processor.currentProgram = 1;

    // Not XML, another kind of document, no "Parameters", or no such program.
    for (const int index : { -1, 0, 1, 2, 4 })
        processor.setCurrentProgram (index);

    EXPECT_TRUE (processor.loaded.isEmpty());
    EXPECT_EQ (processor.currentProgram, 1);

    processor.setCurrentProgram (3);
    // The root tag is matched ignoring case, so d loads.
    EXPECT_EQ (processor.loaded, juce::StringArray ({ "D" }));
    EXPECT_EQ (processor.currentProgram, 3);
}

TEST (ProgramList, MissingFolderKeepsTheListAndLoopingLinksEndTheScan)
{
    const auto root = freshFolder ("loops");
    writeFile (root, "Sub/one.vlpreset", settings ("PresetName=\"One\""));
    // Loop points back to the root and Back to Sub, so following links would go round forever; the
    // scan must stop and still list One just once.
    ASSERT_TRUE (root.createSymbolicLink (root.getChildFile ("Sub/Loop"), true));
    ASSERT_TRUE (root.getChildFile ("Sub").createSymbolicLink (root.getChildFile ("Sub/Back"), true));

    RecordingProcessor processor;
    processor.scanPresetFolder (root);
    EXPECT_EQ (programNames (processor), juce::StringArray ({ "One" }));

    // Scanning a folder that does not exist leaves the previous list in place.
    processor.scanPresetFolder (root.getChildFile ("does not exist"));
    EXPECT_EQ (programNames (processor), juce::StringArray ({ "One" }));

    // The last scan named a missing folder: a rescan does nothing.
    processor.rescanPresetFolder();
    EXPECT_EQ (programNames (processor), juce::StringArray ({ "One" }));
}

// Names are read from the files while other threads scan and load: nothing deadlocks,
// and every name that comes back is one of the files' names.
TEST (ProgramList, NamesCanBeReadWhileTheListIsRebuilt)
{
    const auto root = freshFolder ("threads");
    for (int i = 0; i < 20; ++i)
        writeFile (root, "p" + juce::String (i).paddedLeft ('0', 2) + ".vlpreset",
                   settings ("PresetName=\"N" + juce::String (i) + "\""));

    RecordingProcessor processor;
    processor.scanPresetFolder (root);

    std::atomic<bool> stop { false };
    // Rescans in a loop while the main thread reads names. stop is atomic so the loop sees it
    // being set.
    std::thread scanner ([&] { while (! stop) processor.rescanPresetFolder(); });

    for (int round = 0; round < 50; ++round)
        for (int i = 0; i < 20; ++i)
            EXPECT_TRUE (processor.getProgramName (i).startsWith ("N"));

    stop = true;
    scanner.join();
}
} // namespace
