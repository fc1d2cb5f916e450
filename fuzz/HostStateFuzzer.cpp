// Host state: the bytes a host hands to "clap.state" load, streamed to the plug-in as a host
// streams them. A load that answers true must have applied a settings document, which saves
// and loads again to the same values; one that answers false must have changed no parameter.
#include "fuzz/support/FuzzSupport.h"

using namespace ombrex::fuzz;

void ombrex::fuzz::prepareTarget()
{
    PluginUnderTest::instance();
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto& plugin = PluginUnderTest::instance();
    const auto& state = plugin.extension<clap_plugin_state_t> (CLAP_EXT_STATE);
    const auto before = plugin.parameterValues();

    ByteStream in (data, size);
    const bool loaded = state.load (plugin.plugin(), in.stream());
    plugin.serviceMainThread();

    const auto after = plugin.parameterValues();
    plugin.requireValuesInRange (after);

    if (! loaded)
    {
        plugin.requireSameValues (before, after, "a refused state changed parameters");
        return 0;
    }

    CollectingStream saved;
    require (state.save (plugin.plugin(), saved.stream()), "state.save after a load");

    ByteStream again (saved.bytes().getData(), saved.bytes().getSize());
    require (state.load (plugin.plugin(), again.stream()), "a state the plug-in saved was refused");
    plugin.serviceMainThread();
    plugin.requireSameValues (after, plugin.parameterValues(), "a saved state loaded back to other values");
    return 0;
}
