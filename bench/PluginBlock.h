/*
 * The constructor fills a host whose callbacks do nothing, creates the adapter with an
 * OmbrexAudioProcessor factory, then calls init, activate and start_processing, and the destructor
 * undoes them in reverse. Each run() hands the same clap_process_t to process, and the input
 * events are read from the public events vector through static callbacks. The instance must stay
 * at its address, since the event list's ctx points at it.
 */
#pragma once

#include "core/entry/OmbrexDescriptors.h"
#include "core/processor/OmbrexAudioProcessor.h"
#include "platform/clap/GuiSupport.h"
#include "platform/clap/PluginAdapter.h"

#include <vector>

/** One instance behind the CLAP adapter, active and processing, in a host that offers nothing
    (the instance runs its own message thread), and the block a benchmark hands it: stereo
    output and a list of input events, which the benchmark fills before each process call. */
class PluginBlock
{
public:
    PluginBlock (double sampleRate, uint32_t frames)
        : left (frames), right (frames)
    {
        host.clap_version = CLAP_VERSION_INIT;
        host.name = "bench";
        host.vendor = "";
        host.url = "";
        host.version = "1";
        host.get_extension = [] (const clap_host_t*, const char*) -> const void* { return nullptr; };
        host.request_restart = [] (const clap_host_t*) {};
        host.request_process = [] (const clap_host_t*) {};
        host.request_callback = [] (const clap_host_t*) {};

        {
            const vl::clap::ScopedGuiSupport creating;
            plugin = vl::clap::PluginAdapter::create (&host, OmbrexDescriptors::plugin,
                                                      [] () -> std::unique_ptr<juce::AudioProcessor>
                                                      { return std::make_unique<OmbrexAudioProcessor>(); });
        }

        plugin->init (plugin);
        /* The minimum block is 1 and the maximum is frames, so the fixed frames_count set below is
           the largest block the instance was prepared for. */
        plugin->activate (plugin, sampleRate, 1, frames);
        plugin->start_processing (plugin);

        output.data32 = channels;
        output.channel_count = 2;
        process.frames_count = frames;
        process.audio_outputs = &output;
        process.audio_outputs_count = 1;
        process.in_events = &in;
        process.out_events = &out;
    }

    ~PluginBlock()
    {
        plugin->stop_processing (plugin);
        plugin->deactivate (plugin);
        plugin->destroy (plugin);
    }

    void run() { plugin->process (plugin, &process); }

    const juce::AudioProcessor* processor() const
    {
        return &static_cast<const vl::clap::PluginAdapter*> (plugin->plugin_data)->getProcessor();
    }

    /** The block's events, in the order the host hands them; they must outlive run(). */
    std::vector<const clap_event_header_t*> events;

private:
    static uint32_t size (const clap_input_events_t* list) { return (uint32_t) self (list).events.size(); }
    static const clap_event_header_t* get (const clap_input_events_t* list, uint32_t index)
    {
        /* There is no bounds check here: the plug-in must ask only for an index below size(), and
           the events pointed to must still be alive. */
        return self (list).events[index];
    }
    static PluginBlock& self (const clap_input_events_t* list) { return *static_cast<PluginBlock*> (list->ctx); }

    clap_host_t host {};
    const clap_plugin_t* plugin = nullptr;
    std::vector<float> left, right;
    /* These are declared after left and right, so both vectors already hold frames samples when
       the pointers are taken; resizing either vector would leave them dangling. */
    float* channels[2] { left.data(), right.data() };
    clap_audio_buffer_t output {};
    clap_input_events_t in { this, size, get };
    /* Every event the plug-in pushes is accepted and dropped. */
    clap_output_events_t out { nullptr, [] (const clap_output_events_t*, const clap_event_header_t*) { return true; } };
    clap_process_t process {};
};

inline clap_event_note_t noteEvent (uint16_t type, uint32_t time, int16_t channel, int16_t key)
{
    clap_event_note_t note {};
    /* The header fields are the struct size, the sample offset within the block, the core event
       space, the note type, and no flags. */
    note.header = { sizeof (clap_event_note_t), time, CLAP_CORE_EVENT_SPACE_ID, type, 0 };
    /* A note_id of -1 leaves the note unnamed, so it is matched by port, channel and key. */
    note.note_id = -1;
    note.port_index = 0;
    note.channel = channel;
    note.key = key;
    note.velocity = 0.8;
    return note;
}
