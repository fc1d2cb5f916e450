#include "core/presetfiles/FactoryPresetInstaller.h"

#include <BinaryData.h>
#include "tests/core/presetfiles/ZipFixtures.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include "core/state/ScopedFileLock.h"

#include <map>
#include <optional>
#include <thread>

namespace
{
using ombrex::test::makeZip;
using ombrex::test::relativeFilesBelow;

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
    expected.add ("User/Default.vlpreset");
    expected.sort (false);

    EXPECT_EQ (relativeFilesBelow (presets), expected);
    EXPECT_FALSE (presets.getChildFile ("__MACOSX").exists());

    // The installed files carry the times of their archive entries.
    juce::ZipFile archive (new juce::MemoryInputStream (BinaryData::Presets_zip, (size_t) BinaryData::Presets_zipSize, false), true);
    int timed = 0;
    for (int i = 0; i < archive.getNumEntries(); ++i)
    {
        const auto* entry = archive.getEntry (i);
        const auto file = presets.getChildFile (entry->filename);
        if (! entry->filename.endsWithChar ('/') && file.existsAsFile())
        {
            EXPECT_EQ (file.getLastModificationTime().toMilliseconds() / 1000, entry->fileTime.toMilliseconds() / 1000)
                << entry->filename;
            ++timed;
        }
    }
    EXPECT_EQ (timed, expected.size());

    // Nothing hidden is left behind (the unpacking stage, macOS metadata).
    EXPECT_TRUE (presets.findChildFiles (juce::File::findFilesAndDirectories, false, ".*").isEmpty());
}

TEST (FactoryPresetInstaller, MarkerPresetPreventsInstallation)
{
    for (const bool markerIsFolder : { false, true })
    {
        SCOPED_TRACE (markerIsFolder ? "folder" : "file");
        const auto presets = freshPresetsFolder ("marker");
        const auto marker = presets.getChildFile ("Factory/FX/Phenomenology.vlpreset");
        ASSERT_TRUE (markerIsFolder ? marker.createDirectory().wasOk() : marker.create().wasOk());

        EXPECT_FALSE (installFactoryPresetsIfMissing (presets));
        EXPECT_FALSE (presets.getChildFile ("User/Default.vlpreset").exists());
    }
}

// Two installations never run at once: while another holds the presets folder's lock, one that
// gives up waiting installs nothing; one that waited and finds the marker installs nothing more.
TEST (FactoryPresetInstaller, OneInstallationAtATime)
{
    const auto presets = freshPresetsFolder ("locked");
    ASSERT_TRUE (presets.createDirectory().wasOk());

    {
        const vl::ScopedFileLock other (presets, 0);
        ASSERT_TRUE (other.isHeld());
        EXPECT_FALSE (installFactoryPresetsIfMissing (presets, 0));
        EXPECT_EQ (relativeFilesBelow (presets), juce::StringArray());
    }

    std::optional<vl::ScopedFileLock> other (std::in_place, presets, 0);
    std::thread installer ([&] { EXPECT_FALSE (installFactoryPresetsIfMissing (presets)); });
    ASSERT_TRUE (presets.getChildFile ("Factory/FX/Phenomenology.vlpreset").create().wasOk());
    other.reset();
    installer.join();
    EXPECT_EQ (relativeFilesBelow (presets), juce::StringArray ("Factory/FX/Phenomenology.vlpreset"));
}

TEST (FactoryPresetInstaller, ReinstallRestoresFactoryFilesAndKeepsTheUsers)
{
    const auto presets = freshPresetsFolder ("reinstall");
    installFactoryPresets (presets);

    const auto factoryFile = presets.getChildFile ("Factory/BASS/Capsule Gang.vlpreset");
    const auto original = factoryFile.loadFileAsString();
    const auto userDefault = presets.getChildFile ("User/Default.vlpreset");
    const auto moved = presets.getChildFile ("User/Mine/Zone Bells.vlpreset");

    factoryFile.replaceWithText ("edited");
    userDefault.replaceWithText ("my default");
    moved.create();
    presets.getChildFile ("Factory/PERC/Zone Bells.vlpreset").moveFileTo (moved);
    presets.getChildFile ("Factory/FX/Phenomenology.vlpreset").deleteFile();

    EXPECT_TRUE (installFactoryPresetsIfMissing (presets));

    EXPECT_EQ (factoryFile.loadFileAsString(), original);
    EXPECT_TRUE (presets.getChildFile ("Factory/FX/Phenomenology.vlpreset").existsAsFile());
    EXPECT_TRUE (presets.getChildFile ("Factory/PERC/Zone Bells.vlpreset").existsAsFile());
    EXPECT_TRUE (moved.existsAsFile());
    EXPECT_EQ (userDefault.loadFileAsString(), "my default");
}

TEST (FactoryPresetInstaller, MacMetadataIsRemovedAndAFailingEntryStopsTheRest)
{
    const auto presets = freshPresetsFolder ("fixture");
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
    EXPECT_EQ (relativeFilesBelow (presets), juce::StringArray ({ "Factory/.DS_Store", "Factory/FX/One.vlpreset" }));
    EXPECT_FALSE (presets.getChildFile ("__MACOSX").exists());
    EXPECT_TRUE (presets.getChildFile ("User").isDirectory());
    EXPECT_FALSE (presets.getParentDirectory().getChildFile ("Escape.vlpreset").exists());
}
} // namespace
