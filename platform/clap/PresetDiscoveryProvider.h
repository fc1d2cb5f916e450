#pragma once

#include "platform/clap/EntryPoints.h"
#include "platform/clap/abi/PresetExtensions.h"

#include <cstdint>

namespace vl::clap
{
/** Base of a CLAP preset-discovery provider: holds the provider record that the host sees,
    the indexer it was created for and whether the host has initialised it. The record's
    entry points (made in PresetDiscoveryProvider.cpp from one description, EntryPoints.h)
    forward to init(), getMetadata() and getExtension(); destroy deletes the object. A host
    that calls init twice, destroy twice, or get_metadata / get_extension before init gets one
    line on standard error (the last two are still answered).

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

    /** The provider's extension of this id, or null (the default: none). */
    virtual const void* getExtension (const char* extensionId);

    const clap_preset_discovery_indexer_t* const indexer;

private:
    friend struct ProviderEntries;
    template <typename, typename, bool, typename...>
    friend struct EntryPoint;

    // For the entry points.
    using Handle = const clap_preset_discovery_provider_t*;
    /** The live provider behind a record, or null (reported). */
    static PresetDiscoveryProvider* recover (Handle provider, const EntryCall& call);
    /** Reports a call before init; the call is answered all the same. */
    bool readyFor (const EntryCall& call);

    bool initOnce (const EntryCall& call);
    void destroy();

    clap_preset_discovery_provider_t record;
    bool initialised = false;
};
} // namespace vl::clap
