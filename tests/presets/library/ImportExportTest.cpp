/*
 * Drives import and export through the fake file chooser, and calls importFile and
 * importDestination directly. A single preset is checked, applied and saved under a free name in
 * the folder the selection picks. A zip archive is unpacked through a staging folder into a new
 * folder named after it. A selected folder goes out as a zip and a selected preset as a
 * byte-for-byte copy, both in the chosen folder. The helpers turn the callback-based chooser calls
 * into a returned Result, write archives with makeZip and list an archive's entries. The tests
 * check that refused inputs write nothing anywhere, that leftovers of earlier imports and writes
 * are removed while those in use stay, and that a large archive is unpacked off the message
 * thread.
 */
#include "core/presetfiles/SafeZip.h"
#include "core/state/StagingFolder.h"
#include "core/state/SafeXml.h"
#include "presets/library/PresetWindowTexts.h"
#include "tests/core/presetfiles/ZipFixtures.h"
#include "tests/presets/library/LibraryFixtures.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/MessageLoop.h"

#include <cstdlib>
#include <optional>
#include <sys/stat.h>

namespace
{
using namespace ombrex::test;

using ZipEntries = std::vector<std::pair<juce::String, juce::String>>;

juce::File desktop()
{
    // The expected chooser requests read "at Desktop", so chosen files are placed in this folder.
    // createDirectory makes sure it exists before anything is written there.
    const auto folder = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    folder.createDirectory();
    return folder;
}

juce::File writeZip (const juce::File& file, const ZipEntries& entries)
{
    // The parent folder is created before the write. A failed write is reported through
    // EXPECT_TRUE, and the file is returned either way so the caller can pass it straight on.
    const auto data = makeZip (entries);
    file.getParentDirectory().createDirectory();
    EXPECT_TRUE (file.replaceWithData (data.getData(), data.getSize()));
    return file;
}

/** Runs the import button's action with the chooser answering `chosen`. */
juce::Result importThroughChooser (LibraryBench& bench, const juce::File& chosen, const juce::String& selectedPath)
{
    // The result starts as a failure, so a callback that has not run by the time importPreset
    // returns still reads as failed.
    auto result = juce::Result::fail ("never finished");
    bench.chooser->answer = chosen;
    // The lambda holds a reference to the local result, so only an outcome delivered before
    // importPreset returns is seen here. The background test keeps its own result for that reason.
    bench.operations->importPreset (selectedPath, [&result] (const juce::Result& outcome) { result = outcome; });
    return result;
}

juce::Result exportThroughChooser (LibraryBench& bench, const juce::File& chosenFolder, const juce::String& selectedPath)
{
    auto result = juce::Result::fail ("never finished");
    bench.chooser->answer = chosenFolder;
    bench.operations->exportSelection (selectedPath, [&result] (const juce::Result& outcome) { result = outcome; });
    return result;
}

juce::StringArray entryNames (const juce::File& archive)
{
    juce::ZipFile zip (archive);
    juce::StringArray names;

    for (int i = 0; i < zip.getNumEntries(); ++i)
        names.add (zip.getEntry (i)->filename);

    // The sort is case-sensitive, so the comparison does not depend on the order in which the
    // exporter wrote its entries.
    names.sort (false);
    return names;
}

/** Points the system's temporary folder at a fresh folder for the rest of this test process. */
juce::File privateTempFolder()
{
    const auto folder = freshFolder ("tmp");
    // The overwrite flag 1 replaces any value already set, and nothing restores it afterwards.
    setenv ("TMPDIR", folder.getFullPathName().toRawUTF8(), 1);
    return folder;
}

//==============================================================================
// A preset from the desktop becomes the current sound and a new file in the selected folder;
// a name that exists there gets a free one, and the program list knows the file at once.
TEST (ImportPreset, SavesTheImportedDocumentUnderAFreeName)
{
    LibraryBench bench;
    writePreset (bench.folder, "User/Bright.vlpreset", "Bright");
    bench.library.folderChanged();

    const auto chosen = desktop().getChildFile ("Bright.vlpreset");
    // The desktop file's own PresetName is "From Forum", but the stored and current name below
    // comes from the new file name.
    writeText (chosen, presetText ("PresetName=\"From Forum\"", 0.875));

    // The selection is a preset in User, so User is the destination. Bright.vlpreset already
    // exists there, which gives Bright(2).vlpreset.
    const auto result = importThroughChooser (bench, chosen, bench.file ("User/Bright.vlpreset").getFullPathName());
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_EQ (bench.chooser->requests, juce::StringArray ({ "import at Desktop" }));

    const auto imported = bench.file ("User/Bright(2).vlpreset");
    EXPECT_EQ (bench.processor.value, 0.875);
    EXPECT_EQ (bench.processor.currentPresetName, "Bright(2)");
    EXPECT_EQ (vl::parseXmlFile (imported)->getStringAttribute ("PresetName"), "Bright(2)");
    // The existing preset of the same name is left untouched.
    EXPECT_EQ (vl::parseXmlFile (bench.file ("User/Bright.vlpreset"))->getStringAttribute ("PresetName"), "Bright");
    EXPECT_EQ (bench.library.getCurrentPresetFile(), imported);
    EXPECT_EQ (bench.processor.findProgram (imported), bench.processor.currentProgram);
}

TEST (ImportPreset, TheSelectionChoosesTheFolder)
{
    LibraryBench bench;
    writePreset (bench.folder, "User/Pads/Wide.vlpreset", "Wide");
    const auto outside = freshFolder ("outside");

    // An empty selection gives the presets folder itself, a folder gives itself and a preset gives
    // its parent. A path outside the library, or a relative one, gives an empty File, which means
    // there is no destination.
    EXPECT_EQ (bench.operations->importDestination ({}), bench.folder);
    EXPECT_EQ (bench.operations->importDestination (bench.file ("User/Pads").getFullPathName()), bench.file ("User/Pads"));
    EXPECT_EQ (bench.operations->importDestination (bench.file ("User/Pads/Wide.vlpreset").getFullPathName()),
               bench.file ("User/Pads"));
    EXPECT_EQ (bench.operations->importDestination (outside.getFullPathName()), juce::File());
    EXPECT_EQ (bench.operations->importDestination ("relative/path"), juce::File());

    // Outside the library nothing is asked at all.
    EXPECT_TRUE (importThroughChooser (bench, {}, outside.getFullPathName()).failed());
    // The import fails before any chooser request is made.
    EXPECT_TRUE (bench.chooser->requests.isEmpty());
}

// What an import does not take writes nothing; the extension counts ignoring case.
TEST (ImportPreset, RefusesWhatIsNotASettingsDocument)
{
    LibraryBench bench;
    ASSERT_TRUE (bench.file ("User").createDirectory().wasOk());
    const auto from = desktop();

    struct Case { const char* file; juce::String text; bool imported; };
    const Case cases[] = {
        { "Lower.vlpreset",   "<ombrexsettings PresetName=\"x\"><Parameters value=\"1\"/></ombrexsettings>", true },
        { "Loud.VLPRESET",    presetText ("PresetName=\"x\""),                                                true },
        { "Foreign.vlpreset", "<Other><Parameters value=\"1\"/></Other>",                                     false },
        { "Bare.vlpreset",    "<OmbrexSettings PresetName=\"x\"/>",                                           false },
        { "Broken.vlpreset",  "<OmbrexSettings",                                                              false },
        { "Notes.txt",        presetText ("PresetName=\"x\""),                                                false },
        { "....vlpreset",     presetText ("PresetName=\"x\""),                                                true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        // The snapshot is taken per case, but only refused cases compare against it, since
        // accepted ones add a file.
        const auto before = relativeFilesBelow (bench.folder);
        writeText (from.getChildFile (c.file), c.text);

        // importFile skips the chooser, so only validation and saving into User are exercised.
        const auto result = bench.operations->importFile (from.getChildFile (c.file), bench.file ("User"));
        EXPECT_EQ (result.wasOk(), c.imported) << result.getErrorMessage();

        if (! c.imported)
        {
            EXPECT_EQ (relativeFilesBelow (bench.folder), before);
        }
    }

    EXPECT_TRUE (bench.file ("User/Lower.vlpreset").existsAsFile());
    // Loud.VLPRESET is stored with the lower-case extension, as the check on Loud.vlpreset shows.
    EXPECT_TRUE (bench.file ("User/Loud.vlpreset").existsAsFile());
    EXPECT_TRUE (bench.file ("User/Imported.vlpreset").existsAsFile());   // no name left: the fallback

    EXPECT_TRUE (importThroughChooser (bench, {}, {}).failed());   // cancelled
}

//==============================================================================
// The archive becomes one new folder named after it, holding only its folders and presets;
// the library and the program list both list them afterwards.
TEST (ImportZip, UnpacksFoldersAndPresetsIntoANewFolder)
{
    LibraryBench bench;
    ASSERT_TRUE (bench.file ("User").createDirectory().wasOk());
    bench.library.folderChanged();

    // Only Bass/One and Two count. The metadata entries, the hidden folder's preset and readme.txt
    // are skipped, while the empty folder is kept as a directory.
    const ZipEntries entries {
        { "Bass/", "" },
        { "Bass/One.vlpreset", presetText ("PresetName=\"One\"") },
        { "Two.VLPRESET", presetText ("PresetName=\"Two\"") },
        { "__MACOSX/._Two.VLPRESET", "metadata" },
        { "Bass/.DS_Store", "metadata" },
        { ".hidden/x.vlpreset", presetText ("PresetName=\"Hidden\"") },
        { "readme.txt", "read me" },
        { "Empty/", "" },
    };

    struct Case { const char* archive; const char* folder; };
    // Each case imports the same entries into User, so the first case takes Pack and the second,
    // whose name matches ignoring case, gets Pack(2). "a:b*c" loses its ':' and '*' and becomes
    // abc.
    const Case cases[] = {
        { "Pack.ZIP",  "User/Pack" },
        { "Pack.Zip",  "User/Pack(2)" },      // the name is taken: a free one
        { "...zip",    "User/Imported" },     // no usable name: the fallback, never the parent
        { "a:b*c.zip", "User/abc" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.archive);
        const auto archive = writeZip (desktop().getChildFile (c.archive), entries);
        const auto result = importThroughChooser (bench, archive, bench.file ("User").getFullPathName());
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

        const auto folder = bench.file (c.folder);
        // Unlike a single imported file, Two.VLPRESET keeps its upper-case extension inside the
        // unpacked folder.
        EXPECT_EQ (relativeFilesBelow (folder), juce::StringArray ({ "Bass/One.vlpreset", "Two.VLPRESET" }));
        EXPECT_TRUE (folder.getChildFile ("Empty").isDirectory());
        EXPECT_GE (bench.processor.findProgram (folder.getChildFile ("Bass/One.vlpreset")), 0);
        EXPECT_TRUE (bench.library.presetFiles.contains (folder.getChildFile ("Two.VLPRESET")));
    }

    // No staging folder is left behind.
    EXPECT_EQ (bench.file ("User").findChildFiles (juce::File::findDirectories, false, ".*").size(), 0);
}

// A pack zipped with a folder of its own around everything lands as that folder's content in
// the folder named after the archive; what would still lie deeper than the library lists is
// refused, and nothing of it is written.
TEST (ImportZip, APacksOwnTopFolderIsUnwrappedAndWhatWouldLieTooDeepIsRefused)
{
    // The presets are built from their name attributes only.
    const auto preset = [] (const char* name) { return presetText (juce::String ("PresetName=\"") + name + "\""); };
    const ZipEntries vendorPack {
        { "VendorPack/", "" },
        { "VendorPack/Bass/One.vlpreset", preset ("One") },
        { "VendorPack/Lead/Two.vlpreset", preset ("Two") },
        { "__MACOSX/VendorPack/Bass/._One.vlpreset", "metadata" },
    };
    // twoFolders has no single top folder, so nothing is unwrapped. deepPack's single top folder
    // Pack is unwrapped, and the new folder is still named after the archive, VendorPack, not
    // after Pack.
    const ZipEntries twoFolders { { "A/One.vlpreset", preset ("One") }, { "B/Two.vlpreset", preset ("Two") } };
    const ZipEntries deepPack { { "Pack/Deep/One.vlpreset", preset ("One") } };

    struct Case
    {
        const char* what;
        // The references point to the ZipEntries above, which outlive the table.
        const ZipEntries& entries;
        const char* into;
        const char* files;   // below the new folder, or "" when refused
    };

    // Counted from the presets folder, User/VendorPack/Deep is three folders down and is accepted.
    // Importing into User/Sub puts the preset four folders down, which is refused.
    const Case cases[] = {
        { "a vendor's pack", vendorPack, "User", "Bass/One.vlpreset Lead/Two.vlpreset" },
        { "two top folders stay", twoFolders, "User", "A/One.vlpreset B/Two.vlpreset" },
        { "unwrapped, three folders down", deepPack, "User", "Deep/One.vlpreset" },
        { "unwrapped, four folders down", deepPack, "User/Sub", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Every case uses a fresh bench, because each archive is named VendorPack.zip and a shared
        // User folder would turn later folders into VendorPack(2).
        LibraryBench bench;
        ASSERT_TRUE (bench.file (c.into).createDirectory().wasOk());
        bench.library.folderChanged();
        const auto archive = writeZip (desktop().getChildFile ("VendorPack.zip"), c.entries);
        const auto result = bench.operations->importFile (archive, bench.file (c.into));
        const auto folder = bench.file (c.into).getChildFile ("VendorPack");
        // Splitting the empty string gives an empty array, which marks the refused case.
        const auto files = juce::StringArray::fromTokens (c.files, " ", "");

        if (files.isEmpty())
        {
            EXPECT_EQ (result.getErrorMessage(), juce::String (presetWindowText::importTooDeep));
            // Counting without a pattern also covers hidden names, so not even an empty VendorPack
            // or a staging folder is left.
            EXPECT_EQ (bench.file (c.into).findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 0);
            continue;
        }

        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
        EXPECT_EQ (relativeFilesBelow (folder), files);
        // Exactly one child remains in the destination, the new folder, so no staging folder is
        // left beside it.
        EXPECT_EQ (bench.file (c.into).findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 1);

        for (const auto& file : files)
            EXPECT_TRUE (bench.library.presetFiles.contains (folder.getChildFile (file))) << file;
    }
}

// A large archive is unpacked off the message thread: the import says it started, another
// one meanwhile is refused, and the library lists the presets once it is in. An import whose
// operations go meanwhile is stopped: it tells nobody and leaves no staging folder.
TEST (ImportZip, ALargeArchiveIsUnpackedInTheBackground)
{
    // The message loop used below needs JUCE's GUI side initialised.
    const juce::ScopedJuceInitialiser_GUI juce;
    const ZipEntries entries { { "Bass/One.vlpreset", presetText ("PresetName=\"One\"") },
                               { "Two.vlpreset", presetText ("PresetName=\"Two\"") } };
    const auto archive = writeZip (desktop().getChildFile ("Pack.zip"), entries);

    for (const auto goesMeanwhile : { false, true })
    {
        SCOPED_TRACE (goesMeanwhile ? "the operations go meanwhile" : "the import runs to its end");
        LibraryBench bench;
        ASSERT_TRUE (bench.file ("User").createDirectory().wasOk());
        bench.library.folderChanged();
        // With backgroundImportFrom at 0, even this two-entry archive takes the background route,
        // as the started count and isImporting then show.
        bench.operations->backgroundImportFrom = 0;
        auto started = 0;
        bench.operations->onImportStarted = [&started] { ++started; };

        std::optional<juce::Result> result;
        bench.chooser->answer = archive;
        // The first import starts and returns before its callback runs, so result stays empty
        // until the message loop delivers it.
        bench.operations->importPreset (bench.file ("User").getFullPathName(), [&] (const juce::Result& r) { result = r; });
        EXPECT_EQ (started, 1);
        EXPECT_TRUE (bench.operations->isImporting());
        // A second import during the first one is refused at once with importRunning, delivered
        // synchronously.
        EXPECT_EQ (importThroughChooser (bench, archive, bench.file ("User").getFullPathName()).getErrorMessage(),
                   juce::String (vl::PresetFileOperations::importRunning));

        if (goesMeanwhile)
        {
            // Destroying the operations while the import runs must stop it. After 50 ms of message
            // loop the callback has not run and no dot-named staging folder remains in User.
            bench.operations.reset();
            runMessageLoopFor (50);
            EXPECT_FALSE (result.has_value());
            const auto left = bench.file ("User").findChildFiles (juce::File::findFilesAndDirectories, false, ".*");
            EXPECT_EQ (left.size(), 0);
            continue;
        }

        // The assertion guards the dereferences below against a callback that never came.
        ASSERT_TRUE (runMessageLoopUntil ([&] { return result.has_value(); }));
        ASSERT_TRUE (result->wasOk()) << result->getErrorMessage();
        EXPECT_FALSE (bench.operations->isImporting());
        const auto files = relativeFilesBelow (bench.file ("User/Pack"));
        EXPECT_EQ (files, juce::StringArray ({ "Bass/One.vlpreset", "Two.vlpreset" }));
        EXPECT_TRUE (bench.library.presetFiles.contains (bench.file ("User/Pack/Two.vlpreset")));
        EXPECT_GE (bench.processor.findProgram (bench.file ("User/Pack/Bass/One.vlpreset")), 0);
    }
}

// Staging folders that imports left when they died go at the next import into that folder;
// one another instance is importing into now stays, and the import takes another name.
TEST (ImportZip, RemovesWhatImportsThatDiedLeftAndNothingInUse)
{
    LibraryBench bench;
    // These two staging folders hold content and are the leftovers that must go. The next line
    // writes a user's folder that shares only a prefix with them and must stay.
    for (const auto* leftover : { "User/.importing/A.vlpreset", "User/.importing(2)/Sub/B.vlpreset",
                                  "User/.importing(2)/.unpacking/3.tmp" })
        writeText (bench.file (leftover), "half");
    writeText (bench.file ("User/.importing-mine/C.vlpreset"), "the user's");
    // Built while .importing and .importing(2) exist, this staging folder takes the next name,
    // .importing(3). It exists until the test ends, standing for an import running in another
    // instance.
    const vl::StagingFolder inUse (bench.file ("User"), ".importing");
    ASSERT_EQ (inUse.getFolder(), bench.file ("User/.importing(3)"));

    const auto archive = writeZip (desktop().getChildFile ("Pack.zip"),
                                   { { "One.vlpreset", presetText ("PresetName=\"One\"") } });
    const auto result = importThroughChooser (bench, archive, bench.file ("User").getFullPathName());
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

    // The in-use folder holds no files, so it does not appear here and its existence is checked on
    // its own.
    EXPECT_EQ (relativeFilesBelow (bench.file ("User")),
               juce::StringArray ({ ".importing-mine/C.vlpreset", "Pack/One.vlpreset" }));
    EXPECT_TRUE (inUse.getFolder().isDirectory());
}

// Hostile or oversized archives: the import fails and nothing at all is written, neither in the
// presets folder (not even the entries before the bad one) nor anywhere around it.
TEST (ImportZip, HostileArchivesWriteNothing)
{
    const auto good = presetText ("PresetName=\"Good\"");
    const auto linkSource = freshFolder ("linksource");
    // The link points to a system file outside the library; the "link" case below adds it to an
    // archive.
    ASSERT_TRUE (juce::File ("/etc/passwd").createSymbolicLink (linkSource.getChildFile ("link.vlpreset"), true));

    ZipEntries tooMany;
    // The loop runs to maxEntries inclusive, one entry over the limit.
    for (int i = 0; i <= vl::SafeZipOptions().maxEntries; ++i)
        tooMany.push_back ({ "p" + juce::String (i) + ".vlpreset", "x" });

    struct Case { const char* what; std::function<juce::MemoryBlock()> archive; };
    // Every case except "too many" and "only metadata" puts a good entry first, so a partial
    // unpack would leave Good.vlpreset behind. "only metadata" fails because nothing in it is
    // importable.
    const Case cases[] = {
        { "parent entry",    [&] { return makeZip ({ { "Good.vlpreset", good }, { "../escape.vlpreset", good } }); } },
        { "deep parent",     [&] { return makeZip ({ { "Good.vlpreset", good }, { "A/../../escape.vlpreset", good } }); } },
        { "backslashes",     [&] { return makeZip ({ { "Good.vlpreset", good }, { "..\\escape.vlpreset", good } }); } },
        { "absolute",        [&] { return makeZip ({ { "Good.vlpreset", good }, { "/tmp/absolute.vlpreset", good } }); } },
        { "drive letter",    [&] { return makeZip ({ { "Good.vlpreset", good }, { "C:\\escape.vlpreset", good } }); } },
        { "too many",        [&] { return makeZip (tooMany, 0); } },
        { "too large",       [&] { return makeZip ({ { "Good.vlpreset", good },
                                                     { "Huge.vlpreset",
                                                       juce::String::repeatedString ("0", 17 * 1024 * 1024) } }); } },
        { "only metadata",   [&] { return makeZip ({ { "__MACOSX/._Good.vlpreset", good }, { "readme.txt", "x" } }); } },
        { "link",            [&]
          {
              juce::ZipFile::Builder builder;
              builder.addEntry (new juce::MemoryInputStream (good.toRawUTF8(), good.getNumBytesAsUTF8(), true), 0,
                                "Good.vlpreset", juce::Time (2026, 0, 1, 12, 0, 0, 0, true));
              builder.addFile (linkSource.getChildFile ("link.vlpreset"), 0, "Evil.vlpreset");
              juce::MemoryOutputStream out;
              builder.writeToStream (out, nullptr);
              return out.getMemoryBlock();
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto outer = freshFolder ("hostile");
        // A library is built by hand so that its presets folder sits one level inside outer, and a
        // write beside the presets folder would show in outer's file list.
        DocumentProcessor processor;
        vl::PresetLibrary library (processor, outer.getChildFile ("Presets"));
        vl::PresetFileOperations operations (library, std::make_unique<FakeFileChooser>(),
                                             std::make_unique<FakeClipboard>());
        writePreset (library.presetsFolder, "User/Kept.vlpreset", "Kept");

        const auto archive = desktop().getChildFile ("Pack.zip");
        const auto data = c.archive();
        ASSERT_TRUE (archive.replaceWithData (data.getData(), data.getSize()));

        const auto result = operations.importFile (archive, library.presetsFolder.getChildFile ("User"));
        EXPECT_TRUE (result.failed());
        // Only the preset written before the import is below outer, not even the good entry from
        // the archive.
        EXPECT_EQ (relativeFilesBelow (outer), juce::StringArray ({ "Presets/User/Kept.vlpreset" }));
        // The count includes hidden names, so a staging folder left in User would make it 2.
        EXPECT_EQ (library.presetsFolder.getChildFile ("User").getNumberOfChildFiles (juce::File::findFilesAndDirectories),
                   1);
        // An absolute entry must not have been written at its own path either.
        EXPECT_FALSE (juce::File ("/tmp/absolute.vlpreset").exists());
    }
}

// What is not a regular file is refused before it is opened (a FIFO would block the open).
TEST (ImportZip, OnlyRegularFilesAreOpened)
{
    LibraryBench bench;
    const auto fifo = desktop().getChildFile ("Pipe.zip");
    // mkfifo creates a named pipe with owner read and write; a folder named like an archive and a
    // missing file are tried too.
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (desktop().getChildFile ("Folder.zip").createDirectory().wasOk());

    EXPECT_TRUE (bench.operations->importFile (fifo, bench.folder).failed());
    EXPECT_TRUE (bench.operations->importFile (desktop().getChildFile ("Folder.zip"), bench.folder).failed());
    EXPECT_TRUE (bench.operations->importFile (desktop().getChildFile ("Missing.zip"), bench.folder).failed());
    EXPECT_TRUE (relativeFilesBelow (bench.folder).isEmpty());
}

//==============================================================================
// A folder goes out as "<folder>.zip" with every file below it by relative path, stored; the
// archive is written in the chosen folder only (nothing in the system's temporary folder),
// and an archive already there is never replaced.
TEST (ExportFolder, WritesAZipOfTheFolderUnderAFreeName)
{
    // The temporary folder is redirected before the bench exists, so the emptiness check below
    // sees everything written there since.
    const auto temporary = privateTempFolder();
    LibraryBench bench;
    writePreset (bench.folder, "User/A.vlpreset", "A");
    writePreset (bench.folder, "User/Sub/B.vlpreset", "B");
    writeText (bench.file ("User/.hidden"), "hidden");
    // The link to the system file must not be exported, and it is absent from the entries checked
    // below.
    ASSERT_TRUE (juce::File ("/etc/passwd").createSymbolicLink (bench.file ("User/passwd"), true));
    ASSERT_TRUE (bench.file ("User/Empty").createDirectory().wasOk());
    const auto target = freshFolder ("target");

    ASSERT_TRUE (exportThroughChooser (bench, target, bench.file ("User").getFullPathName()).wasOk());
    ASSERT_TRUE (exportThroughChooser (bench, target, bench.file ("User").getFullPathName()).wasOk());
    ASSERT_TRUE (exportThroughChooser (bench, target, bench.file ("User/Empty").getFullPathName()).wasOk());

    // The request text names the suggested archive, while the fake chooser answers with target,
    // which is where the files land.
    EXPECT_EQ (bench.chooser->requests, juce::StringArray ({ "export User.zip at Desktop", "export User.zip at Desktop",
                                                             "export Empty.zip at Desktop" }));
    // The second export of User finds User.zip taken and writes User(2).zip. The first is never
    // replaced.
    EXPECT_EQ (relativeFilesBelow (target), juce::StringArray ({ "Empty.zip", "User(2).zip", "User.zip" }));
    EXPECT_EQ (entryNames (target.getChildFile ("User.zip")),
               juce::StringArray ({ ".hidden", "A.vlpreset", "Sub/B.vlpreset" }));
    // An empty folder gives an archive with no entries, and User.zip has no entry for Empty
    // either.
    EXPECT_EQ (entryNames (target.getChildFile ("Empty.zip")), juce::StringArray());

    juce::ZipFile zip (target.getChildFile ("User.zip"));
    const auto* entry = zip.getEntry ("A.vlpreset");
    ASSERT_NE (entry, nullptr);
    // The entry's uncompressed size equals the file's size, so the whole preset went in.
    EXPECT_EQ (entry->uncompressedSize, bench.file ("User/A.vlpreset").getSize());

    EXPECT_EQ (temporary.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_EQ (bench.processor.hostNotifications, 0);
}

// The folder's own files go out, hidden ones too, but none of ours: what writes that died left
// is removed first, and what another instance is writing now stays out.
TEST (ExportFolder, HoldsTheUsersFilesAndNoneOfOurLeftovers)
{
    LibraryBench bench;
    writePreset (bench.folder, "User/A.vlpreset", "A");
    writeText (bench.file ("User/.notes"), "the user's");
    // This is the kind of leftover an interrupted write leaves in User; the next line leaves one
    // from an import in a subfolder. Both must be gone after the export.
    writeText (bench.file ("User/.A.vlpreset.0123456789abcdef.tmp"), "half");
    writeText (bench.file ("User/Sub/.importing/B.vlpreset"), "half");
    // This staging folder stands for another instance writing now. Its file must stay on disk and
    // out of the archive.
    const vl::StagingFolder inUse (bench.file ("User"), ".unpacking");
    writeText (inUse.getFolder().getChildFile ("0.tmp"), "being written");
    const auto target = freshFolder ("target");

    ASSERT_TRUE (exportThroughChooser (bench, target, bench.file ("User").getFullPathName()).wasOk());

    EXPECT_EQ (entryNames (target.getChildFile ("User.zip")), juce::StringArray ({ ".notes", "A.vlpreset" }));
    // Sub disappears from the list because its only content, the import leftover, was removed.
    EXPECT_EQ (relativeFilesBelow (bench.file ("User")), juce::StringArray ({ ".notes", ".unpacking/0.tmp", "A.vlpreset" }));
}

// A folder with more files than an archive may hold is refused with the reason, before its
// walk has gone further than that, and nothing is written.
TEST (ExportFolder, AFolderTooLargeIsRefusedWithTheReason)
{
    LibraryBench bench;

    // The loop runs to maxEntries inclusive, giving one empty preset more than an archive may
    // hold.
    for (int i = 0; i <= vl::SafeZipOptions().maxEntries; ++i)
        ASSERT_TRUE (bench.file ("User/Big/" + juce::String (i) + ".vlpreset").create().wasOk());

    const auto target = freshFolder ("target");
    const auto result = exportThroughChooser (bench, target, bench.file ("User/Big").getFullPathName());
    EXPECT_EQ (result.getErrorMessage(), juce::String (presetWindowText::exportTooLarge));
    EXPECT_EQ (target.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST (ExportPreset, CopiesThePresetByteForByteUnderAFreeName)
{
    LibraryBench bench;
    writeText (bench.file ("User/Bright.vlpreset"),
               "<OmbrexSettings PresetName=\"Bright\">\n<Parameters/></OmbrexSettings>\n");
    const auto target = freshFolder ("target");
    // A file of the same name already in the target must be kept, so the copy becomes
    // Bright(2).vlpreset.
    writeText (target.getChildFile ("Bright.vlpreset"), "someone else's");

    ASSERT_TRUE (exportThroughChooser (bench, target, bench.file ("User/Bright.vlpreset").getFullPathName()).wasOk());
    EXPECT_EQ (bench.chooser->requests, juce::StringArray ({ "export Bright.vlpreset at Desktop" }));
    EXPECT_EQ (target.getChildFile ("Bright.vlpreset").loadFileAsString(), "someone else's");
    EXPECT_EQ (target.getChildFile ("Bright(2).vlpreset").loadFileAsString(),
               bench.file ("User/Bright.vlpreset").loadFileAsString());
}

// On a disk that fills up, neither export leaves a file, not even an empty one, and both say
// why; one already in the chosen folder under the same name is untouched.
TEST (ExportPreset, AFullDiskLeavesNoFileAndFails)
{
    LibraryBench bench;
    writePreset (bench.folder, "User/Pads/P1.vlpreset", "P1");
    writePreset (bench.folder, "User/Pads/P2.vlpreset", "P2");
    const auto chosen = freshFolder ("full");
    // This file shares its name with P1, so the single-preset export would pick another name for
    // its copy.
    writeText (chosen.getChildFile ("P1.vlpreset"), "kept");

    // The folder goes out as a zip and the preset as a plain copy, so both write paths are tried.
    for (const auto* selected : { "User/Pads", "User/Pads/P1.vlpreset" })
    {
        SCOPED_TRACE (selected);
        auto result = juce::Result::ok();
        {
            // Less than one preset's bytes fit.
            const ScopedFileSizeLimit diskFull (64);
            result = exportThroughChooser (bench, chosen, bench.file (selected).getFullPathName());
        }

        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().contains ("Could not write")) << result.getErrorMessage();
        // Neither a Pads.zip nor a P1(2).vlpreset is left, not even empty.
        EXPECT_EQ (relativeFilesBelow (chosen), juce::StringArray ({ "P1.vlpreset" }));
        EXPECT_EQ (chosen.getChildFile ("P1.vlpreset").loadFileAsString(), "kept");
    }
}

// Nothing to export asks nothing; a cancelled dialog writes nothing.
TEST (ExportPreset, NothingSelectedOrCancelledExportsNothing)
{
    LibraryBench bench;
    writePreset (bench.folder, "User/Bright.vlpreset", "Bright");
    writeText (bench.file ("User/notes.txt"), "notes");
    const auto outside = freshFolder ("outside");
    writePreset (outside, "Foreign.vlpreset", "Foreign");

    // The selections are: nothing, a missing preset, a non-preset file, a folder outside the
    // library, a preset outside it and a relative path. The chooser would answer with outside, so
    // a wrong export would land there.
    for (const auto& selected : { juce::String(), bench.file ("User/Gone.vlpreset").getFullPathName(),
                                  bench.file ("User/notes.txt").getFullPathName(), outside.getFullPathName(),
                                  outside.getChildFile ("Foreign.vlpreset").getFullPathName(), juce::String ("relative") })
    {
        SCOPED_TRACE (selected);
        EXPECT_TRUE (exportThroughChooser (bench, outside, selected).failed());
    }

    // None of these selections reaches the chooser.
    EXPECT_TRUE (bench.chooser->requests.isEmpty());

    // An empty answer stands for a cancelled dialog.
    EXPECT_TRUE (exportThroughChooser (bench, {}, bench.file ("User").getFullPathName()).failed());
    // outside holds only its own preset, so neither the refused selections nor the cancelled
    // export wrote into it.
    EXPECT_EQ (relativeFilesBelow (outside), juce::StringArray ({ "Foreign.vlpreset" }));
}
} // namespace
