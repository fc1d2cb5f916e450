#include "core/state/SafeXml.h"
#include "tests/presets/library/LibraryFixtures.h"

namespace
{
using namespace ombrex::test;

juce::String favoritesFileWith (const juce::StringArray& paths, const juce::String& rootTag = "Favorites")
{
    juce::String text = "<" + rootTag + " version=\"1.0\">";

    for (const auto& path : paths)
    {
        juce::XmlElement favorite ("Favorite");
        favorite.setAttribute ("path", path);
        text << favorite.toString (juce::XmlElement::TextFormat().withoutHeader().singleLine());
    }

    return text + "</" + rootTag + ">";
}

juce::StringArray pathsInFile (const juce::File& file)
{
    juce::StringArray paths;

    if (const auto root = vl::parseXmlFile (file))
        for (const auto* child : root->getChildIterator())
            paths.add (child->getStringAttribute ("path"));

    return paths;
}

struct FavoritesBench : LibraryBench
{
    FavoritesBench() : LibraryBench ("favorites")
    {
        writePreset (folder, "User/Bright.vlpreset", "Bright");
        writePreset (folder, "User/Dark.vlpreset", "Dark");
        writeText (file ("User/Nameless.vlpreset"), presetText (""));
    }

    vl::PresetFavorites& favorites() { return library.favorites; }
};

TEST (Favorites, NoFileGivesNoFavoritesUntilTheFirstToggle)
{
    FavoritesBench bench;
    bench.favorites().loadFavorites();

    EXPECT_TRUE (bench.favorites().favorites.isEmpty());
    EXPECT_FALSE (bench.favorites().favoritesFile.exists());

    EXPECT_TRUE (bench.favorites().toggleFavorite (bench.file ("User/Dark.vlpreset")));
    EXPECT_EQ (pathsInFile (bench.favorites().favoritesFile), juce::StringArray ({ "User/Dark.vlpreset" }));
    EXPECT_TRUE (bench.favorites().isFavorite (bench.file ("User/Dark.vlpreset")));
    EXPECT_FALSE (bench.favorites().isFavorite (bench.file ("User/Bright.vlpreset")));

    const auto text = bench.favorites().favoritesFile.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
    EXPECT_TRUE (text.contains ("<Favorites version=\"1.0\">")) << text;
}

TEST (Favorites, RootTagIsComparedIgnoringCaseAndAForeignRootIsLeftAlone)
{
    FavoritesBench bench;
    const auto& file = bench.favorites().favoritesFile;

    writeText (file, favoritesFileWith ({ "User/Bright.vlpreset" }, "FAVORITES"));
    bench.favorites().loadFavorites();
    EXPECT_EQ (bench.favorites().favorites, juce::StringArray ({ "User/Bright.vlpreset" }));

    const auto foreign = favoritesFileWith ({ "User/Bright.vlpreset" }, "Bookmarks");
    writeText (file, foreign);
    bench.favorites().loadFavorites();
    EXPECT_TRUE (bench.favorites().favorites.isEmpty());
    EXPECT_EQ (file.loadFileAsString(), foreign);

    writeText (file, "<Favorites><Favorite path=\"User/Bright.vlpreset\"");
    bench.favorites().loadFavorites();
    EXPECT_TRUE (bench.favorites().favorites.isEmpty());
}

TEST (Favorites, DuplicatesStayUntilToggledAndATogglePutsTheEntryLast)
{
    FavoritesBench bench;
    writeText (bench.favorites().favoritesFile,
               favoritesFileWith ({ "User/Bright.vlpreset", "User/Dark.vlpreset", "User/Bright.vlpreset", "" }));

    bench.favorites().loadFavorites();
    EXPECT_EQ (bench.favorites().favorites,
               juce::StringArray ({ "User/Bright.vlpreset", "User/Dark.vlpreset", "User/Bright.vlpreset" }));

    bench.favorites().toggleFavorite (bench.file ("User/Bright.vlpreset"));
    EXPECT_EQ (bench.favorites().favorites, juce::StringArray ({ "User/Dark.vlpreset" }));

    bench.favorites().toggleFavorite (bench.file ("User/Bright.vlpreset"));
    bench.favorites().toggleFavorite (bench.file ("User/Dark.vlpreset"));
    bench.favorites().toggleFavorite (bench.file ("User/Dark.vlpreset"));
    EXPECT_EQ (pathsInFile (bench.favorites().favoritesFile),
               juce::StringArray ({ "User/Bright.vlpreset", "User/Dark.vlpreset" }));
}

// Entries whose file is gone, a folder, not a preset, or anywhere but inside the presets
// folder are dropped when the file is read, and the file is written again without them.
TEST (Favorites, DroppedEntriesArePrunedFromTheFile)
{
    FavoritesBench bench;
    const auto outside = freshFolder ("outside");
    writePreset (outside, "Stolen.vlpreset", "Stolen");
    writeText (bench.file ("User/notes.txt"), "notes");
    ASSERT_TRUE (outside.createSymbolicLink (bench.file ("Elsewhere"), true));

    // Entries count by their relative path: a user's link on the way is followed.
    const juce::StringArray kept { "User/Dark.vlpreset", "Elsewhere/Stolen.vlpreset", "User/Nameless.vlpreset" };
    const juce::StringArray dropped {
        "User/Deleted.vlpreset",                                 // gone
        "User",                                                  // a folder
        "User/notes.txt",                                        // not a preset
        "/etc/passwd",                                           // absolute
        bench.file ("User/Bright.vlpreset").getFullPathName(),   // absolute, even when inside
        "../outside/Stolen.vlpreset",                            // above the folder
        "User/../User/Bright.vlpreset",                          // any ".."
        "User/" + juce::String::repeatedString ("x", 300) + ".vlpreset", // a name no file can have
    };

    // The kept entries among the dropped ones.
    auto written = dropped;
    written.insert (3, kept[0]);
    written.insert (5, kept[1]);
    written.add (kept[2]);

    writeText (bench.favorites().favoritesFile, favoritesFileWith (written));
    bench.favorites().loadFavorites();

    EXPECT_EQ (bench.favorites().favorites, kept);
    EXPECT_EQ (pathsInFile (bench.favorites().favoritesFile), kept);

    // Refused by the toggle as well: nothing outside the folder or other than a preset.
    EXPECT_FALSE (bench.favorites().toggleFavorite (outside.getChildFile ("Stolen.vlpreset")));
    EXPECT_FALSE (bench.favorites().toggleFavorite (bench.file ("User/notes.txt")));
    EXPECT_FALSE (bench.favorites().toggleFavorite (bench.file ("User")));
    EXPECT_EQ (bench.favorites().favorites, kept);
}

// Entries written another way name the same preset: each is read in its plain form, so the
// star knows them and a toggle never adds a second entry for one preset.
TEST (Favorites, EntriesWrittenAnotherWayAreOneEntryPerPreset)
{
    FavoritesBench bench;
    writePreset (bench.folder, "User/P3.vlpreset", "P3");
    writePreset (bench.folder, "User/P4.vlpreset", "P4");
    writeText (bench.favorites().favoritesFile,
               favoritesFileWith ({ "./User//P3.vlpreset", "User\\P4.vlpreset", "User/./Dark.vlpreset" }));

    bench.favorites().loadFavorites();
    EXPECT_EQ (bench.favorites().favorites,
               juce::StringArray ({ "User/P3.vlpreset", "User/P4.vlpreset", "User/Dark.vlpreset" }));
    EXPECT_TRUE (bench.favorites().isFavorite (bench.file ("User/P3.vlpreset")));
    EXPECT_TRUE (bench.favorites().isFavorite (bench.file ("User/P4.vlpreset")));

    ASSERT_TRUE (bench.favorites().toggleFavorite (bench.file ("User/P3.vlpreset")));
    EXPECT_EQ (pathsInFile (bench.favorites().favoritesFile),
               juce::StringArray ({ "User/P4.vlpreset", "User/Dark.vlpreset" }));

    ASSERT_TRUE (bench.favorites().toggleFavorite (bench.file ("User/P3.vlpreset")));
    bench.library.rebuildLibrary();
    EXPECT_EQ (pathsInFile (bench.favorites().favoritesFile),
               juce::StringArray ({ "User/P4.vlpreset", "User/Dark.vlpreset", "User/P3.vlpreset" }));
    EXPECT_EQ (describeTree (bench.library.buildFavoritesNode()),
               "Favorites Favorites\n  Preset P4 #-1\n  Preset Dark #-1\n  Preset P3 #-1\n");
}

// A file the strict reader refuses gives no favourites, yet it is never written over: the next
// star keeps it, byte for byte, under a free name beside the new file.
TEST (Favorites, AnUnreadableFileIsKeptBesideTheNewOne)
{
    FavoritesBench bench;
    const auto& file = bench.favorites().favoritesFile;

    const juce::String unreadable[] = {
        "<!DOCTYPE Favorites> " + favoritesFileWith ({ "User/Bright.vlpreset" }),
        "<Favorites><Favorite path=\"User/Bright&nbsp;.vlpreset\"/></Favorites>",
        favoritesFileWith ({ "User/Bright.vlpreset" }, "Bookmarks"),
    };
    const char* keptAs[] = { "favorites-unreadable.xml", "favorites-unreadable(2).xml", "favorites-unreadable(3).xml" };

    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (unreadable[i]);
        writeText (file, unreadable[i]);
        bench.library.rebuildLibrary();
        EXPECT_TRUE (bench.favorites().favorites.isEmpty());
        EXPECT_EQ (file.loadFileAsString(), unreadable[i]);

        ASSERT_TRUE (bench.favorites().toggleFavorite (bench.file ("User/Dark.vlpreset")));
        EXPECT_EQ (pathsInFile (file), juce::StringArray ({ "User/Dark.vlpreset" }));

        for (int k = 0; k <= i; ++k)
            EXPECT_EQ (bench.file (keptAs[k]).loadFileAsString(), unreadable[k]);
    }

