// What the library's writes leave after a power cut, on a real ext4 file system of the test's
// own: the disk's blocks are taken as they are right after a write returns, repaired and read
// back. Each step starts from a library that is all on the disk, so that what comes through the
// cut is what that step itself made durable.
#include "core/presetfiles/FactoryPresetInstaller.h"
#include "presets/download/FactoryContentPackage.h"
#include "presets/library/PresetFileSystem.h"
#include "tests/core/presetfiles/ZipFixtures.h"
#include "tests/presets/browser/PresetWindowFixtures.h"
#include "tests/support/PowerCutDisk.h"

#include <BinaryData.h>
#include <juce_cryptography/juce_cryptography.h>

#include <filesystem>
#include <functional>

namespace
{
using namespace ombrex::test;

/** A file system of the test's own (the test skips where there can be none), and a library
    over its "Presets" folder for the tests that need one. */
class PowerCut : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! disk.isAvailable())
            GTEST_SKIP() << "cannot cut the power here: " << disk.problem();

        live = juce::File (juce::String (disk.root()));
    }

    LibraryBench& library()
    {
        if (bench == nullptr)
        {
            EXPECT_TRUE (live.getChildFile ("Presets/User").createDirectory().wasOk());
            bench = std::make_unique<LibraryBench> (live.getChildFile ("Presets"));
        }

        return *bench;
    }

    /** Cuts the power: what `file` became, found at its place on the disk as the cut left it. */
    juce::File afterCut (const juce::File& file)
    {
        const auto cut = disk.cut();

        if (cut.empty())
        {
            ADD_FAILURE() << disk.problem();
            return {};
        }

        return juce::File (juce::String (cut)).getChildFile (file.getRelativePathFrom (live));
    }

    PowerCutDisk disk;
    juce::File live;
    std::unique_ptr<LibraryBench> bench;
};

TEST_F (PowerCut, TheFactoryInstallationAndItsRepairAreWholeAfterACut)
{
    const auto presets = live.getChildFile ("Velloran/Ombrex/Presets");
    const auto factory = filesInZip (BinaryData::Presets_zip, (size_t) BinaryData::Presets_zipSize);

    ASSERT_TRUE (installFactoryPresetsIfMissing (presets));
    EXPECT_EQ (filesDifferingBelow (afterCut (presets), factory).joinIntoString (", "), "");

    // What an installation that did not sync its files came to after a cut, now on the disk:
    // every file there and empty. The next start repairs it, durably too.
    for (const auto& [path, content] : factory)
        std::filesystem::resize_file (presets.getChildFile (path).getFullPathName().toStdString(), 0);

    disk.settle();
    ASSERT_TRUE (installFactoryPresetsIfMissing (presets));
    EXPECT_EQ (filesDifferingBelow (afterCut (presets), factory).joinIntoString (", "), "");
}

TEST_F (PowerCut, AnImportedArchiveIsWholeAfterACut)
{
    auto& bench = library();

    // Loose presets beside a folder, then a pack wrapped in a folder of its own (unwrapped).
    for (const juce::String top : { "", "Pack/" })
    {
        SCOPED_TRACE (top.isEmpty() ? "loose" : "wrapped");
        std::vector<std::pair<juce::String, juce::String>> entries { { top + "Bass/", "" } };
        std::map<juce::String, juce::MemoryBlock> expected;
        const auto into = top.isEmpty() ? juce::String ("User/Pack/") : juce::String ("User/Pack(2)/");

        for (int i = 0; i < 20; ++i)
        {
            const auto path = (i % 2 == 0 ? "Bass/" : "") + juce::String ("Preset ") + juce::String (i) + ".vlpreset";
            const auto text = presetText ("PresetName=\"Preset " + juce::String (i) + "\"", i * 0.01);
            entries.emplace_back (top + path, text);
            expected[into + path] = juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
        }

        const auto zip = freshFolder ("zips").getChildFile ("Pack.zip");
        const auto archive = makeZip (entries);
        ASSERT_TRUE (zip.replaceWithData (archive.getData(), archive.getSize()));
        disk.settle();

        const auto imported = bench.operations->importFile (zip, bench.file ("User"));
        ASSERT_TRUE (imported.wasOk()) << imported.getErrorMessage();
        EXPECT_EQ (filesDifferingBelow (afterCut (bench.folder), expected).joinIntoString (", "), "");
    }
}

