#include "tests/support/OwnDisplay.h"

#include "tests/support/PrivateXServer.h"
#include "tools/host/X11Host.h"

namespace ombrex::test
{
bool useOwnDisplay (std::string& problem)
{
    const auto& server = privateXServer();

    if (! server)
    {
        problem = server.problem;
        return false;
    }

    // A connection that made the desktop's atoms, kept for the process's life.
    static const auto desktop = ombrex::host::X11Host::open (problem);
    return desktop != nullptr;
}
} // namespace ombrex::test
