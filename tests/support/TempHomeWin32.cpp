// The Windows form of TempHome.cpp. Wine sets the application-data folders from its own
// registry, so the test's data folder is given to the plug-in through its test hook,
// OMBREX_TEST_DATA_FOLDER, beside HOME and XDG_DATA_HOME for the tests that name them.
#include "tests/support/TempHome.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>

namespace ombrex::test
{
namespace
{
// Stands in for mkdtemp: appends six random hex digits to the prefix and keeps the first name that
// create_directory makes. Because create_directory is false for a name already there, an existing
// folder is never reused; after 100 failures it throws.
std::string makeFolder (const std::string& prefix)
{
    // One generator for the process, seeded once, so each call continues one sequence rather than
    // restarting it.
    static std::mt19937_64 random { std::random_device{}() };

    for (int attempt = 0; attempt < 100; ++attempt)
    {
        char tag[16];
        // Masking to 24 bits fits six hex digits, e.g. 0x3a9f1c becomes "3a9f1c"; the width pads
        // smaller values with zeros.
        std::snprintf (tag, sizeof tag, "%06llx", (unsigned long long) (random() & 0xffffff));
        const auto path = prefix + tag;
        std::error_code error;

        if (std::filesystem::create_directory (path, error))
            return path;
    }

    throw std::runtime_error ("cannot create the temporary folder " + prefix);
}

struct TempHomeFolder
{
    TempHomeFolder() : base (makeFolder ((std::filesystem::temp_directory_path() / "ombrex-test-").string()))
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
        home = makeFolder (base + "\\home-");
        const auto data = home + "\\.local\\share";
        std::filesystem::create_directories (data);
        _putenv_s ("HOME", home.c_str());
        _putenv_s ("XDG_DATA_HOME", data.c_str());
        _putenv_s ("OMBREX_TEST_DATA_FOLDER", data.c_str());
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
    return makeFolder (tempHome() + "\\" + nameHint + "-");
}

CommandResult runCommand (const std::string& command)
{
    CommandResult result;
    // _popen hands the line to cmd /c, which drops the outermost pair of quotes; the extra pair
    // keeps intact a command that itself begins with a quoted program path.
    FILE* pipe = _popen (("\"" + command + " 2>&1\"").c_str(), "r");
    if (pipe == nullptr)
        return result;
    char buffer[4096];
    size_t n;
    while ((n = fread (buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append (buffer, n);
    // _pclose returns the command's exit code directly, or -1 on failure.
    result.exitCode = _pclose (pipe);
    return result;
}
} // namespace ombrex::test
