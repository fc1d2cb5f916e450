// What a write or an extraction leaves when its process dies is removed by the next cleaner;
// what another process is still writing, and every name that is not ours, stays.
#include "core/presetfiles/SafeZip.h"
#include "core/state/AtomicFileWrite.h"
#include "core/state/Leftovers.h"
#include "tests/core/presetfiles/ZipFixtures.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using namespace ombrex::test;

/** A process that runs `work` and stops where work calls the pause it is given: it tells the
    parent, then waits for the word to go on (or to be killed there). */
class PausedChild
{
public:
    using Work = std::function<bool (const std::function<void()>& pause)>;

    explicit PausedChild (const Work& work)
    {
        int ready[2], go[2];
        EXPECT_EQ (pipe (ready), 0);
        EXPECT_EQ (pipe (go), 0);
        pid = fork();

        if (pid == 0)
        {
            ::close (ready[0]);
            ::close (go[1]);
            const auto pause = [&]
            {
                char c = 'p';
                [[maybe_unused]] const auto told = ::write (ready[1], &c, 1);
                [[maybe_unused]] const auto heard = ::read (go[0], &c, 1);
            };
            _exit (work (pause) ? 0 : 1);
        }

        ::close (ready[1]);
        ::close (go[0]);
        readyFrom = ready[0];
        goTo = go[1];
    }

    ~PausedChild()
    {
        if (pid > 0)
            kill();

        ::close (readyFrom);
        ::close (goTo);
    }

    /** True once the child stands at its pause (false when it ended before). */
    bool waitUntilPaused()
    {
        char c = 0;
        return ::read (readyFrom, &c, 1) == 1;
    }

    /** Lets the child go on and returns whether its work succeeded. */
    bool resumeAndWait()
    {
        const char c = 'g';
        [[maybe_unused]] const auto told = ::write (goTo, &c, 1);
        int status = 0;
        ::waitpid (pid, &status, 0);
        pid = -1;
        return WIFEXITED (status) && WEXITSTATUS (status) == 0;
    }

    void kill()
    {
        ::kill (pid, SIGKILL);
        ::waitpid (pid, nullptr, 0);
        pid = -1;
    }

private:
    pid_t pid = -1;
    int readyFrom = -1, goTo = -1;
};

// Entries of every kind of name, abandoned (nobody holds them): only ours go, folders with all
// they hold; a link of one of our names is left, and so is what it leads to.
TEST (Leftovers, OnlyOurOwnNamesAreRemoved)
{
    const auto folder = freshFolder ("names");
    const auto outside = freshFolder ("outside");
    ASSERT_TRUE (outside.getChildFile ("keep.vlpreset").replaceWithText ("keep"));

    struct Case { juce::String name; bool isFolder; bool ours; };
    const Case cases[] = {
        { ".Default.vlpreset.0123456789abcdef.tmp", false, true },
        { ".favorites.xml.fedcba9876543210.tmp", false, true },
        { "." + juce::String::repeatedString ("n", 40) + ".0000000000000000.tmp", false, true },
        { ".importing", true, true },
        { ".importing(2)", true, true },
        { ".unpacking", true, true },
        { ".unpacking(12)", true, true },
        { ".Default.vlpreset.0123456789ABCDEF.tmp", false, false },
        { ".Default.vlpreset.0123456789abcde.tmp", false, false },
        { "." + juce::String::repeatedString ("n", 41) + ".0000000000000000.tmp", false, false },
        { "Default.vlpreset.0123456789abcdef.tmp", false, false },
        { ".importing2", true, false },
        { ".importing(x)", true, false },
        { ".importing(2", true, false },
        { ".unpacking-old", true, false },
        { ".favorites.lock", false, false },
        { "favorites-unreadable.xml", false, false },
        { ".notes", false, false },
    };

    juce::StringArray kept;

    for (const auto& c : cases)
    {
        const auto entry = folder.getChildFile (c.name);

        if (c.isFolder)
            ASSERT_TRUE (entry.getChildFile ("Inner/P.vlpreset").create().wasOk()) << c.name;
        else
            ASSERT_TRUE (entry.replaceWithText ("x")) << c.name;

        if (! c.ours)
            kept.add (c.name);
    }

    ASSERT_TRUE (outside.createSymbolicLink (folder.getChildFile (".unpacking(3)"), true));
    kept.add (".unpacking(3)");
    kept.sort (false);

    vl::removeAbandonedIn (folder);

    EXPECT_EQ (namesIn (folder), kept);
    EXPECT_EQ (namesIn (outside), juce::StringArray ("keep.vlpreset"));
}

// Another process in the middle of a save (the writer's temporary file) or of an extraction (its
// staging folder): a cleaner leaves it while that process lives, and the work ends as it
// would have; once the process is killed there, the next cleaner removes what it left, and the
// target keeps what it had.
TEST (Leftovers, WhatAnotherProcessIsWritingStaysAndWhatAKilledOneLeftGoes)
{
    const auto archive = makeZip ({ { "Pack/", "" }, { "Pack/One.vlpreset", "one" }, { "Pack/Two.vlpreset", "two" } });

    struct Kind
    {
        const char* name;
        std::function<bool (const juce::File& folder, const std::function<void()>& pause)> work;
        juce::StringArray afterwards; // the folder once the work has ended
    };

    const Kind kinds[] = {
        { "a save", [] (const juce::File& folder, const std::function<void()>& pause)
          {
              return vl::replaceFileAtomically (folder.getChildFile ("P.vlpreset"), [&] (juce::OutputStream& out)
              {
                  out << "new ";
                  pause();
                  out << "content";
                  return true;
              }).wasOk();
          }, { "P.vlpreset" } },
        { "an extraction", [&archive] (const juce::File& folder, const std::function<void()>& pause)
          {
              juce::ZipFile zip (new juce::MemoryInputStream (archive, false), true);
              vl::SafeZipOptions options;
              auto paused = false;
              options.shouldStop = [&]
              {
                  if (! std::exchange (paused, true))
                      pause();

                  return false;
              };
              return vl::extractZipSafely (zip, folder, options).result.wasOk();
          }, { "P.vlpreset", "Pack" } },
    };

    for (const auto& kind : kinds)
    {
        for (const bool killed : { false, true })
        {
            SCOPED_TRACE (juce::String (kind.name) + (killed ? ", killed" : ", finished"));
            const auto folder = freshFolder ("writing");
            const auto target = folder.getChildFile ("P.vlpreset");
            ASSERT_TRUE (target.replaceWithText ("old"));

            PausedChild child ([&] (const std::function<void()>& pause) { return kind.work (folder, pause); });
            ASSERT_TRUE (child.waitUntilPaused());

            const auto during = namesIn (folder);
            ASSERT_EQ (during.size(), 2) << during.joinIntoString (" ");
            const auto leftover = folder.getChildFile (during[0] == "P.vlpreset" ? during[1] : during[0]);
            EXPECT_TRUE (vl::isLeftoverName (leftover.getFileName())) << leftover.getFileName();

            vl::removeAbandonedIn (folder);
            EXPECT_EQ (namesIn (folder), during) << "removed while its process was writing it";

            if (! killed)
            {
                EXPECT_TRUE (child.resumeAndWait());
                EXPECT_EQ (namesIn (folder), kind.afterwards);
                continue;
            }

            child.kill();
            EXPECT_EQ (namesIn (folder), during);
            vl::removeAbandonedIn (folder);
            EXPECT_EQ (namesIn (folder), juce::StringArray ("P.vlpreset"));
            EXPECT_EQ (target.loadFileAsString(), "old");
        }
    }
}
} // namespace
