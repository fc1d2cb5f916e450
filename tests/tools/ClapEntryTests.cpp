// The entry record and both factories of the built plug-in, loaded with dlopen as a host would.
#include "platform/clap/abi/Clap.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <sstream>
#include <string>

namespace
{
struct LoadedPlugin
{
    LoadedPlugin()
    {
        // RTLD_NOW resolves every symbol at load time, so an unresolved symbol makes dlopen fail
        // here rather than at a later call. RTLD_LOCAL keeps the library's symbols out of the
        // global namespace. On failure, handle stays null and the tests print dlerror as the
        // reason.
        handle = dlopen (OMBREX_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
        // entry stays null when either dlopen or dlsym failed. Each test asserts it is non-null
        // before use, because plugins() and presets() dereference it unchecked.
        entry = handle != nullptr ? static_cast<const clap_plugin_entry_t*> (dlsym (handle, "clap_entry")) : nullptr;
    }

    // Closing the library unmaps its code and data, so every descriptor, factory and instance
    // pointer taken through entry is only usable while this object lives.
    ~LoadedPlugin()
    {
        if (handle != nullptr)
            dlclose (handle);
    }

    // Asks the entry for the plug-in factory by its standard id. The result may be null, and
    // callers check it before use.
    const clap_plugin_factory_t* plugins() const
    {
        return static_cast<const clap_plugin_factory_t*> (entry->get_factory (CLAP_PLUGIN_FACTORY_ID));
    }

    const clap_preset_discovery_factory_t* presets() const
    {
        return static_cast<const clap_preset_discovery_factory_t*> (entry->get_factory (CLAP_PRESET_DISCOVERY_FACTORY_ID));
    }

    void* handle = nullptr;
    const clap_plugin_entry_t* entry = nullptr;
};

// A host that offers no extensions at all.
const clap_host_t bareHost {
    CLAP_VERSION_INIT, nullptr, "entry tests", "tests", "", "1",
    [] (const clap_host_t*, const char*) -> const void* { return nullptr; },
    [] (const clap_host_t*) {}, [] (const clap_host_t*) {}, [] (const clap_host_t*) {},
};

// An indexer whose callbacks accept every filetype, location and soundpack and offer no
// extensions. It serves only as a valid non-null indexer argument to the provider factory.
const clap_preset_discovery_indexer_t silentIndexer {
    CLAP_VERSION_INIT, "entry tests", "tests", "", "1", nullptr,
    [] (const clap_preset_discovery_indexer_t*, const clap_preset_discovery_filetype_t*) { return true; },
    [] (const clap_preset_discovery_indexer_t*, const clap_preset_discovery_location_t*) { return true; },
    [] (const clap_preset_discovery_indexer_t*, const clap_preset_discovery_soundpack_t*) { return true; },
    [] (const clap_preset_discovery_indexer_t*, const char*) -> const void* { return nullptr; },
};
} // namespace

TEST (ClapEntry, TheLibraryExportsTheEntryRecordAlone)
{
    // nm -D --defined-only lists the defined symbols of the dynamic table, one per line, with the
    // symbol name as the last space-separated field.
    const auto result = ombrex::test::runCommand (std::string ("nm -D --defined-only '") + OMBREX_PLUGIN_PATH + "'");
    ASSERT_EQ (result.exitCode, 0) << result.output;

    std::string symbols;
    std::istringstream lines (result.output);
    // Keeps only the last field of each non-empty line. On a line with no space, find_last_of
    // returns npos, and npos + 1 wraps to 0, so the whole line is kept. The joined names must
    // equal exactly one line, so any further exported symbol fails.
    for (std::string line; std::getline (lines, line);)
        if (! line.empty())
            symbols += line.substr (line.find_last_of (' ') + 1) + "\n";

    EXPECT_EQ (symbols, "clap_entry\n");
}

// A library that hosts dlopen gets thread-local storage only through the dynamic TLS path,
// which allocates on each new thread's first use: an audio thread of a host's pool would
// allocate. So the plug-in has none.
TEST (ClapEntry, TheLibraryHasNoThreadLocalStorage)
{
    // readelf -lW prints the program headers without wrapping. A LOAD segment shows the headers
    // were actually read; a TLS segment would mean the library has thread-local storage.
    const auto result = ombrex::test::runCommand (std::string ("readelf -lW '") + OMBREX_PLUGIN_PATH + "'");
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_NE (result.output.find ("LOAD"), std::string::npos) << result.output;
    EXPECT_EQ (result.output.find (" TLS "), std::string::npos) << result.output;
}

TEST (ClapEntry, EntryRecordAndDescriptors)
{
    LoadedPlugin plugin;
    ASSERT_NE (plugin.entry, nullptr) << dlerror();
    const auto& entry = *plugin.entry;
    EXPECT_EQ (entry.clap_version.major, 1u);
    EXPECT_EQ (entry.clap_version.minor, 2u);
    EXPECT_EQ (entry.clap_version.revision, 7u);
    // init must succeed both with a null path and with a path that does not exist.
    EXPECT_TRUE (entry.init (nullptr));
    EXPECT_TRUE (entry.init ("/nowhere/at/all.clap"));

    const auto* factory = plugin.plugins();
    ASSERT_NE (factory, nullptr);
    EXPECT_EQ (factory->get_plugin_count (factory), 1u);

    const auto* d = factory->get_plugin_descriptor (factory, 0);
    ASSERT_NE (d, nullptr);
    // An out-of-range index yields the same descriptor as index 0 rather than null, unlike the
    // preset factory's get_descriptor.
    EXPECT_EQ (factory->get_plugin_descriptor (factory, 5), d);
    EXPECT_EQ (d->clap_version.major, 1u);
    EXPECT_EQ (d->clap_version.minor, 2u);
    EXPECT_EQ (d->clap_version.revision, 7u);
    EXPECT_STREQ (d->id, "com.velloran.Ombrex");
    EXPECT_STREQ (d->name, "Ombrex");
    EXPECT_STREQ (d->vendor, "Velloran, Inc.");
    EXPECT_STREQ (d->url, OMBREX_VENDOR_URL);
    EXPECT_STREQ (d->manual_url, OMBREX_MANUAL_URL);
    EXPECT_STREQ (d->support_url, OMBREX_SUPPORT_URL);
    EXPECT_STREQ (d->version, "1.0.0");
    EXPECT_STREQ (d->description, "Audio Synth");
    ASSERT_NE (d->features, nullptr);
    EXPECT_STREQ (d->features[0], "instrument");
    // The features list is null-terminated, so this checks there is exactly one feature.
    EXPECT_EQ (d->features[1], nullptr);

    const auto* presets = plugin.presets();
    ASSERT_NE (presets, nullptr);
    EXPECT_EQ (presets->count (presets), 1u);
    const auto* provider = presets->get_descriptor (presets, 0);
    ASSERT_NE (provider, nullptr);
    EXPECT_EQ (provider->clap_version.minor, 2u);
    EXPECT_EQ (provider->clap_version.revision, 7u);
    EXPECT_STREQ (provider->id, "com.velloran.Ombrex.preset-provider");
    EXPECT_STREQ (provider->name, "Ombrex Presets");
    EXPECT_STREQ (provider->vendor, "Velloran, Inc.");

    // deinit pairs with the init calls above and runs before the destructor unloads the library.
    entry.deinit();
}

TEST (ClapEntry, FactoryIdsAndIndices)
{
    LoadedPlugin plugin;
    ASSERT_NE (plugin.entry, nullptr) << dlerror();
    const void* pluginFactory = plugin.plugins();
    const void* presetFactory = plugin.presets();

    // Each row pairs an id with the pointer get_factory must return for it. The preset factory
    // answers under both the /2 id and the draft-2 id. The bare id, upper case, a trailing space,
    // the empty string and null all get null, so ids must match exactly.
    const struct
    {
        const char* id;
        const void* expected;
    } factories[] = {
        { "clap.plugin-factory", pluginFactory },
        { "clap.preset-discovery-factory/2", presetFactory },
        { "clap.preset-discovery-factory/draft-2", presetFactory },
        { "clap.preset-discovery-factory", nullptr },
        { "CLAP.PLUGIN-FACTORY", nullptr },
        { "clap.plugin-factory ", nullptr },
        { "", nullptr },
        { nullptr, nullptr },
    };

    for (const auto& f : factories)
        EXPECT_EQ (plugin.entry->get_factory (f.id), f.expected) << (f.id != nullptr ? f.id : "(null)");

    const auto* presets = plugin.presets();
    // With a count of one, every index from 1 upward, including the largest uint32, must yield
    // null.
    for (const uint32_t index : { 1u, 2u, 0xffffffffu })
        EXPECT_EQ (presets->get_descriptor (presets, index), nullptr) << index;

    const auto* plugins = plugin.plugins();
    for (const uint32_t index : { 1u, 5u, 0xffffffffu })
        EXPECT_EQ (plugins->get_plugin_descriptor (plugins, index), plugins->get_plugin_descriptor (plugins, 0)) << index;
}

TEST (ClapEntry, ProviderIsCreatedOnlyForItsOwnIdAndAnIndexer)
{
    LoadedPlugin plugin;
    ASSERT_NE (plugin.entry, nullptr) << dlerror();
    const auto* presets = plugin.presets();

    const struct
    {
        const clap_preset_discovery_indexer_t* indexer;
        const char* id;
    } refused[] = {
        { &silentIndexer, "com.velloran.Ombrex" },
        { &silentIndexer, "com.velloran.ombrex.preset-provider" },
        { &silentIndexer, nullptr },
        { nullptr, "com.velloran.Ombrex.preset-provider" },
    };

    // Refusals must be silent, so stdout and stderr are captured around the four create calls and
    // must stay empty. The four cases are the plug-in's own id, a lowercased provider id, a null
    // id and a null indexer.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    for (const auto& r : refused)
        EXPECT_EQ (presets->create (presets, r.indexer, r.id), nullptr) << (r.id != nullptr ? r.id : "(null)");
    EXPECT_EQ (testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ (testing::internal::GetCapturedStdout(), "");

    const auto* provider = presets->create (presets, &silentIndexer, "com.velloran.Ombrex.preset-provider");
    ASSERT_NE (provider, nullptr);
    EXPECT_STREQ (provider->desc->id, "com.velloran.Ombrex.preset-provider");
    // The provider is destroyed before plugin leaves scope and unloads the library that holds its
    // code.
    provider->destroy (provider);
}

TEST (ClapEntry, AWrongPluginIdPrintsTheWarningAndCreatesNothing)
{
    LoadedPlugin plugin;
    ASSERT_NE (plugin.entry, nullptr) << dlerror();
    const auto* plugins = plugin.plugins();

    const struct
    {
        const char* id;
        const char* warning;
    } cases[] = {
        { "com.velloran.Ombrex.preset-provider",
          "Warning: CLAP asked for plugin_id 'com.velloran.Ombrex.preset-provider' "
          "and JuceCLAPWrapper ID is 'com.velloran.Ombrex'\n" },
        { "com.velloran.ombrex",
          "Warning: CLAP asked for plugin_id 'com.velloran.ombrex' and JuceCLAPWrapper ID is 'com.velloran.Ombrex'\n" },
        { nullptr, "Warning: CLAP asked for plugin_id '' and JuceCLAPWrapper ID is 'com.velloran.Ombrex'\n" },
    };

    // Each wrong id yields null and exactly one warning line on stdout. A null id is printed as
    // empty quotes.
    for (const auto& c : cases)
    {
        testing::internal::CaptureStdout();
        EXPECT_EQ (plugins->create_plugin (plugins, &bareHost, c.id), nullptr);
        EXPECT_EQ (testing::internal::GetCapturedStdout(), c.warning);
    }
}

TEST (ClapEntry, InstancesCreatedOneAfterTheOtherRunAndGo)
{
    LoadedPlugin plugin;
    ASSERT_NE (plugin.entry, nullptr) << dlerror();
    const auto* plugins = plugin.plugins();

    // Both instances are created and initialised before either one processes, so two live
    // instances coexist.
    const auto* first = plugins->create_plugin (plugins, &bareHost, "com.velloran.Ombrex");
    ASSERT_NE (first, nullptr);
    ASSERT_TRUE (first->init (first));
    const auto* second = plugins->create_plugin (plugins, &bareHost, "com.velloran.Ombrex");
    ASSERT_NE (second, nullptr);
    ASSERT_TRUE (second->init (second));

    for (const auto* instance : { first, second })
    {
        // activate takes a sample rate of 44100 and allows between 1 and 64 frames per block,
        // which matches the 64 frames each channel below holds.
        ASSERT_TRUE (instance->activate (instance, 44100.0, 1, 64));
        ASSERT_TRUE (instance->start_processing (instance));
        float left[64], right[64];
        float* channels[] = { left, right };
        // The output buffer has two channels of 32-bit samples, with no 64-bit buffers, a constant
        // mask of 0 and a latency of 0.
        clap_audio_buffer_t output { channels, nullptr, 2, 0, 0 };
        // Value-initialising sets every other field, such as events, transport and inputs, to null
        // or zero, so process runs with no input audio and no event lists.
        clap_process_t process {};
        process.frames_count = 64;
        process.audio_outputs = &output;
        process.audio_outputs_count = 1;
        EXPECT_EQ (instance->process (instance, &process), CLAP_PROCESS_CONTINUE);
        // stop_processing and deactivate undo start_processing and activate in reverse order
        // before the next instance takes its turn.
        instance->stop_processing (instance);
        instance->deactivate (instance);
    }

    // Destroying the first instance while the second lives, then creating and destroying a third,
    // checks that tearing one instance down leaves the others, and further creation, working.
    first->destroy (first);

    // One more instance while the second still lives.
    const auto* third = plugins->create_plugin (plugins, &bareHost, "com.velloran.Ombrex");
    ASSERT_NE (third, nullptr);
    third->destroy (third);
    second->destroy (second);
}