// The factory content a download brings: the package's presets in place under "Factory".
TEST_F (PowerCut, DownloadedFactoryContentIsWholeAfterACut)
{
    const auto presets = live.getChildFile ("Presets");
    std::vector<std::pair<juce::String, juce::String>> entries;
    std::map<juce::String, juce::MemoryBlock> expected;

    for (const auto* path : { "Factory/BASS/Deep.vlpreset", "Factory/PAD/Wide.vlpreset", "Factory/PAD/Soft/Slow.vlpreset" })
    {
        const auto text = presetText ("PresetName=\"" + juce::File (juce::String ("/") + path).getFileNameWithoutExtension()
                                      + "\"");
        entries.emplace_back (path, text);
        expected[path] = juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    const auto zip = makeZip (entries);
    const auto package = freshFolder ("download").getChildFile ("factory.zip");
    ASSERT_TRUE (presets.createDirectory().wasOk() && package.replaceWithData (zip.getData(), zip.getSize()));
    disk.settle();

    ASSERT_EQ (vl::installFactoryPackage (package, juce::SHA256 (zip).toHexString(), presets, vl::factoryPackageLimits(),
                                          [] { return false; }),
               vl::PackageFailure::none);
    EXPECT_EQ (filesDifferingBelow (afterCut (presets), expected).joinIntoString (", "), "");
}

// A new folder, a save into one, the removal of a preset and of a folder with everything in it
// (or with all but one file that cannot go): each one alone since the library was last all on
// the disk, then the cut.
TEST_F (PowerCut, NewFoldersSavesAndRemovalsHoldAfterACut)
{
    auto& bench = library();
    writePreset (bench.folder, "User/Old.vlpreset", "Old");
    writePreset (bench.folder, "User/Drop/A.vlpreset", "A");
    writePreset (bench.folder, "User/Drop/Sub/B.vlpreset", "B");
    writeText (bench.file ("User/Drop/.hidden"), "x");
    writePreset (bench.folder, "User/Part/Gone.vlpreset", "Gone");
    writePreset (bench.folder, "User/Part/Kept.vlpreset", "Kept");

    FailingFileSystem fileSystem;
    fileSystem.failing.add (bench.file ("User/Part/Kept.vlpreset").getFullPathName());
    const auto newFolder = bench.file ("User/NewF");
    const auto saved = bench.file ("User/Saved/Beta.vlpreset");

    const struct
    {
        const char* what;
        std::function<bool()> step;
        juce::File entry;
        bool thereAfter;
    } steps[] {
        { "new folder", [&] { return fileSystem.makeFolder (newFolder); }, newFolder, true },
        { "save into a new folder", [&]
          {
              fileSystem.makeMissingFolders (saved.getParentDirectory());
              return bench.operations->savePresetToFile (saved);
          }, saved, true },
        { "preset removed", [&] { return fileSystem.removeEntry (bench.file ("User/Old.vlpreset")); },
          bench.file ("User/Old.vlpreset"), false },
        { "folder removed", [&] { return fileSystem.removeEntry (bench.file ("User/Drop")); }, bench.file ("User/Drop"),
          false },
        // What went of a folder that could not go whole stays gone too.
        { "folder removed in part", [&] { return ! fileSystem.removeEntry (bench.file ("User/Part")); },
          bench.file ("User/Part/Gone.vlpreset"), false },
    };

    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.what);
        disk.settle();
        ASSERT_TRUE (s.step());

        const auto entry = afterCut (s.entry);
        EXPECT_EQ (entry.exists(), s.thereAfter);

        if (s.thereAfter && ! s.entry.isDirectory())
        {
            EXPECT_EQ (entry.loadFileAsString(), s.entry.loadFileAsString());
        }
    }
}
} // namespace
