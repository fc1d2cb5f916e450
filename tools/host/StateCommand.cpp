/*
 * Implements the state command: it opens the plug-in, builds a prepared instance and prints its
 * parameter values. When asked, it then reports the value each typed text maps to and saves the
 * instance's state to a file. Any failure returns through fail with the error text that the
 * failing call filled in.
 */
#include "tools/host/Commands.h"
#include "tools/host/Output.h"
#include "tools/host/Session.h"

#include <algorithm>

namespace ombrex::host
{
int runState (const Options& options)
{
    Session session;
    std::string error;
    if (! session.open (options.pluginPath, error))
        return fail (error);
    auto instance = session.createPrepared (options, error);
    // printParameterValues is only reached with a non-null instance, so this one check reports
    // whichever of the two calls failed.
    if (instance == nullptr || ! printParameterValues (*instance, error))
        return fail (error);

    if (! options.typedTexts.empty())
    {
        std::vector<clap_param_info_t> infos;
        if (! instance->parameterInfos (infos, error))
            return fail (error);
        for (const auto& [name, text] : options.typedTexts)
        {
            // A name must match exactly and the first match wins. An unknown name ends the command
            // before later texts and before any state is saved.
            const auto info = std::find_if (infos.begin(), infos.end(),
                                            [&] (const clap_param_info_t& p) { return name == p.name; });
            if (info == infos.end())
                return fail ("no parameter is named '" + name + "'");
            printRecord ("text-value name=" + quote (name) + " text=" + quote (text)
                         + " value=" + instance->valueOfText (info->id, text));
        }
    }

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
