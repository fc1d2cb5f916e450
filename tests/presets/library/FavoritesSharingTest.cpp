// Several instances on one library, in one process or in several: each star changes its own
// entry of "favorites.xml" and no other; and favourites below a folder that is away (a linked
// drive not mounted) wait for it.
#include "core/state/ScopedFileLock.h"
#include "tests/presets/library/LibraryFixtures.h"

#include <optional>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
using namespace ombrex::test;

constexpr int presetCount = 12;

juce::String presetPath (int i)
{
    return "User/P" + juce::String (i) + ".vlpreset";
}

juce::File makeLibrary (const char* hint)
{
    const auto folder = freshFolder (hint);

    for (int i = 0; i < presetCount; ++i)
        writePreset (folder, presetPath (i), "P" + juce::String (i));

    return folder;
}

std::set<juce::String> entriesInFile (const vl::PresetFavorites& favorites)
{
    const auto entries = vl::PresetFavorites::readFavoritesFile (favorites.favoritesFile).value_or (juce::StringArray());
    return { entries.begin(), entries.end() };
}

/** Toggles random presets `count` times through its own favourites object, as one instance's
    row stars would, back to back; the presets whose toggles succeeded an odd number of times
    are its share of the result (a toggle that fails, its lock kept past its short wait by the
    other hammering instance, must change nothing). Returns how many succeeded. */
int toggleRandomly (const juce::File& folder, juce::int64 seed, int count, std::set<juce::String>& toggledOddTimes)
{
    vl::PresetFavorites favorites (folder);
    favorites.loadFavorites();
    juce::Random random (seed);
    auto succeeded = 0;

    for (int i = 0; i < count; ++i)
    {
        const auto path = presetPath (random.nextInt (presetCount));

        if (! favorites.toggleFavorite (folder.getChildFile (path)))
            continue;

        ++succeeded;

        if (! toggledOddTimes.erase (path))
            toggledOddTimes.insert (path);
    }

    return succeeded;
}

std::set<juce::String> symmetricDifference (const std::set<juce::String>& a, const std::set<juce::String>& b)
{
    std::set<juce::String> result;

    for (const auto& x : a)
        if (b.count (x) == 0)
            result.insert (x);

    for (const auto& x : b)
        if (a.count (x) == 0)
            result.insert (x);

    return result;
}

// The steps in which two editors used to wipe each other's stars: each kept the list of its
// last load and wrote it whole.
TEST (FavoritesSharing, TwoInstancesKeepEachOthersStars)
{
    const auto folder = makeLibrary ("shared");
    vl::PresetFavorites a (folder), b (folder);
    a.loadFavorites();
    b.loadFavorites();

    struct Step { vl::PresetFavorites* instance; int preset; std::set<juce::String> expected; };
    const Step steps[] = {
        { &b, 2, { presetPath (2) } },
        { &a, 1, { presetPath (1), presetPath (2) } },
        { &b, 3, { presetPath (1), presetPath (2), presetPath (3) } },
        { &a, 1, { presetPath (2), presetPath (3) } },
    };

    for (const auto& step : steps)
    {
        ASSERT_TRUE (step.instance->toggleFavorite (folder.getChildFile (presetPath (step.preset))));
        EXPECT_EQ (entriesInFile (a), step.expected);

        // The instance that starred shows the file's stars at once, the other at its next load.
        const std::set<juce::String> shown (step.instance->favorites.begin(), step.instance->favorites.end());
        EXPECT_EQ (shown, step.expected);
    }

    b.loadFavorites();
    EXPECT_TRUE (b.isFavorite (folder.getChildFile (presetPath (2))));
    EXPECT_FALSE (b.isFavorite (folder.getChildFile (presetPath (1))));
}

// Two instances toggling at once, 200 stars each over a dozen presets: the file ends with
// every preset whose toggles succeeded an odd number of times in all, whatever the
// interleaving: a star reported saved is never lost, and one that failed changed nothing.
TEST (FavoritesSharing, ConcurrentTogglesInOneProcessLoseNothing)
{
    const auto folder = makeLibrary ("threads");
    std::set<juce::String> first, second;
    int secondSucceeded = 0;

    std::thread other ([&] { secondSucceeded = toggleRandomly (folder, 2, 200, second); });
    const auto firstSucceeded = toggleRandomly (folder, 1, 200, first);
    other.join();

    EXPECT_GT (firstSucceeded, 0);
    EXPECT_GT (secondSucceeded, 0);

    vl::PresetFavorites reader (folder);
    EXPECT_EQ (entriesInFile (reader), symmetricDifference (first, second));
}

