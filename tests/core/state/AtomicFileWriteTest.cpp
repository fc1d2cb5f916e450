// Files written whole or not at all, through a temporary file beside the target whatever the
// target's name.
#include "core/state/AtomicFileWrite.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using namespace ombrex::test;

/** The working directory moved into a folder that is then removed: a file made relative to it
    cannot be created, for root as for any other user (a read-only folder stops only the
    others). */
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

/** The name of the user running the tests, and the home folder "~<name>" names for it. */
struct RunningUser
{
    RunningUser()
    {
        if (const auto* entry = getpwuid (geteuid()))
        {
            name = juce::String::fromUTF8 (entry->pw_name);
            home = juce::File (juce::String::fromUTF8 (entry->pw_dir));
        }
    }

    juce::String name;
    juce::File home;
};

// Names the framework's child-file rule reads as home folders ("~", and "~<user>" for the user
// running the tests, whom it may write for) land beside their target all the same, with
// nothing left in the working directory, the home folders or the target's folder but the
// target itself.
TEST (AtomicFileWrite, WritesBesideTheTargetWhateverItsName)
{
    const RemovedWorkingDirectory workingDirectory;
    const RunningUser user;
    ASSERT_TRUE (user.name.isNotEmpty());
    const auto userHomeBefore = namesIn (user.home);

    for (const auto& name : { juce::String ("Plain.vlpreset"), juce::String ("~Backup.vlpreset"), juce::String ("~"),
                              "~" + user.name, juce::String (".hidden"), juce::String::repeatedString ("n", 255) })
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

    EXPECT_EQ (namesIn (user.home), userHomeBefore);
}

