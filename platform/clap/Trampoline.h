#pragma once

#include "platform/clap/PluginAdapter.h"

namespace vl::clap
{
/** The one shape of every entry point of the plug-in record and its extensions: recover the
    adapter (null plug-in records are reported) and run the call, or give the fallback. */
template <typename Result, typename Call>
Result forwardCall (const clap_plugin_t* plugin, const char* name, Result fallback, Call&& call)
{
    auto* adapter = PluginAdapter::from (plugin, name);
    return adapter != nullptr ? call (*adapter) : fallback;
}

template <typename Call>
void forwardCall (const clap_plugin_t* plugin, const char* name, Call&& call)
{
    if (auto* adapter = PluginAdapter::from (plugin, name))
        call (*adapter);
}
} // namespace vl::clap