TEST (FavoritesSharing, ConcurrentTogglesInTwoProcessesLoseNothing)
{
    const auto folder = makeLibrary ("processes");
    const auto childShare = freshFolder ("share").getChildFile ("share.txt");
    std::set<juce::String> first;

    const auto child = fork();
    ASSERT_GE (child, 0);

    if (child == 0)
    {
        std::set<juce::String> share;
        const auto succeeded = toggleRandomly (folder, 2, 200, share);
        juce::StringArray lines;

        for (const auto& path : share)
            lines.add (path);

        _exit (succeeded > 0 && childShare.replaceWithText (lines.joinIntoString ("\n")) ? 0 : 1);
    }

    const auto firstSucceeded = toggleRandomly (folder, 1, 200, first);
    int status = 0;
    ASSERT_EQ (waitpid (child, &status, 0), child);

    EXPECT_GT (firstSucceeded, 0);
    ASSERT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "the other process's toggles all failed";

    std::set<juce::String> second;
    for (const auto& line : juce::StringArray::fromLines (childShare.loadFileAsString()))
        if (line.isNotEmpty())
            second.insert (line);

    vl::PresetFavorites reader (folder);
    EXPECT_EQ (entriesInFile (reader), symmetricDifference (first, second));
}

// A star that cannot be written (another holder keeps the lock past its short wait, or the
// file is read-only) changes nothing and fails; the list then shows what the file holds, a
// star another instance wrote meanwhile included.
TEST (FavoritesSharing, AStarThatCannotBeWrittenFailsAndShowsTheFile)
{
    struct Case { const char* name; bool locked; };

    for (const auto& c : { Case { "locked", true }, Case { "read-only", false } })
    {
        SCOPED_TRACE (c.name);
        const auto folder = makeLibrary (c.name);
        vl::PresetFavorites favorites (folder), other (folder);
        favorites.loadFavorites();
        ASSERT_TRUE (other.toggleFavorite (folder.getChildFile (presetPath (1))));
        const auto before = favorites.favoritesFile.loadFileAsString();

        {
            std::optional<vl::ScopedFileLock> held;

            if (c.locked)
                ASSERT_TRUE (held.emplace (favorites.lockFile, 0).isHeld());
            else
                ASSERT_EQ (chmod (favorites.favoritesFile.getFullPathName().toRawUTF8(), 0444), 0);

            EXPECT_FALSE (favorites.toggleFavorite (folder.getChildFile (presetPath (0))));
        }

        EXPECT_EQ (favorites.favoritesFile.loadFileAsString(), before);
        EXPECT_EQ (favorites.favorites, juce::StringArray (presetPath (1)));

        if (c.locked)
        {
            EXPECT_TRUE (favorites.toggleFavorite (folder.getChildFile (presetPath (0))));
            EXPECT_EQ (entriesInFile (favorites), std::set<juce::String> ({ presetPath (0), presetPath (1) }));
        }
    }
}

// "User/Shared" links to a drive that is away: its favourite is neither shown nor dropped, and
// is back when the drive is; a deleted preset, or one in a deleted folder, is dropped as before.
TEST (FavoritesSharing, AFavoriteBelowAMissingLinkTargetWaitsForIt)
{
    const auto folder = makeLibrary ("linked");
    const auto drive = freshFolder ("drive");
    const auto away = drive.getSiblingFile (drive.getFileName() + "-away");
    writePreset (drive, "Linked One.vlpreset", "Linked One");
    ASSERT_TRUE (drive.createSymbolicLink (folder.getChildFile ("User/Shared"), true));

    LibraryBench bench (folder);
    auto& favorites = bench.library.favorites;
    ASSERT_TRUE (favorites.toggleFavorite (folder.getChildFile ("User/Shared/Linked One.vlpreset")));
    ASSERT_TRUE (favorites.toggleFavorite (folder.getChildFile (presetPath (0))));
    ASSERT_TRUE (favorites.toggleFavorite (folder.getChildFile (presetPath (1))));
    ASSERT_TRUE (folder.getChildFile (presetPath (1)).deleteFile());
    writePreset (folder, "User/Gone/G.vlpreset", "G");
    ASSERT_TRUE (favorites.toggleFavorite (folder.getChildFile ("User/Gone/G.vlpreset")));
    ASSERT_TRUE (folder.getChildFile ("User/Gone").deleteRecursively());

    ASSERT_TRUE (drive.moveFileTo (away));
    bench.library.rebuildLibrary();

    const std::set<juce::String> waiting { "User/Shared/Linked One.vlpreset", presetPath (0) };
    EXPECT_EQ (entriesInFile (favorites), waiting);
    EXPECT_EQ (describeTree (bench.library.buildFavoritesNode()), "Favorites Favorites\n  Preset P0 #-1\n");
    EXPECT_FALSE (favorites.isStale ("User/Shared/Linked One.vlpreset"));
    EXPECT_TRUE (favorites.isStale ("User/Gone/G.vlpreset"));

    ASSERT_TRUE (away.moveFileTo (drive));
    bench.library.rebuildLibrary();
    EXPECT_EQ (entriesInFile (favorites), waiting);
    EXPECT_EQ (describeTree (bench.library.buildFavoritesNode()),
               "Favorites Favorites\n  Preset Linked One #-1\n  Preset P0 #-1\n");
}
} // namespace