TEST (AtomicFileWrite, TheTemporaryFileIsAHiddenSiblingOfTheTarget)
{
    const juce::File target ("/presets/User/~Backup.vlpreset");
    const auto temporary = vl::temporaryFileBeside (target, "0123abcd");

    EXPECT_EQ (temporary.getFullPathName(), "/presets/User/.~Backup.vlpreset.0123abcd.tmp");
    EXPECT_EQ (vl::temporaryFileBeside (juce::File ("/presets/" + juce::String::repeatedString ("n", 255)),
                                        "t").getFileName(),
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
        { "copy on a full disk", true,
          [&] (const juce::File& target) { return vl::replaceFileWithCopy (target, largeSource); } },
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
        { "copy of a folder", false,
          [&] (const juce::File& target) { return vl::replaceFileWithCopy (target, sourceFolder); } },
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
mode_t modeOf (const juce::File& file)
{
    struct stat info {};
    lstat (file.getFullPathName().toRawUTF8(), &info);
    return info.st_mode;
}

// A link is written where it leads, beside its target, and stays a link; a link that leads to
// no file, or to a folder, is refused and left as it is.
TEST (AtomicFileWrite, ALinkIsWrittenWhereItLeadsAndStaysALink)
{
    const auto folder = freshFolder ("links");
    const auto shared = freshFolder ("shared");
    const auto original = fileIn (shared, "Original.vlpreset");
    ASSERT_TRUE (original.replaceWithText ("old"));

    const auto alias = fileIn (folder, "Alias.vlpreset");
    ASSERT_TRUE (original.createSymbolicLink (alias, true));
    ASSERT_TRUE (vl::replaceFileWithText (alias, "new").wasOk());

    EXPECT_TRUE (alias.isSymbolicLink());
    EXPECT_EQ (alias.getLinkedTarget(), original);
    EXPECT_EQ (original.loadFileAsString(), "new");
    EXPECT_EQ (namesIn (folder), juce::StringArray ("Alias.vlpreset"));
    EXPECT_EQ (namesIn (shared), juce::StringArray ("Original.vlpreset"));

    for (const auto& [name, leadsTo] : { std::pair { "Dangling.vlpreset", fileIn (shared, "Missing.vlpreset") },
                                         std::pair { "ToFolder.vlpreset", shared } })
    {
        SCOPED_TRACE (name);
        const auto link = fileIn (folder, name);
        ASSERT_TRUE (leadsTo.createSymbolicLink (link, true));
        EXPECT_TRUE (vl::replaceFileWithText (link, "new").failed());
        EXPECT_TRUE (link.isSymbolicLink());
        EXPECT_FALSE (fileIn (shared, "Missing.vlpreset").exists());
    }
}

// A file that is replaced keeps its permission bits; one whose mode lets no one write it is
// refused and stays as it was, to root too (who could write it: the rule is the file's mode,
// not only what this process may do).
TEST (AtomicFileWrite, AReplacedFileKeepsItsModeAndAReadOnlyOneIsRefused)
{
    struct Case { mode_t mode; bool writable; };
    const Case cases[] = { { 0600, true }, { 0640, true }, { 0664, true }, { 0755, true }, { 0444, false },
                           { 0400, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.mode));
        const auto folder = freshFolder ("modes");
        const auto target = fileIn (folder, "P.vlpreset");
        ASSERT_TRUE (target.replaceWithText ("old"));
        ASSERT_EQ (chmod (target.getFullPathName().toRawUTF8(), c.mode), 0);

        EXPECT_EQ (vl::replaceFileWithText (target, "new").wasOk(), c.writable);
        EXPECT_EQ (target.loadFileAsString(), c.writable ? "new" : "old");
        EXPECT_EQ (modeOf (target) & 07777, c.mode);
        EXPECT_EQ (namesIn (folder), juce::StringArray ("P.vlpreset"));
    }
}

/** Lets every user pass through the folders above `folder` (up to the system's temporary
    folder) while it lives, and write in `folder`. */
struct OpenToOthers
{
    explicit OpenToOthers (const juce::File& folder)
    {
        const juce::File temporary (juce::String (std::filesystem::temp_directory_path().string()));

        for (auto f = folder; f.isAChildOf (temporary); f = f.getParentDirectory())
        {
            const auto mode = modeOf (f) & 07777;
            changed.push_back ({ f.getFullPathName().toStdString(), mode });
            EXPECT_EQ (chmod (f.getFullPathName().toRawUTF8(), f == folder ? 0777 : (mode | 0111)), 0);
        }
    }

    ~OpenToOthers()
    {
        for (const auto& [path, mode] : changed)
            chmod (path.c_str(), mode);
    }

    std::vector<std::pair<std::string, mode_t>> changed;
};

// As another user, in a folder anyone may write: a file of root's that only root may write is
// refused and kept, as a plain write would be refused; one anyone may write is replaced.
TEST (AtomicFileWrite, AFileThatAnotherUserMayNotWriteIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to make files of one user and write them as another";

    const auto folder = freshFolder ("other-user");
    const OpenToOthers open (folder);

    for (const auto& [mode, writable] : { std::pair { (mode_t) 0644, false }, std::pair { (mode_t) 0666, true } })
    {
        SCOPED_TRACE (std::to_string (mode));
        const auto target = fileIn (folder, "P" + juce::String ((int) mode) + ".vlpreset");
        ASSERT_TRUE (target.replaceWithText ("old"));
        ASSERT_EQ (chmod (target.getFullPathName().toRawUTF8(), mode), 0);

        const auto child = fork();
        ASSERT_GE (child, 0);

        if (child == 0)
            _exit (setgid (65534) == 0 && setuid (65534) == 0 && vl::replaceFileWithText (target, "new").wasOk() ? 0 : 1);

        int status = 0;
        ASSERT_EQ (waitpid (child, &status, 0), child);
        EXPECT_EQ (WIFEXITED (status) && WEXITSTATUS (status) == 0, writable);
        EXPECT_EQ (target.loadFileAsString(), writable ? "new" : "old");
        EXPECT_EQ (modeOf (target) & 07777, mode);
    }
}
} // namespace
