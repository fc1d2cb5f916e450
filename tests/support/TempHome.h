#pragma once

#include <string>

namespace ombrex::test
{
/** The temporary folder that HOME and XDG_DATA_HOME point at for the running test: a fresh
    one for each test of the process, so that what one test leaves in its home (the globals
    file, presets) never reaches the next. All are removed when the process ends. */
const std::string& tempHome();

/** Points HOME and XDG_DATA_HOME at a new, empty home folder (TestMain does so before each
    test). */
void useFreshTempHome();

/** A fresh, empty folder below tempHome(), for a test that needs one of its own. */
std::string makeTempFolder (const std::string& nameHint);

/** Runs a command through the shell and returns its exit status and everything it printed
    (standard output and standard error together). */
struct CommandResult
{
    int exitCode = -1;
    std::string output;
};
CommandResult runCommand (const std::string& command);
} // namespace ombrex::test