    // A readable file is simply written again.
    ASSERT_TRUE (bench.favorites().toggleFavorite (bench.file ("User/Bright.vlpreset")));
    EXPECT_FALSE (bench.file ("favorites-unreadable(4).xml").exists());
}

// The tree shows the favourites node first, without children, while any favourite is left; the
// node built on demand lists the favourites with a name, each at index -1.
TEST (Favorites, TreeNodeAndFavoritesColumn)
{
    FavoritesBench bench;
    bench.library.rebuildLibrary();
    EXPECT_EQ (bench.library.libraryRoot.getNumChildren(), 1);   // just "User"

    for (const auto* path : { "User/Nameless.vlpreset", "User/Dark.vlpreset", "User/Bright.vlpreset" })
        bench.favorites().toggleFavorite (bench.file (path));

    bench.library.rebuildLibrary();
    const auto first = bench.library.libraryRoot.getChild (0);
    EXPECT_TRUE (first.hasType ("Favorites"));
    EXPECT_EQ (first["name"].toString(), "Favorites");
    EXPECT_EQ (first["path"].toString(), "");
    EXPECT_FALSE (first.hasProperty ("index"));
    EXPECT_EQ (first.getNumChildren(), 0);

    const auto column = bench.library.buildFavoritesNode();
    EXPECT_EQ (describeTree (column), "Favorites Favorites\n  Preset Dark #-1\n  Preset Bright #-1\n");
    EXPECT_EQ (column.getChild (0)["path"].toString(), bench.file ("User/Dark.vlpreset").getFullPathName());

    // Deleting a favourite drops it at the next rebuild; the last one gone removes the node.
    for (const auto* path : { "User/Nameless.vlpreset", "User/Dark.vlpreset", "User/Bright.vlpreset" })
        ASSERT_TRUE (bench.file (path).deleteFile());

    bench.library.rebuildLibrary();
    EXPECT_FALSE (bench.library.libraryRoot.getChild (0).hasType ("Favorites"));
    EXPECT_TRUE (pathsInFile (bench.favorites().favoritesFile).isEmpty());
}
} // namespace
