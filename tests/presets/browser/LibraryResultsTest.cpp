// What the library shows and writes, pinned whole on a small but varied folder through a
// sequence of the operations that rebuild it: the tree, the flat list, the current index, the
// program list with its names, the bytes of "preset_info.xml" and "favorites.xml", and the
// rows and stars of the open columns. The expected text is tests/data/library_results.txt
// (each CR of the files written as "\r"); a run that differs writes what it saw beside the
// build's other outputs. A large library is rebuilt in the background: the same run with every
// rebuild there must come to the same text, the old model shown until each is in.
#include "tests/presets/browser/BrowserFixtures.h"

#include "core/presetfiles/PresetCacheFile.h"
#include "presets/library/PresetDeletion.h"

namespace ombrex::test
{
namespace
{
/** The preset cache's "modified" stamps, which the files saved during the run make differ
    from run to run, each digit replaced (the layout of the text stays). */
juce::String withoutModifiedStamps (const juce::String& text)
{
    juce::String result;
    auto rest = text;

    for (auto at = rest.indexOf ("modified=\""); at >= 0; at = rest.indexOf ("modified=\""))
    {
        const auto start = at + 10;
        const auto end = rest.indexOfChar (start, '"');
        result << rest.substring (0, start) << juce::String::repeatedString ("N", end - start);
        rest = rest.substring (end);
    }

    return result + rest;
}

struct ResultsBench : BrowserBench
{
    juce::String relative (const juce::String& path) const
    {
        return path.isEmpty() ? juce::String ("-") : juce::File (path).getRelativePathFrom (folder);
    }

    void describeNode (juce::String& out, const juce::ValueTree& node, int depth) const
    {
        out << juce::String::repeatedString ("  ", depth) << node.getType().toString() << " [" << node["name"].toString()
            << "] " << relative (node["path"].toString());

        if (node.hasProperty ("index"))
            out << " #" << (int) node["index"];

        out << "\n";

        for (const auto& child : node)
            describeNode (out, child, depth + 1);
    }

    juce::String describe (const juce::String& step)
    {
        auto& library = browser->getLibrary();
        juce::String out;
        out << "== " << step << "\n-- tree\n";
        describeNode (out, library.libraryRoot, 0);

        out << "-- flat list\n";
        for (const auto& file : library.presetFiles)
            out << file.getRelativePathFrom (folder) << "\n";

        out << "-- current " << processor.currentProgram << " [" << processor.currentPresetName << "]\n";

        out << "-- programs " << processor.getNumPrograms() << "\n";
        for (int i = 0; processor.getProgramFile (i) != juce::File(); ++i)
            out << relative (processor.getProgramFile (i).getFullPathName()) << " [" << processor.getProgramName (i)
                << "]\n";

        out << "-- rows\n";
        for (int k = 0; k < browser->getNumColumns(); ++k)
        {
            auto* column = browser->getColumn (k);
            const auto& node = column->getNode();

            for (int row = 0; row < column->getNumRows(); ++row)
            {
                const auto child = node.getChild (row);
                const auto path = child["path"].toString();
                const auto star = path.isNotEmpty() && browser->isFavorite (juce::File (path));
                out << k << (column->getList().isRowSelected (row) ? " > " : "   ") << child.getType().toString() << " ["
                    << child["name"].toString() << "]" << (star ? " *" : "") << "\n";
            }
        }

        out << "-- " << vl::presetCacheFileName << "\n"
            << withoutModifiedStamps (file (vl::presetCacheFileName).loadFileAsString());
        out << "\n-- favorites.xml\n" << file ("favorites.xml").loadFileAsString() << "\n";

        // The files' CR LF line ends, pinned as visible text.
        return out.replace ("\r", "\\r");
    }

    void showUser()
    {
        browser->showRebuiltLibrary ({ "User" });
    }

    /** A browser on the folder, its rebuilds in the background when `inBackground`. */
    void openBrowser()
    {
        open();
        browser->getLibrary().backgroundRebuildFrom = inBackground ? 0 : 5000;
    }

    /** After an operation: in the background, the model it started from is still the one
        shown (nothing is swapped in without the message loop), until the rebuild is in. */
    void settle()
    {
        auto& library = browser->getLibrary();

        if (! inBackground)
        {
            EXPECT_FALSE (library.isRebuilding());
            return;
        }

        EXPECT_TRUE (library.isRebuilding());
        EXPECT_EQ (library.presetFiles, shownFiles);
        EXPECT_TRUE (runMessageLoopUntil ([&library] { return ! library.isRebuilding(); }));
    }

    void remember() { shownFiles = browser->getLibrary().presetFiles; }

