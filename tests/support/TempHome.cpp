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
struct TempHomeFolder
{
    TempHomeFolder()
    {
        auto base = std::filesystem::temp_directory_path() / "ombrex-test-XXXXXX";
        std::string pattern = base.string();
        if (mkdtemp (pattern.data()) == nullptr)
            throw std::runtime_error ("cannot create a temporary home folder");
        path = pattern;
        std::filesystem::create_directories (path + "/.local/share");
        setenv ("HOME", path.c_str(), 1);
        setenv ("XDG_DATA_HOME", (path + "/.local/share").c_str(), 1);
    }

    ~TempHomeFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all (path, ignored);
    }

    std::string path;
};

TempHomeFolder& folder()
{
    static TempHomeFolder instance;
    return instance;
}
} // namespace

const std::string& tempHome() { return folder().path; }

std::string makeTempFolder (const std::string& nameHint)
{
    std::string pattern = tempHome() + "/" + nameHint + "-XXXXXX";
    if (mkdtemp (pattern.data()) == nullptr)
        throw std::runtime_error ("cannot create a temporary folder");
    return pattern;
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
    result.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    return result;
}
} // namespace ombrex::test
