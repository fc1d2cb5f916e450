// ombrex-host: a small command-line CLAP host for checking and listening to a plug-in.
#include "tools/host/CommandLine.h"
#include "tools/host/Commands.h"

#include <cstdio>

int main (int argc, char** argv)
{
    using namespace ombrex::host;
    // Drops the program name, so args holds only the user's arguments.
    const std::vector<std::string> args (argv + 1, argv + argc);
    if (args.empty())
    {
        std::fputs (usageText(), stdout);
        // Both a bare call and a parse error exit with 2 after the usage text. Otherwise the
        // result of the chosen command is returned.
        return 2;
    }
    const auto parsed = parseCommandLine (args);
    if (! parsed.error.empty())
    {
        std::fprintf (stderr, "ombrex-host: %s\n\n%s", parsed.error.c_str(), usageText());
        return 2;
    }
    switch (parsed.options.command)
    {
        case Options::Command::info: return runInfo (parsed.options);
        case Options::Command::render: return runRender (parsed.options);
        case Options::Command::state: return runState (parsed.options);
        case Options::Command::index: return runIndex (parsed.options);
        case Options::Command::gui: return runGui (parsed.options);
        case Options::Command::race: return runRace (parsed.options);
    }
    // Reached only if command holds a value that none of the cases lists.
    return 2;
}
