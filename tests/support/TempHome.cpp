/*
 * Keeps one temporary base folder per process, made on first use and removed with everything below
 * it at static destruction, and a home folder inside it that HOME and XDG_DATA_HOME name. Each
 * switch makes a new home beside the old ones rather than emptying one. Also runs shell commands
 * through popen, gathering their output and exit status.
 */
#include "tests/support/TempHome.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <sys/wait.h>

namespace ombrex::test
{
namespace
{
std::string makeFolder (const std::string& pattern)
{
    std::string path = pattern;
    // mkdtemp replaces the trailing XXXXXX in place, so the copy's buffer ends up holding the name
    // actually made.
    if (mkdtemp (path.data()) == nullptr)
        throw std::runtime_error ("cannot create the temporary folder " + pattern);
    return path;
}

/** The process's own temporary folder, removed when the process ends, and the home below it
    that HOME and XDG_DATA_HOME point at now. */
struct TempHomeFolder
{
    TempHomeFolder() : base (makeFolder ((std::filesystem::temp_directory_path() / "ombrex-test-XXXXXX").string()))
    {
        moveToFreshHome();
    }

    ~TempHomeFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all (base, ignored);
    }

    void moveToFreshHome()
    {
        home = makeFolder (base + "/home-XXXXXX");
        std::filesystem::create_directories (home + "/.local/share");
        setenv ("HOME", home.c_str(), 1);
        setenv ("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    }

    std::string base, home;
};

TempHomeFolder& folder()
{
    static TempHomeFolder instance;
    return instance;
}
} // namespace

const std::string& tempHome() { return folder().home; }

void useFreshTempHome() { folder().moveToFreshHome(); }

std::string makeTempFolder (const std::string& nameHint)
{
    return makeFolder (tempHome() + "/" + nameHint + "-XXXXXX");
}

CommandResult runCommand (const std::string& command)
{
    CommandResult result;
    FILE* pipe = popen ((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return result;
    char buffer[4096];
    size_t n;
    while ((n = fread (buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append (buffer, n);
    const int status = pclose (pipe);
    // Only a normal exit gives a status; a death by a signal gives -1, as does a failed popen.
    result.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    return result;
}
} // namespace ombrex::test
