#include "platform/clap/PresetDiscoveryProvider.h"

#include "platform/clap/EntryPoints.h"
#include "platform/clap/HostMisuse.h"

#include <mutex>
#include <set>

namespace vl::clap
{
namespace
{
    // The providers alive in this process. A provider the host has already destroyed is not
    // here, so a second destroy (or any later call) is refused before the memory is touched.
    struct LiveProviders
    {
        std::mutex lock;
        std::set<const clap_preset_discovery_provider_t*> records;
    };

    LiveProviders& liveProviders()
    {
        static LiveProviders live;
        return live;
    }

    bool isLive (const clap_preset_discovery_provider_t* record)
    {
        auto& live = liveProviders();
        const std::lock_guard<std::mutex> guard (live.lock);
        return live.records.count (record) != 0;
    }
} // namespace

PresetDiscoveryProvider::PresetDiscoveryProvider (const clap_preset_discovery_provider_descriptor_t* descriptor,
                                                  const clap_preset_discovery_indexer_t* indexerIn)
    : indexer (indexerIn),
      record { descriptor, this, clapInit, clapDestroy, clapGetMetadata, clapGetExtension }
{
    auto& live = liveProviders();
    const std::lock_guard<std::mutex> guard (live.lock);
    live.records.insert (&record);
}

PresetDiscoveryProvider::~PresetDiscoveryProvider()
{
    auto& live = liveProviders();
    const std::lock_guard<std::mutex> guard (live.lock);
    live.records.erase (&record);
}

const void* PresetDiscoveryProvider::getExtension (const char*)
{
    return nullptr;
}

PresetDiscoveryProvider* PresetDiscoveryProvider::recover (const clap_preset_discovery_provider_t* provider,
                                                           const char* call)
{
    if (provider == nullptr)
    {
        reportHostMisuse (call, "null provider");
        return nullptr;
    }

    if (! isLive (provider))
    {
        reportHostMisuse (call, "provider already destroyed or unknown");
        return nullptr;
    }

    return static_cast<PresetDiscoveryProvider*> (provider->provider_data);
}

bool PresetDiscoveryProvider::clapInit (const clap_preset_discovery_provider_t* provider)
{
    auto* self = recover (provider, "preset provider init");

    if (self == nullptr)
        return false;

    if (self->initialised)
    {
        reportHostMisuse ("preset provider init", "called twice");
        return true;
    }

    self->initialised = guardedCall ("preset provider init", "the call failed", [self] { return self->init(); });
    return self->initialised;
}

void PresetDiscoveryProvider::clapDestroy (const clap_preset_discovery_provider_t* provider)
{
    if (provider == nullptr)
    {
        reportHostMisuse ("preset provider destroy", "null provider");
        return;
    }

    if (! isLive (provider))
    {
        reportHostMisuse ("preset provider destroy", "called twice");
        return;
    }

    delete static_cast<PresetDiscoveryProvider*> (provider->provider_data);
}

bool PresetDiscoveryProvider::clapGetMetadata (const clap_preset_discovery_provider_t* provider, uint32_t locationKind,
                                               const char* location,
                                               const clap_preset_discovery_metadata_receiver_t* receiver)
{
    auto* self = recover (provider, "preset provider get_metadata");

    if (self == nullptr)
        return false;

    if (! self->initialised)
        reportHostMisuse ("preset provider get_metadata", "called before init");

    return guardedCall ("preset provider get_metadata", "the call failed",
                        [&] { return self->getMetadata (locationKind, location, receiver); });
}

const void* PresetDiscoveryProvider::clapGetExtension (const clap_preset_discovery_provider_t* provider,
                                                       const char* extensionId)
{
    auto* self = recover (provider, "preset provider get_extension");

    if (self == nullptr)
        return nullptr;

    if (! self->initialised)
        reportHostMisuse ("preset provider get_extension", "called before init");

    return guardedCall ("preset provider get_extension", "the call failed",
                        [&] { return self->getExtension (extensionId); });
}
} // namespace vl::clap
