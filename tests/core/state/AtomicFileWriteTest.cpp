// Files written whole or not at all, through a temporary file beside the target whatever the
// target's name.
#include "core/state/AtomicFileWrite.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace ombrex::test;

juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*",
                                                   juce::File::FollowSymlinks::no))
        names.add (file.getFileName());

    names.sort (false);
    return names;
}

/** The working directory moved into a folder that is then removed: a file made relative to it
    cannot be created, as in a read-only folder (tests run as root, who writes anywhere). */
struct RemovedWorkingDirectory
{
    RemovedWorkingDirectory()
    {
        EXPECT_TRUE (folder.setAsCurrentWorkingDirectory());
        EXPECT_TRUE (folder.deleteRecursively());
    }

    ~RemovedWorkingDirectory() { previous.setAsCurrentWorkingDirectory(); }

    const juce::File previous = juce::File::getCurrentWorkingDirectory();
    const juce::File folder = freshFolder ("cwd");
};

juce::File fileIn (const juce::File& folder, const juce::String& name)
{
    return juce::File (folder.getFullPathName() + "/" + name);
}

// Names the framework's child-file rule reads as home folders ("~", "~root" is root's) land
// beside their target all the same, with nothing left in the working directory, the home
// folders or the target's folder but the target itself.
TEST (AtomicFileWrite, WritesBesideTheTargetWhateverItsName)
{
    const RemovedWorkingDirectory workingDirectory;
    const juce::File rootHome ("/root");
    const auto rootHomeBefore = namesIn (rootHome);

    for (const auto& name : { juce::String ("Plain.vlpreset"), juce::String ("~Backup.vlpreset"), juce::String ("~"),
                              juce::String ("~root"), juce::String (".hidden"), juce::String::repeatedString ("n", 255) })
    {
        SCOPED_TRACE (name);
        const auto folder = freshFolder ("beside");
        const auto target = fileIn (folder, name);

        ASSERT_TRUE (vl::replaceFileWithText (target, "first").wasOk());
        EXPECT_EQ (target.loadFileAsString(), "first");

        const auto result = vl::replaceFileWithText (target, juce::String::fromUTF8 ("second \xc3\xa9"));
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
        EXPECT_EQ (target.loadFileAsString(), juce::String::fromUTF8 ("second \xc3\xa9"));
        EXPECT_EQ (namesIn (folder), juce::StringArray (name));
    }

    EXPECT_EQ (namesIn (rootHome), rootHomeBefore);
}

TEST (AtomicFileWrite, TheTemporaryFileIsAHiddenSiblingOfTheTarget)
{
    const juce::File target ("/presets/User/~Backup.vlpreset");
    const auto temporary = vl::temporaryFileBeside (target, "0123abcd");

    EXPECT_EQ (temporary.getFullPathName(), "/presets/User/.~Backup.vlpreset.0123abcd.tmp");
    EXPECT_EQ (vl::temporaryFileBeside (juce::File ("/presets/" + juce::String::repeatedString ("n", 255)), "t").getFileName(),
               "." + juce::String::repeatedString ("n", 40) + ".t.tmp");
    EXPECT_EQ (vl::temporaryFileBeside (juce::File ("/"), "t"), juce::File());
}

// A full disk part way (a write cut short, then refused), a writer that gives up, and one that
// ignores what each write returns (as the zip writer does): the target keeps its old bytes and
// nothing else is left in its folder.
TEST (AtomicFileWrite, AFailedWriteLeavesTheOldFileAndNothingElse)
{
    const auto large = juce::String::repeatedString ("0123456789", 10000);
    const auto sourceFolder = freshFolder ("source");
    const auto largeSource = fileIn (sourceFolder, "Large.vlpreset");
    ASSERT_TRUE (largeSource.replaceWithText (large));

    using Write = std::function<juce::Result (const juce::File&)>;
    struct Case { const char* name; bool diskFull; Write write; };

    const Case cases[] = {
        { "text on a full disk", true, [&] (const juce::File& target) { return vl::replaceFileWithText (target, large); } },
        { "copy on a full disk", true, [&] (const juce::File& target) { return vl::replaceFileWithCopy (target, largeSource); } },
        { "writes ignored on a full disk", true, [&] (const juce::File& target)
          {
              return vl::replaceFileAtomically (target, [&] (juce::OutputStream& out)
              {
                  for (int i = 0; i < 1000; ++i)
                      out.writeString (large.substring (0, 100));

                  return true;
              });
          } },
        { "writer gives up", false, [] (const juce::File& target)
          {
              return vl::replaceFileAtomically (target, [] (juce::OutputStream& out) { out << "half"; return false; });
          } },
        { "copy of a folder", false, [&] (const juce::File& target) { return vl::replaceFileWithCopy (target, sourceFolder); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto folder = freshFolder ("failing");
        const auto target = fileIn (folder, "~Target.vlpreset");
        ASSERT_TRUE (target.replaceWithText ("old"));

        auto result = juce::Result::ok();
        {
            const ScopedFileSizeLimit limit (c.diskFull ? 4096 : RLIM_INFINITY);
            result = c.write (target);
        }

        EXPECT_TRUE (result.failed());
        EXPECT_EQ (target.loadFileAsString(), "old");
        EXPECT_EQ (namesIn (folder), juce::StringArray ("~Target.vlpreset"));
    }
}

TEST (AtomicFileWrite, RefusesTargetsItCannotReplace)
{
    const auto folder = freshFolder ("refused");
    ASSERT_TRUE (fileIn (folder, "Sub").createDirectory().wasOk());

    for (const auto& target : { fileIn (folder, "Missing/P.vlpreset"), fileIn (folder, "Sub"), juce::File() })
    {
        SCOPED_TRACE (target.getFullPathName());
        EXPECT_TRUE (vl::replaceFileWithText (target, "text").failed());
        EXPECT_EQ (namesIn (folder), juce::StringArray ("Sub"));
        EXPECT_EQ (namesIn (fileIn (folder, "Sub")), juce::StringArray());
    }
}
} // namespace
