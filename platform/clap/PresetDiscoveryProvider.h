#pragma once

#include "platform/clap/abi/PresetExtensions.h"

#include <cstdint>

namespace vl::clap
{
/** Base of a CLAP preset-discovery provider: holds the provider record that the host sees,
    the indexer it was created for and whether the host has initialised it. The record's
    entry points forward to init(), getMetadata() and getExtension(); destroy deletes the
    object. A host that calls init twice, destroy twice, or get_metadata / get_extension
    before init gets one line on standard error (the last two are still forwarded).

    Create the derived object with new and hand provider() to the host. */
class PresetDiscoveryProvider
{
public:
    PresetDiscoveryProvider (const clap_preset_discovery_provider_descriptor_t* descriptor,
                             const clap_preset_discovery_indexer_t* indexer);
    virtual ~PresetDiscoveryProvider();

    PresetDiscoveryProvider (const PresetDiscoveryProvider&) = delete;
    PresetDiscoveryProvider& operator= (const PresetDiscoveryProvider&) = delete;

    /** The record to hand to the host. */
    const clap_preset_discovery_provider_t* provider() const noexcept { return &record; }

protected:
    /** Declares file types and locations through the indexer. */
    virtual bool init() = 0;

    /** Reports the presets found at one location to the receiver. */
    virtual bool getMetadata (uint32_t locationKind, const char* location,
                              const clap_preset_discovery_metadata_receiver_t* receiver) = 0;

    virtual const void* getExtension (const char* extensionId);

    const clap_preset_discovery_indexer_t* const indexer;
    bool initialised = false;

private:
    static PresetDiscoveryProvider* recover (const clap_preset_discovery_provider_t* provider, const char* call);
    static bool clapInit (const clap_preset_discovery_provider_t* provider);
    static void clapDestroy (const clap_preset_discovery_provider_t* provider);
    static bool clapGetMetadata (const clap_preset_discovery_provider_t* provider, uint32_t locationKind,
                                 const char* location, const clap_preset_discovery_metadata_receiver_t* receiver);
    static const void* clapGetExtension (const clap_preset_discovery_provider_t* provider, const char* extensionId);

    clap_preset_discovery_provider_t record;
};
} // namespace vl::clap
