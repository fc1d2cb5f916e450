// The cost of note-offs whose key and channel are wildcards (-1, "every note"), as a host
// sends them on stop or panic: one 512-frame block at 48 kHz holding 10,000 of them, through
// the CLAP adapter into the processor, with nothing sounding and with eight notes sounding.
// The time shown is the whole block's, whose budget is 10.7 ms.
#include "bench/ScratchDataFolder.h"
#include "core/entry/OmbrexDescriptors.h"
#include "core/processor/OmbrexAudioProcessor.h"
#include "platform/clap/GuiSupport.h"
#include "platform/clap/PluginAdapter.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr uint32_t blockSize = 512;
constexpr int wildcardCount = 10000;

clap_event_note_t noteEvent (uint16_t type, uint32_t time, int16_t channel, int16_t key)
{
    clap_event_note_t note {};
    note.header = { sizeof (clap_event_note_t), time, CLAP_CORE_EVENT_SPACE_ID, type, 0 };
    note.note_id = -1;
    note.port_index = 0;
    note.channel = channel;
    note.key = key;
    note.velocity = 0.8;
    return note;
}

/** A host that offers nothing: the instance runs its own message thread. */
struct Host
{
    Host()
    {
        record.clap_version = CLAP_VERSION_INIT;
        record.name = "bench";
        record.vendor = "";
        record.url = "";
        record.version = "1";
        record.get_extension = [] (const clap_host_t*, const char*) -> const void* { return nullptr; };
        record.request_restart = [] (const clap_host_t*) {};
        record.request_process = [] (const clap_host_t*) {};
        record.request_callback = [] (const clap_host_t*) {};
    }

    clap_host_t record {};
};

struct Events
{
    std::vector<clap_event_note_t> notes;
    clap_input_events_t list { this, size, get };

    static uint32_t size (const clap_input_events_t* in) { return (uint32_t) self (in).notes.size(); }
    static const clap_event_header_t* get (const clap_input_events_t* in, uint32_t index)
    {
        return &self (in).notes[index].header;
    }
    static Events& self (const clap_input_events_t* in) { return *static_cast<Events*> (in->ctx); }
};

void wildcardNoteOffs (benchmark::State& state)
{
    const auto sounding = (int) state.range (0);
    Host host;
    const clap_plugin_t* plugin = nullptr;

    {
        const vl::clap::ScopedGuiSupport creating;
        plugin = vl::clap::PluginAdapter::create (&host.record, OmbrexDescriptors::plugin,
                                                  [] () -> std::unique_ptr<juce::AudioProcessor>
                                                  { return std::make_unique<OmbrexAudioProcessor>(); });
    }

    plugin->init (plugin);
    plugin->activate (plugin, sampleRate, 1, blockSize);
    plugin->start_processing (plugin);

    std::vector<float> left (blockSize), right (blockSize);
    float* channels[] = { left.data(), right.data() };
    clap_audio_buffer_t output {};
    output.data32 = channels;
    output.channel_count = 2;
    const clap_output_events_t out { nullptr, [] (const clap_output_events_t*, const clap_event_header_t*) { return true; } };

    Events events;
    clap_process_t process {};
    process.frames_count = blockSize;
    process.audio_outputs = &output;
    process.audio_outputs_count = 1;
    process.in_events = &events.list;
    process.out_events = &out;

    for (auto _ : state)
    {
        state.PauseTiming();
        events.notes.clear();
        for (int i = 0; i < sounding; ++i)
            events.notes.push_back (noteEvent (CLAP_EVENT_NOTE_ON, 0, (int16_t) (i % 16), (int16_t) (48 + i)));
        for (int i = 0; i < wildcardCount; ++i)
            events.notes.push_back (noteEvent (CLAP_EVENT_NOTE_OFF, (uint32_t) (i * blockSize / wildcardCount), -1, -1));
        state.ResumeTiming();

        plugin->process (plugin, &process);
    }

    plugin->stop_processing (plugin);
    plugin->deactivate (plugin);
    plugin->destroy (plugin);
}

BENCHMARK (wildcardNoteOffs)->Arg (0)->Arg (8)->Unit (benchmark::kMillisecond)->UseRealTime();
} // namespace

int main (int argc, char** argv) { return runBenchmarksInScratchDataFolder (argc, argv); }
