// What a host reads through "clap.params" before saving the state is what it reads after
// loading it, bit for bit, through the adapter around the real processor.
#include "core/entry/OmbrexDescriptors.h"
#include "core/presetfiles/PresetsFolder.h"
#include "core/processor/OmbrexAudioProcessor.h"
#include "platform/clap/GuiSupport.h"
#include "platform/clap/PluginAdapter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <vector>

namespace
{
/** A host that offers nothing; the instance runs its own message thread. */
struct BareHost
{
    // Fills the host record with placeholder strings; get_extension always returns null and the
    // request callbacks do nothing, so the adapter finds no host extensions.
    BareHost()
    {
        record.clap_version = CLAP_VERSION_INIT;
        record.name = "test";
        record.vendor = record.url = "";
        record.version = "1";
        record.get_extension = [] (const clap_host_t*, const char*) -> const void* { return nullptr; };
        record.request_restart = record.request_process = record.request_callback = [] (const clap_host_t*) {};
    }

    // Zero-initialised, so every field the constructor does not set stays null.
    clap_host_t record {};
};

// Wraps one plugin instance built by the adapter around a real processor, reaching it only through
// the params and state extensions, as a host would.
class HostedInstance
{
public:
    explicit HostedInstance (const BareHost& host)
    {
        // Held only while the adapter creates the instance and ends when the constructor returns.
        const vl::clap::ScopedGuiSupport creating;
        plugin = vl::clap::PluginAdapter::create (&host.record, OmbrexDescriptors::plugin,
                                                  [] () -> std::unique_ptr<juce::AudioProcessor>
                                                  { return std::make_unique<OmbrexAudioProcessor>(); });
        // The extensions are fetched only after init, and the parameter infos are read through
        // them.
        plugin->init (plugin);
        params = static_cast<const clap_plugin_params_t*> (plugin->get_extension (plugin, CLAP_EXT_PARAMS));
        state = static_cast<const clap_plugin_state_t*> (plugin->get_extension (plugin, CLAP_EXT_STATE));

        // The infos are cached in index order; values(), set() and the tests all line up their
        // vectors by this position.
        for (uint32_t i = 0; i < params->count (plugin); ++i)
        {
            clap_param_info_t info {};
            params->get_info (plugin, i, &info);
            infos.push_back (info);
        }
    }

    ~HostedInstance() { plugin->destroy (plugin); }

    // Reads every parameter by its id, in infos order; a false return from get_value is recorded
    // and leaves 0.0 in that slot.
    std::vector<double> values() const
    {
        std::vector<double> read;
        for (const auto& info : infos)
        {
            double value = 0.0;
            EXPECT_TRUE (params->get_value (plugin, info.id, &value));
            read.push_back (value);
        }
        return read;
    }

