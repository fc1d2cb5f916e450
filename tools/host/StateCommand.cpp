#include "tools/host/Commands.h"
#include "tools/host/Output.h"
#include "tools/host/Session.h"

namespace ombrex::host
{
int runState (const Options& options)
{
    Session session;
    std::string error;
    if (! session.open (options.pluginPath, error))
        return fail (error);
    auto instance = session.createPrepared (options, error);
    if (instance == nullptr || ! printParameterValues (*instance, error))
        return fail (error);

    if (! options.stateOut.empty())
    {
        std::vector<uint8_t> state;
        if (! instance->saveState (state, error) || ! writeFile (options.stateOut, state, error))
            return fail (error);
        printRecord ("state-saved file=" + quote (options.stateOut) + " bytes=" + std::to_string (state.size()));
    }
    return 0;
}
} // namespace ombrex::host
