#include "core/presetfiles/SafeZip.h"
#include "tests/core/presetfiles/ZipFixtures.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace
{
using ombrex::test::makeZip;
using ombrex::test::relativeFilesBelow;

using ombrex::test::freshFolder;

vl::SafeZipResult extract (const juce::MemoryBlock& zipData, const juce::File& target,
                           const vl::SafeZipOptions& options = {})
{
    juce::ZipFile zip (new juce::MemoryInputStream (zipData, false), true);
    return vl::extractZipSafely (zip, target, options);
}

TEST (SafeZip, UnpacksFilesAndFoldersInPlace)
{
    const auto target = freshFolder ("plain");
    const auto result = extract (makeZip ({ { "A/", "" }, { "A/one.vlpreset", "1" }, { "B/Deep/two.vlpreset", "2" },
                                            { "Empty/", "" } }), target);

    EXPECT_TRUE (result.result.wasOk()) << result.result.getErrorMessage();
    EXPECT_EQ (result.entriesInstalled, 4);
    EXPECT_EQ (relativeFilesBelow (target), juce::StringArray ({ "A/one.vlpreset", "B/Deep/two.vlpreset" }));
    EXPECT_EQ (target.getChildFile ("B/Deep/two.vlpreset").loadFileAsString(), "2");
    EXPECT_TRUE (target.getChildFile ("Empty").isDirectory());

    // Each file carries its entry's time, as with the framework's own extraction.
    for (const auto* path : { "A/one.vlpreset", "B/Deep/two.vlpreset" })
        EXPECT_EQ (target.getChildFile (path).getLastModificationTime().toMilliseconds() / 1000,
                   juce::Time (2026, 0, 1, 12, 0, 0, 0, true).toMilliseconds() / 1000) << path;
}

// Each hostile entry stands between a good one and another good one: the first stays, the
// refused one and everything after it are not written, and no staging folder is left behind.
TEST (SafeZip, RefusesHostileEntriesAndStopsThere)
{
    const char* hostileNames[] = { "../escape.vlpreset", "A/../../escape.vlpreset", "..\\escape.vlpreset",
                                   "/tmp/absolute.vlpreset", "C:\\escape.vlpreset", "./", "..", "A/..",
                                   // Names Windows reads otherwise: a separator, a drive, a device,
                                   // a stream, a name it would shorten.
                                   "A\\inside.vlpreset", "C:escape.vlpreset", "NUL", "A/com1.vlpreset",
                                   "Lpt9.txt/x.vlpreset", "x.vlpreset:stream", "Dots./x.vlpreset",
                                   "Trailing.vlpreset " };

    for (const auto* name : hostileNames)
    {
        SCOPED_TRACE (name);
        const auto outer = freshFolder ("hostile");
        const auto target = outer.getChildFile ("target");

        const auto result = extract (makeZip ({ { "first.vlpreset", "1" }, { name, "evil" }, { "after.vlpreset", "3" } }),
                                     target);

        EXPECT_TRUE (result.result.failed());
        EXPECT_EQ (result.entriesInstalled, 1);
        EXPECT_EQ (relativeFilesBelow (outer), juce::StringArray ({ "target/first.vlpreset" }));
        EXPECT_FALSE (juce::File ("/tmp/absolute.vlpreset").exists());
    }
}

TEST (SafeZip, RefusesLinkEntries)
{
    const auto source = freshFolder ("linksource");
    const auto link = source.getChildFile ("link.vlpreset");
    ASSERT_TRUE (juce::File ("/etc/passwd").createSymbolicLink (link, true));

    juce::ZipFile::Builder builder;
    builder.addEntry (new juce::MemoryInputStream ("1", 1, true), 0, "first.vlpreset",
                      juce::Time (2026, 0, 1, 12, 0, 0, 0, true));
    builder.addFile (link, 0, "User/link.vlpreset");
    juce::MemoryOutputStream zipData;
    ASSERT_TRUE (builder.writeToStream (zipData, nullptr));

    const auto target = freshFolder ("links");
    const auto result = extract (zipData.getMemoryBlock(), target);

    EXPECT_TRUE (result.result.failed());
    EXPECT_EQ (relativeFilesBelow (target), juce::StringArray ({ "first.vlpreset" }));
    EXPECT_FALSE (target.getChildFile ("User/link.vlpreset").isSymbolicLink());
}

TEST (SafeZip, DoesNotWriteThroughLinksInTheTarget)
{
    const auto target = freshFolder ("linkedtarget");
    const auto outside = freshFolder ("elsewhere");
    ASSERT_TRUE (outside.createSymbolicLink (target.getChildFile ("User"), true));

    const auto result = extract (makeZip ({ { "User/x.vlpreset", "x" } }), target);

    EXPECT_TRUE (result.result.failed());
    EXPECT_TRUE (relativeFilesBelow (outside).isEmpty());
}

TEST (SafeZip, EnforcesSizeLimits)
{
    const juce::String big (juce::String::repeatedString ("0", 5000));

    struct Case { const char* what; juce::int64 entryLimit, totalLimit; int entryLimitCount; bool ok; int installed; };
    const Case cases[] = {
        { "within limits",      5000, 10000, 10, true,  3 },
        { "entry too large",    4999, 10000, 10, false, 1 },
        { "total too large",    5000,  5001, 10, false, 2 },
        { "too many entries",   5000, 10000,  2, false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        vl::SafeZipOptions options;
        options.maxEntryBytes = c.entryLimit;
        options.maxTotalBytes = c.totalLimit;
        options.maxEntries = c.entryLimitCount;

        const auto target = freshFolder ("sizes");
        const auto result = extract (makeZip ({ { "small.vlpreset", "s" }, { "big.vlpreset", big },
                                                { "next.vlpreset", "n" } }), target, options);

        EXPECT_EQ (result.result.wasOk(), c.ok);
        EXPECT_EQ (result.entriesInstalled, c.installed);
        EXPECT_EQ (relativeFilesBelow (target).size(), c.installed);
    }
}

// An archive whose directory understates an entry's size is caught while the data is read.
TEST (SafeZip, CountsTheBytesReallyUnpacked)
{
    auto zipData = makeZip ({ { "bomb.vlpreset", juce::String::repeatedString ("0", 100000) } });

    // Patch the uncompressed size in the central directory record to 10 bytes.
    auto* bytes = static_cast<juce::uint8*> (zipData.getData());
    bool patched = false;

    for (size_t i = 0; i + 28 <= zipData.getSize() && ! patched; ++i)
    {
        if (juce::ByteOrder::littleEndianInt (bytes + i) == 0x02014b50)
        {
            const juce::uint8 ten[] = { 10, 0, 0, 0 };
            std::memcpy (bytes + i + 24, ten, 4);
            patched = true;
        }
    }

    ASSERT_TRUE (patched);

    vl::SafeZipOptions options;
    options.maxEntryBytes = 1000;

    const auto target = freshFolder ("bomb");
    const auto result = extract (zipData, target, options);

    EXPECT_TRUE (result.result.failed());
    EXPECT_TRUE (relativeFilesBelow (target).isEmpty());
}

TEST (SafeZip, ReplacesExistingFilesOnlyWhereAllowed)
{
    const auto target = freshFolder ("replace");
    target.getChildFile ("Factory/a.vlpreset").create();
    target.getChildFile ("Factory/a.vlpreset").replaceWithText ("old factory");
    target.getChildFile ("User/mine.vlpreset").create();
    target.getChildFile ("User/mine.vlpreset").replaceWithText ("users own");

    vl::SafeZipOptions options;
    options.mayReplace = [] (const juce::String& path) { return ! path.startsWith ("User/"); };

    const auto result = extract (makeZip ({ { "Factory/a.vlpreset", "new factory" },
                                            { "User/mine.vlpreset", "factory copy" },
                                            { "./User//mine.vlpreset", "sneaky copy" } }), target, options);

    EXPECT_TRUE (result.result.wasOk());
    EXPECT_EQ (target.getChildFile ("Factory/a.vlpreset").loadFileAsString(), "new factory");
    EXPECT_EQ (target.getChildFile ("User/mine.vlpreset").loadFileAsString(), "users own");
}

// The framework takes entry names as UTF-8 without checking them and reads a name that is not
// past its end. The fixture's second entry is named "A/b" and a lone lead byte.
TEST (SafeZip, RefusesNamesThatAreNotText)
{
    juce::MemoryBlock zipData;
    ASSERT_TRUE (juce::File (OMBREX_TEST_DATA_DIR "/zip/invalid-utf8-name.zip").loadFileAsData (zipData));

    const auto target = freshFolder ("notutf8");
    const auto result = extract (zipData, target);

    EXPECT_TRUE (result.result.failed());
    EXPECT_EQ (result.entriesInstalled, 1);
    EXPECT_EQ (relativeFilesBelow (target), juce::StringArray ({ "first.vlpreset" }));
    EXPECT_TRUE (result.result.getErrorMessage().contains ("not UTF-8")) << result.result.getErrorMessage();
}

// Names like the ones a staging folder might take are an archive's own entries: unpacked,
// kept, and reported as they are.
TEST (SafeZip, AnArchivesOwnStagingNamesAreUnpackedLikeAnyOther)
{
    const auto target = freshFolder ("ownstaging");
    const auto result = extract (makeZip ({ { ".unpacking/x.vlpreset", "x" }, { ".unpacking(2)", "file" },
                                            { "a.vlpreset", "a" } }), target);

    EXPECT_TRUE (result.result.wasOk()) << result.result.getErrorMessage();
    EXPECT_EQ (relativeFilesBelow (target), juce::StringArray ({ ".unpacking(2)", ".unpacking/x.vlpreset", "a.vlpreset" }));

    for (const auto& file : result.installedFiles)
        EXPECT_TRUE (file.existsAsFile()) << file.getFullPathName();
}

TEST (SafeZip, AFolderInTheWayOfAFileFails)
{
    const auto target = freshFolder ("inway");
    target.getChildFile ("A/b.vlpreset").createDirectory();

    const auto result = extract (makeZip ({ { "first.vlpreset", "1" }, { "A/b.vlpreset", "2" }, { "last.vlpreset", "3" } }),
                                 target);

    EXPECT_TRUE (result.result.failed());
    EXPECT_EQ (result.entriesInstalled, 1);
    EXPECT_TRUE (target.getChildFile ("A/b.vlpreset").isDirectory());
    EXPECT_FALSE (target.getChildFile ("last.vlpreset").exists());
}
} // namespace

// The stop is asked before every entry is unpacked and before every one is put in place: the
// answer is heard at once, nothing is installed after it and the staging folder goes.
TEST (SafeZip, AStopIsHeardAtTheNextEntry)
{
    std::vector<std::pair<juce::String, juce::String>> entries;

    for (int i = 0; i < 40; ++i)
        entries.push_back ({ "Bank/p" + juce::String (i) + ".vlpreset", juce::String (i) });

    const auto zip = makeZip (entries);

    // The stop comes while entries are unpacked (after 10 of 40) or put in place (after 45).
    for (const int askedBeforeStop : { 10, 45 })
    {
        SCOPED_TRACE (askedBeforeStop);
        const auto target = freshFolder ("stopped");
        int asked = 0;
        int askedAfterStop = 0;

        vl::SafeZipOptions options;
        options.shouldStop = [&]
        {
            if (asked++ < askedBeforeStop)
                return false;

            ++askedAfterStop;
            return true;
        };

        const auto result = extract (zip, target, options);

        EXPECT_TRUE (result.result.failed());
        EXPECT_EQ (askedAfterStop, 1);
        EXPECT_EQ (result.entriesInstalled, std::max (0, askedBeforeStop - 40));
        EXPECT_EQ (relativeFilesBelow (target).size(), result.entriesInstalled);

        // "Bank" when anything was installed, and no staging folder.
        EXPECT_EQ (target.getNumberOfChildFiles (juce::File::findFilesAndDirectories), result.entriesInstalled > 0 ? 1 : 0);
    }
}
