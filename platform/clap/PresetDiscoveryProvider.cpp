/*
 * Connects each provider object to the C record the host holds and guards every entry point. A
 * process-wide set of live record addresses is filled in the constructor and emptied in the
 * destructor, so recover refuses a null, unknown or already destroyed handle before it reads
 * provider_data. The entry table routes init to initOnce, destroy to destroy, and get_metadata and
 * get_extension, marked afterInit, to the virtuals. readyFor reports a call before init but still
 * returns true.
 */
#include "platform/clap/PresetDiscoveryProvider.h"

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
        // Built on first use, and C++11 makes that initialisation thread-safe, so providers made
        // on any thread share one set.
        static LiveProviders live;
        return live;
    }

    bool isLive (const clap_preset_discovery_provider_t* record)
    {
        auto& live = liveProviders();
        const std::lock_guard<std::mutex> guard (live.lock);
        // The address is only compared, never read through, so looking up a destroyed record
        // touches none of its memory.
        return live.records.count (record) != 0;
    }
} // namespace

struct ProviderEntries
{
    using P = PresetDiscoveryProvider;

    static constexpr auto provider = entries (entry ("preset provider init", &P::initOnce),
                                              entry ("preset provider destroy", &P::destroy, EntryLife::ends),
                                              entry ("preset provider get_metadata", &P::getMetadata,
                                                     EntryLife::afterInit),
                                              entry ("preset provider get_extension", &P::getExtension,
                                                     EntryLife::afterInit));
};

PresetDiscoveryProvider::PresetDiscoveryProvider (const clap_preset_discovery_provider_descriptor_t* descriptor,
                                                  const clap_preset_discovery_indexer_t* indexerIn)
    : indexer (indexerIn),
      record (makeRecord<clap_preset_discovery_provider_t, ProviderEntries::provider> (descriptor,
                                                                                     static_cast<void*> (this)))
{
    auto& live = liveProviders();
    const std::lock_guard<std::mutex> guard (live.lock);
    // Registered by the address of the member record, which is the pointer the host holds; copying
    // is deleted, so this address stays the registered one.
    live.records.insert (&record);
}

PresetDiscoveryProvider::~PresetDiscoveryProvider()
{
    auto& live = liveProviders();
    const std::lock_guard<std::mutex> guard (live.lock);
    // Removed before the object's memory goes, so any later call with this handle fails in
    // recover.
    live.records.erase (&record);
}

PresetDiscoveryProvider* PresetDiscoveryProvider::recover (Handle provider, const EntryCall& call)
{
    if (provider == nullptr)
    {
        call.misuse ("null provider");
        return nullptr;
    }

    if (! isLive (provider))
    {
        // On the destroy entry an unknown handle is reported as a second destroy.
        call.misuse (call.life == EntryLife::ends ? "called twice" : "provider already destroyed or unknown");
        return nullptr;
    }

    // provider_data holds the this pointer the constructor passed to makeRecord.
    return static_cast<PresetDiscoveryProvider*> (provider->provider_data);
}

bool PresetDiscoveryProvider::readyFor (const EntryCall& call)
{
    if (! initialised)
        call.misuse ("called before init");

    // Only reports: the call is answered all the same.
    return true;
}

bool PresetDiscoveryProvider::initOnce (const EntryCall& call)
{
    if (initialised)
    {
        call.misuse ("called twice");
        // Reaching here means the first init succeeded, so answering true again matches it; init()
        // is not run a second time.
        return true;
    }

    // A failed init leaves initialised false, so a later init runs init() again.
    initialised = init();
    return initialised;
}

void PresetDiscoveryProvider::destroy()
{
    // The virtual destructor runs the derived one and then drops the record from the live set; no
    // member may be touched after this.
    delete this;
}

const void* PresetDiscoveryProvider::getExtension (const char*)
{
    return nullptr;
}
} // namespace vl::clap
