// The library's one exported symbol: the CLAP entry record, with the plug-in factory and the
// preset-discovery factory.
#include "core/processor/OmbrexAudioProcessor.h"
#include "core/entry/OmbrexDescriptors.h"
#include "core/provider/OmbrexPresetProvider.h"
#include "platform/clap/EntryPoints.h"
#include "platform/clap/GuiSupport.h"
#include "platform/clap/PluginAdapter.h"

#include <cstring>
#include <iostream>

namespace
{
// Null-safe compare: a null string from the host never matches, so the lookups below return
// nullptr instead of passing null to strcmp. The second argument is always one of the constants
// below.
bool equal (const char* a, const char* b)
{
    return a != nullptr && std::strcmp (a, b) == 0;
}

//==============================================================================
uint32_t getPluginCount (const clap_plugin_factory_t*)
{
    // One plug-in only; getPluginDescriptor returns that one descriptor for whatever index it is
    // given.
    return 1;
}

const clap_plugin_descriptor_t* getPluginDescriptor (const clap_plugin_factory_t*, uint32_t)
{
    return &OmbrexDescriptors::plugin;
}

// Handed to PluginAdapter::create as the way to build the audio processor for each new instance.
std::unique_ptr<juce::AudioProcessor> makeProcessor()
{
    return std::make_unique<OmbrexAudioProcessor>();
}

const clap_plugin_t* createPlugin (const clap_plugin_factory_t*, const clap_host_t* host, const char* pluginId)
{
    // Held while the instance is built; the instance then holds a count of its own.
    const vl::clap::ScopedGuiSupport guiSupport;

    // A null or unknown id logs the requested and expected ids to stdout, then returns nullptr so
    // the host sees the creation fail.
    if (! equal (pluginId, OmbrexDescriptors::pluginId))
    {
        std::cout << "Warning: CLAP asked for plugin_id '" << (pluginId != nullptr ? pluginId : "")
                  << "' and JuceCLAPWrapper ID is '" << OmbrexDescriptors::pluginId << "'" << std::endl;
        return nullptr;
    }

    return vl::clap::PluginAdapter::create (host, OmbrexDescriptors::plugin, makeProcessor);
}

// Aggregate order follows clap_plugin_factory_t: count, descriptor, create.
const clap_plugin_factory_t pluginFactory { getPluginCount, getPluginDescriptor, createPlugin };

//==============================================================================
uint32_t getProviderCount (const clap_preset_discovery_factory_t*)
{
    return 1;
}

const clap_preset_discovery_provider_descriptor_t* getProviderDescriptor (const clap_preset_discovery_factory_t*,
                                                                          uint32_t index)
{
    // Only index 0 exists, matching getProviderCount; any other index gets nullptr.
    return index == 0 ? &OmbrexDescriptors::presetProvider : nullptr;
}

const clap_preset_discovery_provider_t* createProvider (const clap_preset_discovery_factory_t*,
                                                        const clap_preset_discovery_indexer_t* indexer,
                                                        const char* providerId)
{
    // Both a host indexer and the exact provider id are required; otherwise no provider is made.
    if (indexer == nullptr || ! equal (providerId, OmbrexDescriptors::presetProviderId))
        return nullptr;

    // Creation runs inside vl::clap::guardedCall, given the plug-in name and the message for a
    // failure.
    return vl::clap::guardedCall ("Ombrex", "the preset provider could not be created",
                                  [indexer] { return createOmbrexPresetProvider (indexer); });
}

const clap_preset_discovery_factory_t presetDiscoveryFactory { getProviderCount, getProviderDescriptor, createProvider };

//==============================================================================
bool entryInit (const char*)
{
    // No library-wide setup is needed, so init always succeeds and entryDeinit has nothing to
    // undo.
    return true;
}

void entryDeinit()
{
}

const void* getFactory (const char* factoryId)
{
    if (equal (factoryId, CLAP_PLUGIN_FACTORY_ID))
        return &pluginFactory;

    // The current and the compatibility preset-discovery ids both lead to the same factory; any
    // other id, or null, gets nullptr.
    if (equal (factoryId, CLAP_PRESET_DISCOVERY_FACTORY_ID) || equal (factoryId, CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT))
        return &presetDiscoveryFactory;

    return nullptr;
}
} // namespace

// Default visibility keeps this symbol exported under the name the host looks up, and
// CLAP_VERSION_INIT stamps the CLAP version the headers declare.
extern "C" __attribute__ ((visibility ("default"))) const clap_plugin_entry_t clap_entry {
    CLAP_VERSION_INIT,
    entryInit,
    entryDeinit,
    getFactory,
};
