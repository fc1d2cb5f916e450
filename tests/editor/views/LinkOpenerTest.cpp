// The desktop's opener runs xdg-open with the address as its one argument and no shell. The
// test puts a stand-in xdg-open first on PATH that writes down what it was given; no browser
// ever starts.
#include "editor/views/LinkOpener.h"

#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace
{
/** PATH holding only a folder with a stand-in xdg-open (or none), for the test's life. */
class FakeDesktop
{
public:
    explicit FakeDesktop (bool withOpener)
        : folder (ombrex::test::makeTempFolder ("desktop")), path ("PATH", (folder + ":/usr/bin:/bin").c_str())
    {
        if (withOpener)
        {
            const auto script = folder + "/xdg-open";
            std::ofstream (script) << "#!/bin/sh\n"
                                      "{ printf '%s\\n' \"$#\"; printf '%s' \"$1\"; } > '"
                                   << folder << "/args.part'\n"
                                                "mv '" << folder << "/args.part' '" << folder << "/args'\n";
            ::chmod (script.c_str(), 0755);
        }
    }

    /** What the stand-in was called with: the number of arguments, a line break, the first. */
    std::string arguments (int timeoutMs = 10000) const
    {
        const auto file = folder + "/args";
        for (int waited = 0; waited < timeoutMs; waited += 10)
        {
            std::ifstream in (file);
            if (in)
            {
                std::stringstream content;
                content << in.rdbuf();
                return content.str();
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
        return "(never called)";
    }

    const std::string folder;

private:
    ombrex::test::ScopedEnvironmentVariable path;
};

/** Every child process of this one, a zombie not yet reaped included. */
std::set<int> childrenOfThisProcess()
{
    std::set<int> children;
    for (const auto& task : std::filesystem::directory_iterator ("/proc/self/task"))
    {
        std::ifstream list (task.path() / "children");
        for (int pid = 0; list >> pid;)
            children.insert (pid);
    }
    return children;
}

bool exists (const std::string& path)
{
    struct stat info;
    return ::stat (path.c_str(), &info) == 0;
}
} // namespace

TEST (LinkOpener, HandsTheAddressOverAsOneArgumentWithoutAShell)
{
    FakeDesktop desktop (true);
    const auto witness = desktop.folder + "/ran";
    const std::string address = "mailto:s@x.example?subject=a b&body=$(touch " + witness + ");touch " + witness
                                + " `touch " + witness + "` 'q' \"d\" * ~";

    const auto childrenBefore = childrenOfThisProcess();
    ASSERT_TRUE (systemLinkOpener().open (juce::String (address)));
    const auto childrenAfter = childrenOfThisProcess();
    EXPECT_EQ (desktop.arguments(), "1\n" + address);
    EXPECT_FALSE (exists (witness));

    // The opener's own child is reaped before open returns, and the detached xdg-open is not
    // ours: the children this process had before (a private X server, say) are all it has.
    EXPECT_EQ (childrenAfter, childrenBefore);
}

TEST (LinkOpener, WithoutXdgOpenNothingOpens)
{
    FakeDesktop desktop (false);
    ::setenv ("PATH", desktop.folder.c_str(), 1);
    EXPECT_FALSE (systemLinkOpener().open ("https://www.velloran.example/"));
    EXPECT_FALSE (exists (desktop.folder + "/args"));
}
