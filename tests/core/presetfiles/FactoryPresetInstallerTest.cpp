/*
 * Tests the installer that unpacks the embedded preset archive into a presets folder.
 * installFactoryPresetsIfMissing decides from the marker file at factoryMarkerPath whether to
 * install, takes a lock on the presets folder while it works, and returns whether it installed.
 * installFactoryPresets and installPresetArchive do the unpacking and report a result plus the
 * files they wrote, in the order written. The tests tamper with temporary folders by emptying
 * files, breaking the marker, editing or moving presets and holding the lock, then check what the
 * next call rewrites and what it leaves alone. makeZip builds small archives for the failure
 * cases.
 */
#include "core/presetfiles/FactoryPresetInstaller.h"

#include <BinaryData.h>
#include "tests/core/presetfiles/ZipFixtures.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include "core/state/ScopedFileLock.h"

#include <filesystem>
#include <map>
#include <optional>
#include <thread>

namespace
{
using ombrex::test::makeZip;
using ombrex::test::relativeFilesBelow;

// The full set of factory preset names, keyed by the category folder each installs into: five
// folders of twenty names. It is a function-local static, so the map is built once on first use.
const std::map<juce::String, juce::StringArray>& factoryNames()
{
    static const std::map<juce::String, juce::StringArray> names {
        { "BASS", { "Blood Test Wire", "Capsule Gang", "Central Services", "Chiba City Clinic", "Con Am Twenty Seven",
                    "Cryo Bay Seven", "Cygnus Approach", "Deresolution", "Directive Four", "Guild Heighliner",
                    "Guzzoline Run", "Hyperalloy Chassis", "Landspeeder Run", "Norad Sublevel", "Phased Plasma Loop",
                    "Sandman Patrol", "Solar Sailer", "Tyrell Nightshift", "Val Verde Night", "Valley Forge Dome" } },
        { "FX",   { "Black Fortress Move", "Discovery Wake", "Dropship Pass", "Eldridge Fade", "Fabric Tear",
                    "Fuchikoma Skitter", "God Warrior Hum", "Heat Seeker Zap", "Hector Idle", "Input Malfunction",
                    "Jupiter Ignition", "Phenomenology", "Plate Of Shrimp", "Primal Regression", "Puppeteer Trace",
                    "Signal Bleed", "Sleep Sleep Sleep", "Sulaco Klaxon", "Time Warp Wedding", "Toxic Jungle Wind" } },
        { "LEAD", { "Ambuquad Song", "Blipvert", "Ceti Alpha Dust", "Cloud City Arrival", "Colonial Viper",
                    "Death Blossom", "Devils Tower Dusk", "Ephemerol Dose", "Five Tone Reply", "Fyrine Air",
                    "Information Retrieval", "Klaus Frequency", "Loc Nar Glow", "Mongo Broadcast", "New Flesh Howl",
                    "Plissken Glider", "Spinner Traffic", "Tetsuo Overload", "Thunder Road Dream", "Water Of Life" } },
        { "PAD",  { "Benthic Pressure", "Bomb Bay Hum", "Brundle Fever", "Conservation Deck", "Crystal Renewal",
                    "Event Horizon Hold", "Falken Maze", "Genesis Wave", "Halley Rendezvous", "Isolation Tank",
                    "Narcissus Drift", "OCP Boardroom", "Outpost Thirty One", "Pseudopod Glass", "Search Chopper",
                    "Searcher Bridge", "Sky City Dawn", "Sprawl Skyline", "Taarna Ascent", "Telepod Error" } },
        { "PERC", { "Antarean Balafon", "Boxmaker Waltz", "Cathode Glass", "Cornell Assembly", "Drac Lullaby",
                    "Elliotts Closet", "Ilia Probe", "Lattice Of Coincidence", "Levitation Stone", "Liberator Crotales",
                    "Milliways Xylophone", "Mystic Chant", "Phaelon Celesta", "Podling Log Drum", "Robot Gardener",
                    "Silver Sphere", "Thunderdome Pan", "Zen Temple Blocks", "Zik Zak Vibes", "Zone Bells" } },
    };
    return names;
}

juce::File freshPresetsFolder (const char* hint)
{
    // The folder does not exist yet; the installer calls below create the whole path themselves.
    return juce::File (juce::String (ombrex::test::makeTempFolder (hint))).getChildFile ("Velloran/Ombrex/Presets");
}

TEST (FactoryPresetInstaller, FreshFolderGetsEveryPresetByName)
{
    const auto presets = freshPresetsFolder ("fresh");

    EXPECT_TRUE (installFactoryPresetsIfMissing (presets));

    juce::StringArray expected;
    for (const auto& [folder, names] : factoryNames())
        for (const auto& name : names)
            expected.add ("Factory/" + folder + "/" + name + ".vlpreset");
    // The user default is the one file outside Factory that the archive installs.
    expected.add ("User/Default.vlpreset");
    expected.sort (false);

    EXPECT_EQ (relativeFilesBelow (presets), expected);
    // Entries under __MACOSX in the archive must not be unpacked.
    EXPECT_FALSE (presets.getChildFile ("__MACOSX").exists());

    // The installed files carry the times of their archive entries.
    juce::ZipFile archive (new juce::MemoryInputStream (BinaryData::Presets_zip, (size_t) BinaryData::Presets_zipSize,
                                                        false), true);
    int timed = 0;
    for (int i = 0; i < archive.getNumEntries(); ++i)
    {
        const auto* entry = archive.getEntry (i);
        const auto file = presets.getChildFile (entry->filename);
        // Directory entries end in '/' and are skipped; entries that were not installed, such as
        // macOS metadata, are skipped by the existsAsFile check.
        if (! entry->filename.endsWithChar ('/') && file.existsAsFile())
        {
            // Times are compared in whole seconds, so sub-second differences between the file
            // system and the archive do not count.
            EXPECT_EQ (file.getLastModificationTime().toMilliseconds() / 1000, entry->fileTime.toMilliseconds() / 1000)
                << entry->filename;
            ++timed;
        }
    }
    // Every expected file must have been matched to an archive entry, so none of them escaped the
    // time check.
    EXPECT_EQ (timed, expected.size());

    // Nothing hidden is left behind (the unpacking stage, macOS metadata).
    EXPECT_TRUE (presets.findChildFiles (juce::File::findFilesAndDirectories, false, ".*").isEmpty());
}

/** What the embedded archive holds, file by file. */
std::map<juce::String, juce::MemoryBlock> factoryFiles()
{
    return ombrex::test::filesInZip (BinaryData::Presets_zip, (size_t) BinaryData::Presets_zipSize);
}

juce::StringArray damagedFactoryFiles (const juce::File& presets)
{
    // Lists the archive's files whose copies below presets differ from the archive bytes; an empty
    // list means every factory file is whole.
    return ombrex::test::filesDifferingBelow (presets, factoryFiles());
}

// The smallest document that counts as a preset here: the settings root with a Parameters child.
// Its name is the marker's own, since the marker is Factory/FX/Phenomenology.vlpreset.
constexpr const char* wholePreset = "<OmbrexSettings PresetName=\"Phenomenology\"><Parameters/></OmbrexSettings>";

// Only a marker that reads as a preset (or a folder of its name) means installed: an empty or
// broken one, as a power cut leaves it, is installed again, along with every other file.
TEST (FactoryPresetInstaller, TheMarkerCountsOnlyWhenItReadsAsAPreset)
{
    // Each case puts something at the marker path before the call; installs says whether the call
    // must then unpack. A directory named like the marker is accepted as installed.
    const struct { const char* what; const char* content; bool installs; } cases[] {
        { "folder", nullptr, false },
        { "whole preset", wholePreset, false },
        { "empty file", "", true },
        { "not XML", "\x01\x02garbage", true },
        { "another document", "<Favorites/>", true },
        { "no parameters", "<OmbrexSettings PresetName=\"Phenomenology\"/>", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto presets = freshPresetsFolder ("marker");
        const auto marker = presets.getChildFile (factoryMarkerPath);

        if (c.content == nullptr)
            ASSERT_TRUE (marker.createDirectory().wasOk());
        else
            ASSERT_TRUE (marker.create().wasOk() && (*c.content == 0 || marker.replaceWithText (c.content)));

        EXPECT_EQ (installFactoryPresetsIfMissing (presets), c.installs);
        // Either way the folder counts as complete afterwards: the marker was accepted, or the
        // install replaced it.
        EXPECT_TRUE (isFactoryInstallComplete (presets));

        if (c.installs)
            EXPECT_EQ (damagedFactoryFiles (presets).joinIntoString (", "), "");
        else
            EXPECT_FALSE (presets.getChildFile ("User/Default.vlpreset").exists());
    }
}

// What a power cut after an installation that did not sync its files left: every file there,
// every one empty. The next start finds the marker empty and makes every file whole again, the
// user's empty default included; a file of the user's that holds something stays as it is.
TEST (FactoryPresetInstaller, AnInstallationThatACutEmptiedIsRepaired)
{
    const auto presets = freshPresetsFolder ("emptied");
    ASSERT_TRUE (installFactoryPresetsIfMissing (presets));
    const auto mine = presets.getChildFile ("User/Mine.vlpreset");
    ASSERT_TRUE (mine.replaceWithText (wholePreset));

    // resize_file keeps every file but drops its bytes, the marker's included. Mine.vlpreset is
    // not in the archive and keeps its content.
    for (const auto& [path, content] : factoryFiles())
        std::filesystem::resize_file (presets.getChildFile (path).getFullPathName().toStdString(), 0);

    ASSERT_FALSE (isFactoryInstallComplete (presets));
    EXPECT_TRUE (installFactoryPresetsIfMissing (presets));

    // After the repair no factory file differs from the archive, the emptied user default
    // included.
    EXPECT_EQ (damagedFactoryFiles (presets).joinIntoString (", "), "");
    EXPECT_EQ (mine.loadFileAsString(), wholePreset);
    // The marker reads as a preset again, so a further call installs nothing.
    EXPECT_FALSE (installFactoryPresetsIfMissing (presets));
}

// The marker is the last file in, and only when everything before it went in: an installation
// that stopped half way leaves no marker, so the next start installs again.
TEST (FactoryPresetInstaller, TheMarkerGoesInLastAndOnlyAfterEverythingElse)
{
    {
        const auto presets = freshPresetsFolder ("order");
        // installedFiles keeps the order of writing, so its last entry being the marker shows that
        // the marker was written last.
        const auto outcome = installFactoryPresets (presets);
        ASSERT_TRUE (outcome.result.wasOk()) << outcome.result.getErrorMessage();
        EXPECT_EQ (outcome.installedFiles.getLast().getFullPathName(),
                   presets.getChildFile (factoryMarkerPath).getFullPathName());
    }

    const auto presets = freshPresetsFolder ("stopped");
    // In archive order the marker comes first, then a file, then an entry that climbs out of the
    // folder, then another file.
    const auto archive = makeZip ({
        { "Factory/FX/Phenomenology.vlpreset", wholePreset },
        { "Factory/FX/One.vlpreset", wholePreset },
        { "../Escape.vlpreset", "evil" },
        { "Factory/FX/Two.vlpreset", wholePreset },
    });

    const auto outcome = installPresetArchive (presets, archive.getData(), archive.getSize());

    EXPECT_TRUE (outcome.result.failed());
    // Only One is left. The marker's entry was held back for the end and Two lies after the
    // failing entry, so neither was written.
    EXPECT_EQ (relativeFilesBelow (presets).joinIntoString (", "), "Factory/FX/One.vlpreset");
    EXPECT_FALSE (isFactoryInstallComplete (presets));
}

// The marker's pass over the archive takes a folder of the archive's own that is named like a
// staging folder for what it is, not for a leftover of a died extraction.
TEST (FactoryPresetInstaller, TheMarkersPassKeepsWhatTheFirstInstalled)
{
    const auto presets = freshPresetsFolder ("staging-named");
    // The archive has its own .unpacking folder. The later pass that writes the marker must not
    // clear it away as a leftover, or the files just installed from it would vanish.
    const auto archive = makeZip ({
        { ".unpacking/Hidden.vlpreset", wholePreset },
        { "Factory/FX/Phenomenology.vlpreset", wholePreset },
    });

    const auto outcome = installPresetArchive (presets, archive.getData(), archive.getSize());

    ASSERT_TRUE (outcome.result.wasOk()) << outcome.result.getErrorMessage();
    for (const auto& file : outcome.installedFiles)
        EXPECT_TRUE (file.existsAsFile()) << file.getFullPathName();
}

// Two installations never run at once: while another holds the presets folder's lock, one that
// gives up waiting installs nothing; one that waited and finds the marker installs nothing more.
TEST (FactoryPresetInstaller, OneInstallationAtATime)
{
    const auto presets = freshPresetsFolder ("locked");
    ASSERT_TRUE (presets.createDirectory().wasOk());

    {
        // The second argument is how long to wait for the lock; with 0 the installer below gives
        // up at once and writes nothing.
        const vl::ScopedFileLock other (presets, 0);
        ASSERT_TRUE (other.isHeld());
        EXPECT_FALSE (installFactoryPresetsIfMissing (presets, 0));
        EXPECT_EQ (relativeFilesBelow (presets), juce::StringArray());
    }

    // std::optional lets the lock be released in the middle of the scope with reset(), while the
    // installer thread waits for it with its default wait.
    std::optional<vl::ScopedFileLock> other (std::in_place, presets, 0);
    std::thread installer ([&] { EXPECT_FALSE (installFactoryPresetsIfMissing (presets)); });
    const auto marker = presets.getChildFile (factoryMarkerPath);
    // The marker is written while the lock is still held, so the waiting installer finds the
    // folder already installed once it gets the lock.
    ASSERT_TRUE (marker.create().wasOk() && marker.replaceWithText (wholePreset));
    other.reset();
    installer.join();
    // Only the marker file exists, so the installer that waited wrote nothing of its own.
    EXPECT_EQ (relativeFilesBelow (presets), juce::StringArray ("Factory/FX/Phenomenology.vlpreset"));
}

TEST (FactoryPresetInstaller, ReinstallRestoresFactoryFilesAndKeepsTheUsers)
{
    const auto presets = freshPresetsFolder ("reinstall");
    installFactoryPresets (presets);

    const auto factoryFile = presets.getChildFile ("Factory/BASS/Capsule Gang.vlpreset");
    const auto original = factoryFile.loadFileAsString();
    const auto userDefault = presets.getChildFile ("User/Default.vlpreset");
    // A copy of a factory preset moved under User, which the reinstall must leave in place.
    const auto moved = presets.getChildFile ("User/Mine/Zone Bells.vlpreset");

    factoryFile.replaceWithText ("edited");
    userDefault.replaceWithText ("my default");
    moved.create();
    presets.getChildFile ("Factory/PERC/Zone Bells.vlpreset").moveFileTo (moved);
    // Deleting Phenomenology removes the marker itself, which is what makes the next call
    // reinstall.
    presets.getChildFile ("Factory/FX/Phenomenology.vlpreset").deleteFile();

    EXPECT_TRUE (installFactoryPresetsIfMissing (presets));

    EXPECT_EQ (factoryFile.loadFileAsString(), original);
    EXPECT_TRUE (presets.getChildFile ("Factory/FX/Phenomenology.vlpreset").existsAsFile());
    EXPECT_TRUE (presets.getChildFile ("Factory/PERC/Zone Bells.vlpreset").existsAsFile());
    EXPECT_TRUE (moved.existsAsFile());
    // User/Default.vlpreset also comes from the archive, but an existing user file that holds
    // something is not overwritten.
    EXPECT_EQ (userDefault.loadFileAsString(), "my default");
}

TEST (FactoryPresetInstaller, MacMetadataIsRemovedAndAFailingEntryStopsTheRest)
{
    const auto presets = freshPresetsFolder ("fixture");
    // Entries ending in '/' are folders. .DS_Store under Factory is kept as an ordinary file, the
    // __MACOSX entries are dropped, and the entry that climbs out through .. makes the install
    // fail.
    const auto archive = makeZip ({
        { "Factory/", "" },
        { "Factory/FX/", "" },
        { "Factory/FX/One.vlpreset", "<OmbrexSettings/>" },
        { "Factory/.DS_Store", "x" },
        { "__MACOSX/", "" },
        { "__MACOSX/Factory/FX/._One.vlpreset", "fork" },
        { "Factory/FX/../../../Escape.vlpreset", "evil" },
        { "Factory/FX/Two.vlpreset", "<OmbrexSettings/>" },
    });

    const auto result = installPresetArchive (presets, archive.getData(), archive.getSize());

    EXPECT_TRUE (result.result.failed());
    // Two comes after the failing entry, so it was never written.
    EXPECT_EQ (relativeFilesBelow (presets), juce::StringArray ({ "Factory/.DS_Store", "Factory/FX/One.vlpreset" }));
    EXPECT_FALSE (presets.getChildFile ("__MACOSX").exists());
    // User is created although this archive lists nothing under it and the run failed.
    EXPECT_TRUE (presets.getChildFile ("User").isDirectory());
    EXPECT_FALSE (presets.getParentDirectory().getChildFile ("Escape.vlpreset").exists());
}
} // namespace