    bool inBackground = false;
    juce::Array<juce::File> shownFiles;
};

class LibraryResults : public testing::TestWithParam<bool>
{
};

INSTANTIATE_TEST_SUITE_P (Rebuilds, LibraryResults, testing::Values (false, true),
                          [] (const auto& info) { return info.param ? "InTheBackground" : "AtOnce"; });

TEST_P (LibraryResults, TreeListProgramsCacheRowsAndStarsStayAsTheyWere)
{
    ResultsBench bench;
    bench.inBackground = GetParam();
    for (const auto& path : { "Factory/BASS/Acid.vlpreset", "Factory/BASS/bass two.vlpreset", "Factory/LEAD/Lead.vlpreset",
                              "User/Default.vlpreset", "User/b.vlpreset", "User/B.vlpreset", "User/Bass/Low.vlpreset",
                              "User/bass 2/Lower.vlpreset", "User/Pad Soft.vlpreset", "User/Pad/Pad Inner.vlpreset",
                              "User/a/b/c/Three Down.vlpreset", "User/a/b/c/d/Too Deep.vlpreset", "Top.vlpreset",
                              "User/.hidden.vlpreset", "__MACOSX/Meta.vlpreset", "User/~tilde.vlpreset" })
        bench.preset (path);

    writeText (bench.file (juce::CharPointer_UTF8 ("Factory/LEAD/\xc3\x9cn\xc3\xaf" "code Lead.vlpreset")),
               presetText (juce::CharPointer_UTF8 ("PresetName=\"\xc3\x9cn\xc3\xaf" "code &amp; Lead\"")));
    writeText (bench.file ("Factory/PAD/Sample Pad.vlpreset"), presetText ("PresetName=\"Sampled\" Sample=\"0\""));
    writeText (bench.file ("User/Not XML.vlpreset"), "not a document");
    writeText (bench.file ("User/Both Names.vlpreset"), presetText ("presetName=\"\" PresetName=\"Warm\""));
    writeText (bench.file ("User/Empty Name.vlpreset"), presetText ("PresetName=\"\""));
    writeText (bench.file ("User/Tom & \"Jerry\".vlpreset"), presetText ("PresetName=\"Tom &amp; &quot;Jerry&quot;\""));
    writeText (bench.file ("User/Plugin State.vlpreset"),
               "<OmbrexSettings PresetName=\"Outer\"><PluginState PresetName=\"Inner\"/>"
               "<Parameters value=\"1\"/></OmbrexSettings>");
    writeText (bench.file ("User/readme.txt"), "not a preset");
    writeText (bench.file ("favorites.xml"), "<Favorites version=\"1.0\"><Favorite path=\"User/b.vlpreset\"/>"
                                             "<Favorite path=\"User/Gone.vlpreset\"/>"
                                             "<Favorite path=\"Factory/BASS/Acid.vlpreset\"/></Favorites>");

    bench.processor.currentPresetName = "Low";
    bench.openBrowser();
    bench.processor.scanPresetFolder (bench.folder);
    juce::String seen;
    seen << bench.describe ("opened");

    bench.remember();
    bench.browser->rebuildLibrary();
    bench.settle();
    bench.showUser();
    seen << bench.describe ("rebuilt");

    bench.remember();
    bench.browser->toggleFavorite (bench.file ("User/Default.vlpreset"));
    bench.browser->rebuildLibrary();
    bench.settle();
    bench.showUser();
    seen << bench.describe ("starred");

    bench.remember();
    ASSERT_TRUE (bench.browser->savePresetToFile (bench.file ("User/Bass/New.vlpreset")));
    bench.settle();
    bench.showUser();
    seen << bench.describe ("saved");

    bench.remember();
    ASSERT_TRUE (bench.browser->movePresetToFolder (bench.file ("User/Bass/New.vlpreset"), bench.file ("User/bass 2")));
    bench.settle();
    seen << bench.describe ("moved");

    bench.remember();
    vl::PresetFileSystem fileSystem;
    const auto browsePath = bench.browser->getBrowsePath();
    vl::deleteFromLibrary (bench.browser->getLibrary(), bench.file ("User/b.vlpreset"), browsePath, fileSystem);
    bench.settle();
    bench.browser->showRebuiltLibrary (vl::survivingBrowsePath (bench.browser->getLibrary().libraryRoot, browsePath));
    seen << bench.describe ("deleted");

    // With nothing uncounted left, a browser made now trusts the cache it writes.
    bench.file ("User/.hidden.vlpreset").deleteFile();
    bench.file ("User/a/b/c/d/Too Deep.vlpreset").deleteFile();
    bench.file ("__MACOSX").deleteRecursively();
    bench.openBrowser();
    bench.showUser();
    seen << bench.describe ("reopened");
    bench.remember();
    bench.browser->rebuildLibrary();
    bench.settle();
    bench.showUser();
    seen << bench.describe ("trusted");

    const auto outside = freshFolder ("import").getChildFile ("Brought In.vlpreset");
    writeText (outside, presetText ("PresetName=\"Brought In\""));
    bench.remember();
    ASSERT_TRUE (bench.browser->operations.importFile (outside, bench.file ("User")).wasOk());
    bench.settle();
    bench.browser->showRebuiltLibrary ({ "User" });
    seen << bench.describe ("imported");

    const juce::File expected (juce::String (OMBREX_TEST_DATA_DIR) + "/library_results.txt");

    if (seen != expected.loadFileAsString())
    {
        const auto actual = juce::File (juce::String (OMBREX_SCREENSHOT_DIR))
                                .getSiblingFile (GetParam() ? "library_results_in_the_background.txt"
                                                            : "library_results.txt");
        actual.replaceWithData (seen.toRawUTF8(), seen.getNumBytesAsUTF8());
        FAIL () << "the library's results changed; what was seen is in " << actual.getFullPathName();
    }
}
} // namespace
} // namespace ombrex::test
