/*
 * Checks that the CLAP record a PresetDiscoveryProvider hands out forwards each host entry point
 * to the matching virtual method, and that misuse is reported on stderr. CountingProvider tallies
 * every forwarded call in a Calls struct owned by the test, so the counts can still be read after
 * the provider is gone. One provider goes through these steps in order: calls before init, a
 * second init, an ordinary call, destroy, and calls after destroy.
 */
#include "platform/clap/PresetDiscoveryProvider.h"

#include <gtest/gtest.h>

namespace
{
// The provider's record must point at this very descriptor, since the test compares addresses
// rather than contents.
const clap_preset_discovery_provider_descriptor_t descriptor { CLAP_VERSION_INIT, "test.provider", "Test", "Tests" };

struct Calls
{
    // Each counter grows once per call that the record forwards. destroyed counts destructor runs,
    // so a second destroy that reached the object would show as 2.
    int init = 0, metadata = 0, extension = 0, destroyed = 0;
};

class CountingProvider final : public vl::clap::PresetDiscoveryProvider
{
public:
    CountingProvider (const clap_preset_discovery_indexer_t* indexerIn, Calls& callsIn)
        : PresetDiscoveryProvider (&descriptor, indexerIn), calls (callsIn) {}
    ~CountingProvider() override { ++calls.destroyed; }

    bool init() override { ++calls.init; return true; }
    bool getMetadata (uint32_t, const char*, const clap_preset_discovery_metadata_receiver_t*) override
    {
        ++calls.metadata;
        return true;
    }
    const void* getExtension (const char*) override { ++calls.extension; return nullptr; }

    // This is a reference, so the counts outlive the provider, which is deleted through the
    // record's destroy.
    Calls& calls;
};
} // namespace

TEST (PresetDiscoveryProvider, EntryPointsForwardAndMisuseIsReported)
{
    Calls calls;
    const clap_preset_discovery_indexer_t indexer {};
    // The test creates this with new and never deletes it. The record's destroy entry point runs
    // the destructor, as the counter checks below.
    const auto* record = (new CountingProvider (&indexer, calls))->provider();
    EXPECT_EQ (record->desc, &descriptor);

    // Before init: reported, still forwarded.
    testing::internal::CaptureStderr();
    EXPECT_TRUE (record->get_metadata (record, CLAP_PRESET_DISCOVERY_LOCATION_FILE, "/x", nullptr));
    EXPECT_EQ (record->get_extension (record, "ext"), nullptr);
    auto output = testing::internal::GetCapturedStderr();
    EXPECT_NE (output.find ("get_metadata: called before init"), std::string::npos);
    EXPECT_NE (output.find ("get_extension: called before init"), std::string::npos);
    // One count each shows that the early calls were forwarded even though they were reported.
    EXPECT_EQ (calls.metadata, 1);
    EXPECT_EQ (calls.extension, 1);

    EXPECT_TRUE (record->init (record));
    testing::internal::CaptureStderr();
    // The repeated init is not forwarded, so the counter stays at one, yet the call still answers
    // true.
    EXPECT_TRUE (record->init (record));
    EXPECT_NE (testing::internal::GetCapturedStderr().find ("init: called twice"), std::string::npos);
    EXPECT_EQ (calls.init, 1);

    testing::internal::CaptureStderr();
    EXPECT_TRUE (record->get_metadata (record, CLAP_PRESET_DISCOVERY_LOCATION_FILE, "/x", nullptr));
    // After init, an ordinary call writes nothing to stderr.
    EXPECT_EQ (testing::internal::GetCapturedStderr(), "");

    // The host keeps the entry points it read; the record itself goes with the provider.
    const auto entryPoints = *record;
    entryPoints.destroy (record);
    EXPECT_EQ (calls.destroyed, 1);

    // A second destroy, or any later call, touches nothing.
    testing::internal::CaptureStderr();
    entryPoints.destroy (record);
    // After destroy the call answers false, and the destructor count stays at one.
    EXPECT_FALSE (entryPoints.init (record));
    output = testing::internal::GetCapturedStderr();
    EXPECT_NE (output.find ("destroy: called twice"), std::string::npos);
    EXPECT_EQ (calls.destroyed, 1);
}
