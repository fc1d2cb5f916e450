/*
 * Shared fuzz-target helpers: require turns a failed check into an abort that libFuzzer keeps as a
 * crash, the file helpers prepare inputs and scratch folders, PluginUnderTest builds one plug-in
 * through clap_entry on a bare host and caches its parameter list, and ByteStream and
 * CollectingStream adapt plain bytes to CLAP's stream callbacks. LLVMFuzzerInitialize runs once
 * before any input, sets up the private home, then calls the target's prepareTarget, so every
 * target's one-time setup already sees that home.
 */
#include "fuzz/support/FuzzSupport.h"

#include "tests/support/TempHome.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>

extern "C" const clap_plugin_entry_t clap_entry;

namespace ombrex::fuzz
{
// The message is flushed before abort, because abort skips stdio's clean-up.
void require (bool condition, const char* what)
{
    if (condition)
        return;

    std::fprintf (stderr, "\n==== FUZZ CHECK FAILED: %s\n", what);
    std::fflush (stderr);
    std::abort();
}

void placeFile (const juce::File& file, const uint8_t* data, size_t size)
{
    // The parent folder is made first, so nested preset folders exist before writing.
    require (file.getParentDirectory().createDirectory().wasOk(), "could not make a folder for an input");

    // The framework's replaceWithData deletes the file for no bytes.
    const bool written = size > 0 ? file.replaceWithData (data, size) : (file.deleteFile() && file.create().wasOk());
    require (written, "could not write an input to its file");
}

juce::File freshFolder (const juce::String& name)
{
    // Under the private home that LLVMFuzzerInitialize sets up before any target's preparation
    // runs.
    const auto folder = juce::File (juce::String (ombrex::test::tempHome())).getChildFile (name);
    folder.deleteRecursively();
    require (folder.createDirectory().wasOk(), "could not make a scratch folder");
    return folder;
}

//==============================================================================
namespace
{
// Set by request_callback, which the plug-in may call from its own thread, hence atomic; cleared
// by serviceMainThread.
std::atomic<bool> callbackRequested { false };

const void* noExtension (const clap_host_t*, const char*) { return nullptr; }
void ignoreRequest (const clap_host_t*) {}
void noteCallbackRequest (const clap_host_t*) { callbackRequested = true; }
} // namespace

PluginUnderTest& PluginUnderTest::instance()
{
    // Never destroyed: the instance's message thread may still run while the process exits.
    static auto* made = new PluginUnderTest();
    return *made;
}

PluginUnderTest::PluginUnderTest()
{
    host.clap_version = CLAP_VERSION_INIT;
    host.name = "ombrex fuzz host";
    host.vendor = "Velloran";
    host.url = "";
    host.version = "1";
    host.get_extension = noExtension;
    host.request_restart = ignoreRequest;
    host.request_process = ignoreRequest;
    host.request_callback = noteCallbackRequest;

    // The entry must be initialised before get_factory.
    require (clap_entry.init ("Ombrex.clap"), "clap_entry.init");
    const auto* factory = static_cast<const clap_plugin_factory_t*> (clap_entry.get_factory (CLAP_PLUGIN_FACTORY_ID));
    require (factory != nullptr, "no plug-in factory");
    clap = factory->create_plugin (factory, &host, factory->get_plugin_descriptor (factory, 0)->id);
    require (clap != nullptr && clap->init (clap), "the plug-in could not be created");

    const auto& params = extension<clap_plugin_params_t> (CLAP_EXT_PARAMS);

    // ids and infos are filled in parameter-index order, so element i of each belongs to the same
    // parameter; parameterValues and both checks rely on it.
    for (uint32_t i = 0; i < params.count (clap); ++i)
    {
        clap_param_info_t info {};
        require (params.get_info (clap, i, &info), "params.get_info");
        infos.push_back (info);
        ids.push_back (info.id);
    }
}

std::vector<double> PluginUnderTest::parameterValues() const
{
    const auto& params = extension<clap_plugin_params_t> (CLAP_EXT_PARAMS);
    std::vector<double> values;

    for (const auto id : ids)
    {
        double value = 0.0;
        require (params.get_value (clap, id, &value), "params.get_value");
        values.push_back (value);
    }

    return values;
}

void PluginUnderTest::requireValuesInRange (const std::vector<double>& values) const
{
    // The size check comes first, so infos[i] is a valid index in the loop.
    require (values.size() == infos.size(), "a value for every parameter");

    for (size_t i = 0; i < values.size(); ++i)
        require (std::isfinite (values[i]) && values[i] >= infos[i].min_value && values[i] <= infos[i].max_value,
                 "every parameter finite and inside its range");
}

void PluginUnderTest::requireSameValues (const std::vector<double>& a, const std::vector<double>& b, const char* what) const
{
    require (a.size() == infos.size() && b.size() == infos.size(), what);

    for (size_t i = 0; i < a.size(); ++i)
    {
        // The tolerance scales with the range: for 20 to 20000 the span is 19980 and the allowed
        // difference about 0.2; a zero span demands exact equality.
        const auto span = infos[i].max_value - infos[i].min_value;
        require (std::abs (a[i] - b[i]) <= 1.0e-5 * span, what);
    }
}

void PluginUnderTest::serviceMainThread() const
{
    // exchange clears the flag before the call, so a request made during on_main_thread waits for
    // the next call.
    if (callbackRequested.exchange (false))
        clap->on_main_thread (clap);
}

//==============================================================================
ByteStream::ByteStream (const void* data, size_t sizeIn)
    : bytes (static_cast<const uint8_t*> (data)), size (sizeIn)
{
    // ctx points at this object, so the stream must not be used after a copy or move of it.
    record.ctx = this;
    record.read = [] (const clap_istream_t* s, void* buffer, uint64_t wanted) -> int64_t
    {
        auto& self = *static_cast<ByteStream*> (s->ctx);

        // Pieces of 1 to 4099 bytes, changing from call to call.
        const uint64_t piece = 1 + (self.pieces++ * 2654435761u) % 4099;
        // The smallest of what was asked, the piece size and what remains; the first call hands
        // out one byte, and 0 at the end tells the reader the stream has ended.
        const auto count = (size_t) std::min ({ wanted, piece, (uint64_t) (self.size - self.position) });
        if (count > 0)
            std::memcpy (buffer, self.bytes + self.position, count);

        self.position += count;
        return (int64_t) count;
    };
}

CollectingStream::CollectingStream()
{
    record.ctx = this;
    record.write = [] (const clap_ostream_t* s, const void* buffer, uint64_t size) -> int64_t
    {
        // Always reports every byte as written.
        static_cast<CollectingStream*> (s->ctx)->collected.append (buffer, (size_t) size);
        return (int64_t) size;
    };
}
} // namespace ombrex::fuzz

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The private home is set up before prepareTarget, so nothing a target makes touches the real
    // user's folders.
    ombrex::test::tempHome();
    ombrex::fuzz::prepareTarget();
    return 0;
}