    /** The values through params.flush, as a host sets them while the instance is inactive. */
    void set (const std::vector<double>& values)
    {
        // One value event per parameter, all at time 0; a value of -1 for note id, port, channel
        // and key is the CLAP wildcard, so each value applies to the whole parameter.
        std::vector<clap_event_param_value_t> events;
        for (size_t i = 0; i < infos.size(); ++i)
        {
            clap_event_param_value_t e {};
            e.header = { sizeof (e), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
            e.param_id = infos[i].id;
            e.note_id = -1;
            e.port_index = e.channel = e.key = -1;
            e.value = values[i];
            events.push_back (e);
        }
        // The event list reads straight from the local vector through ctx; the vector outlives the
        // flush call because both sit in this scope.
        const clap_input_events_t in {
            &events,
            [] (const clap_input_events_t* list)
            { return (uint32_t) static_cast<std::vector<clap_event_param_value_t>*> (list->ctx)->size(); },
            [] (const clap_input_events_t* list, uint32_t index) -> const clap_event_header_t*
            { return &(*static_cast<std::vector<clap_event_param_value_t>*> (list->ctx))[index].header; }
        };
        // Any events the plug-in sends back are accepted and dropped.
        const clap_output_events_t out { nullptr,
                                         [] (const clap_output_events_t*, const clap_event_header_t*) { return true; } };
        params->flush (plugin, &in, &out);
    }

    std::vector<char> save() const
    {
        std::vector<char> bytes;
        // Each write appends its bytes and reports the full size, so the adapter never sees a
        // short write.
        const clap_ostream_t out { &bytes, [] (const clap_ostream_t* s, const void* data, uint64_t size) -> int64_t
                                   {
                                       auto& into = *static_cast<std::vector<char>*> (s->ctx);
                                       into.insert (into.end(), (const char*) data, (const char*) data + size);
                                       return (int64_t) size;
                                   } };
        EXPECT_TRUE (state->save (plugin, &out));
        return bytes;
    }

    void load (const std::vector<char>& bytes)
    {
        // The reader keeps a cursor; each read returns min(requested, remaining). For 10 bytes and
        // reads of 8, the reads return 8, then 2, then 0, which signals the end of the stream.
        struct Reader { const std::vector<char>& bytes; size_t at = 0; } reader { bytes };
        const clap_istream_t in { &reader, [] (const clap_istream_t* s, void* data, uint64_t size) -> int64_t
                                  {
                                      auto& r = *static_cast<Reader*> (s->ctx);
                                      const auto n = std::min<uint64_t> (size, r.bytes.size() - r.at);
                                      std::memcpy (data, r.bytes.data() + r.at, n);
                                      r.at += n;
                                      return (int64_t) n;
                                  } };
        EXPECT_TRUE (state->load (plugin, &in));
    }

    std::vector<clap_param_info_t> infos;

private:
    const clap_plugin_t* plugin = nullptr;
    const clap_plugin_params_t* params = nullptr;
    const clap_plugin_state_t* state = nullptr;
};

// Compares the raw bytes, so 0.0 and -0.0 differ, and a NaN matches only an identical NaN.
bool sameBits (double a, double b) { return std::memcmp (&a, &b, sizeof (double)) == 0; }

TEST (HostStateRoundTrip, RandomValuesReadTheSameBitForBitAfterTwoRounds)
{
    BareHost host;
    HostedInstance a (host), b (host);
    // A fixed seed keeps all 1000 value sets the same from run to run.
    std::mt19937 random (36);
    std::map<std::string, int> drifted;
    std::string firstDrift;

    for (int set = 0; set < 1000; ++set)
    {
        std::vector<double> values;
        for (const auto& info : a.infos)
        {
            const auto u = std::uniform_real_distribution<double> (0.0, 1.0) (random);
            // Draws uniformly within the parameter's range, and stepped parameters are rounded to
            // a whole step: for min 0 and max 3, u = 0.6 gives 1.8, sent as 2.
            const auto value = info.min_value + u * (info.max_value - info.min_value);
            values.push_back ((info.flags & CLAP_PARAM_IS_STEPPED) != 0 ? std::round (value) : value);
        }
        a.set (values);
        const auto before = a.values();

        // A's state into B, then B's back into A: each round must read as before.
        b.load (a.save());
        const auto firstRound = b.values();
        a.load (b.save());
        const auto secondRound = a.values();

        for (size_t i = 0; i < before.size(); ++i)
        {
            if (sameBits (before[i], firstRound[i]) && sameBits (before[i], secondRound[i]))
                continue;

            // Drifts are counted per parameter name, and only the first is spelled out, with 17
            // significant digits so that neighbouring doubles print differently.
            ++drifted[a.infos[i].name];
            if (firstDrift.empty())
                firstDrift = std::string (a.infos[i].name) + ": " + juce::String (before[i], 17).toStdString()
                             + " came back as " + juce::String (firstRound[i], 17).toStdString() + ", then "
                             + juce::String (secondRound[i], 17).toStdString();
        }
    }

    EXPECT_TRUE (drifted.empty()) << drifted.size() << " parameters drifted, the first " << firstDrift;
}

// Checks that a fresh instance reads the whole-number defaults exactly, both as values and as
// declared default_value, and keeps them through a save and load.
TEST (HostStateRoundTrip, WholeNumberDefaultsReadAsThoseNumbers)
{
    BareHost host;

    // The first instance installs the factory content; without its default preset, the next
    // one starts at the parameters' defaults.
    { const HostedInstance installing (host); }
    presetsRootFolder().getChildFile ("User/Default.vlpreset").deleteFile();
    HostedInstance fresh (host);
    // Only these parameters are checked; every other name is skipped in the loop.
    const std::map<std::string, double> defaults {
        { "Volume", 1.0 },       { "Saw Level", 100.0 },  { "Cutoff", 20000.0 },     { "Key Tracking", 100.0 },
        { "Decay", 141.0 },      { "Sustain", 80.0 },     { "Release", 26.0 },       { "Attack", 1.5 },
        { "Range", 1.0 },        { "Trigger Mode", 1.0 }, { "Portamento Mode", 1.0 }, { "Tilt", 0.0 },
        { "Tune", 0.0 },         { "LFO Delay", 0.0 },    { "Portamento", 0.0 },
    };

    const auto values = fresh.values();
    for (size_t i = 0; i < fresh.infos.size(); ++i)
    {
        const auto expected = defaults.find (fresh.infos[i].name);
        if (expected == defaults.end())
            continue;

        SCOPED_TRACE (fresh.infos[i].name);
        EXPECT_TRUE (sameBits (values[i], expected->second)) << juce::String (values[i], 17);
        EXPECT_TRUE (sameBits (fresh.infos[i].default_value, expected->second))
            << juce::String (fresh.infos[i].default_value, 17);
    }

    // Saved and loaded untouched, they still read so.
    HostedInstance other (host);
    other.load (fresh.save());
    // Compares with ==, unlike sameBits, so 0.0 and -0.0 would count as equal here.
    EXPECT_EQ (other.values(), values);
}
} // namespace
