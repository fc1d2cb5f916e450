// The adapter's event path: blocks of CLAP input events (notes, expressions, parameter
// values, MIDI, transport, anything else) from the host into process, rendered through the
// whole plug-in, whose output must stay finite.
//
// Input layout, read from the front (zeros once it ends):
//   u8 sample-rate choice, u8 largest-block choice, then blocks:
//   u16 frames (up to twice the largest block: hosts must not, the adapter must survive),
//   u8 flags (bit 0: the block carries a transport record, read next, raw),
//   u8 event count (mod 33), then each event:
//     u8 kind: bits 0-3 the event type (mod 13), bit 5 a raw parameter id instead of one of
//              ours, bit 6 a record shorter than its type, bit 7 another event space;
//     u16 time; then the event's body after the header, raw (values may be NaN or huge).
#include "fuzz/support/FuzzSupport.h"

#include "core/processor/OmbrexAudioProcessor.h"
#include "platform/clap/PluginAdapter.h"

#include <array>
#include <cmath>

using namespace ombrex::fuzz;

namespace
{
constexpr double sampleRates[] = { 44100.0, 48000.0, 96000.0, 192000.0, 22050.0, 8000.0, 11025.0, 384000.0 };
constexpr uint32_t largestBlocks[] = { 32, 64, 128, 256, 512, 1024, 2048, 4096 };
constexpr int maxBlocks = 16;
constexpr uint32_t maxFramesPerInput = 16384;
constexpr int maxEventsPerBlock = 32;

// Room for the largest event record.
using EventStorage = std::array<unsigned char, 256>;

size_t recordSize (uint16_t type)
{
    switch (type)
    {
        case CLAP_EVENT_NOTE_ON: case CLAP_EVENT_NOTE_OFF: case CLAP_EVENT_NOTE_CHOKE: case CLAP_EVENT_NOTE_END:
            return sizeof (clap_event_note_t);
        case CLAP_EVENT_NOTE_EXPRESSION: return sizeof (clap_event_note_expression_t);
        case CLAP_EVENT_PARAM_VALUE: return sizeof (clap_event_param_value_t);
        case CLAP_EVENT_PARAM_MOD: return sizeof (clap_event_param_mod_t);
        case CLAP_EVENT_PARAM_GESTURE_BEGIN: case CLAP_EVENT_PARAM_GESTURE_END: return sizeof (clap_event_param_gesture_t);
        case CLAP_EVENT_TRANSPORT: return sizeof (clap_event_transport_t);
        case CLAP_EVENT_MIDI: return sizeof (clap_event_midi_t);
        case CLAP_EVENT_MIDI_SYSEX: return sizeof (clap_event_midi_sysex_t);
        default: return sizeof (clap_event_midi2_t);
    }
}

const uint8_t sysexBytes[] = { 0xf0, 0x7e, 0x7f, 0x09, 0x01, 0xf7 };

/** One block's events, laid out as a host lays them out. */
class EventBlock
{
public:
    void read (InputReader& input, uint32_t frames)
    {
        const auto& ids = PluginUnderTest::instance().parameterIds();
        count = input.take<uint8_t>() % (maxEventsPerBlock + 1);

        for (int i = 0; i < count; ++i)
        {
            auto& storage = events[(size_t) i];
            storage.fill (0);
            const auto kind = input.take<uint8_t>();
            const auto type = (uint16_t) ((kind & 0x0f) % 13);
            const auto size = recordSize (type);

            auto& header = *reinterpret_cast<clap_event_header_t*> (storage.data());
            header.time = input.take<uint16_t>() % (frames + 1);
            input.read (storage.data() + sizeof (clap_event_header_t), size - sizeof (clap_event_header_t));
            header.size = (uint32_t) ((kind & 0x40) != 0 ? sizeof (clap_event_header_t) : size);
            header.space_id = (kind & 0x80) != 0 ? 7 : CLAP_CORE_EVENT_SPACE_ID;
            header.type = type;
            header.flags = 0;

            // Pointers in a record are the host's; a host passes valid ones.
            if (type == CLAP_EVENT_PARAM_VALUE || type == CLAP_EVENT_PARAM_MOD)
            {
                auto& value = *reinterpret_cast<clap_event_param_value_t*> (storage.data());
                value.cookie = nullptr;

                if ((kind & 0x20) == 0)
                    value.param_id = ids[value.param_id % ids.size()];
            }
            else if (type == CLAP_EVENT_MIDI_SYSEX)
            {
                auto& sysex = *reinterpret_cast<clap_event_midi_sysex_t*> (storage.data());
                sysex.buffer = sysexBytes;
                sysex.size = sysex.size % (sizeof (sysexBytes) + 1);
            }
        }

        list.ctx = this;
        list.size = [] (const clap_input_events_t* l) { return (uint32_t) static_cast<EventBlock*> (l->ctx)->count; };
        list.get = [] (const clap_input_events_t* l, uint32_t index) -> const clap_event_header_t*
        {
            auto& self = *static_cast<EventBlock*> (l->ctx);
            return index < (uint32_t) self.count ? reinterpret_cast<const clap_event_header_t*> (self.events[index].data())
                                                 : nullptr;
        };
    }

    const clap_input_events_t* input() const noexcept { return &list; }

private:
    std::array<EventStorage, maxEventsPerBlock> events {};
    int count = 0;
    clap_input_events_t list {};
};

/** The host's output list: takes everything. */
const clap_output_events_t outputEvents { nullptr,
                                          [] (const clap_output_events_t*, const clap_event_header_t*) { return true; } };

/** The parameters every run starts from. */
const juce::MemoryBlock& initialState()
{
    static const auto saved = []
    {
        const auto& plugin = PluginUnderTest::instance();
        CollectingStream out;
        require (plugin.extension<clap_plugin_state_t> (CLAP_EXT_STATE).save (plugin.plugin(), out.stream()), "state.save");
        return out.bytes();
    }();
    return saved;
}

OmbrexAudioProcessor& processorOf (const clap_plugin_t* plugin)
{
    return dynamic_cast<OmbrexAudioProcessor&> (vl::clap::PluginAdapter::from (plugin, "fuzz")->getProcessor());
}
} // namespace

void ombrex::fuzz::prepareTarget()
{
    initialState();
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto& plugin = PluginUnderTest::instance();
    const auto* clap = plugin.plugin();
    InputReader input (data, size);

    // Every run starts from the same parameters and with no voice sounding.
    ByteStream state (initialState().getData(), initialState().getSize());
    require (plugin.extension<clap_plugin_state_t> (CLAP_EXT_STATE).load (clap, state.stream()), "initial state");
    processorOf (clap).engine.reset();

    const auto rate = sampleRates[input.take<uint8_t>() % std::size (sampleRates)];
    const auto largest = largestBlocks[input.take<uint8_t>() % std::size (largestBlocks)];
    require (clap->activate (clap, rate, 1, largest) && clap->start_processing (clap), "activate");

    static std::vector<float> left, right;
    static EventBlock block;
    uint32_t framesLeft = maxFramesPerInput;

    for (int b = 0; b < maxBlocks && ! input.empty() && framesLeft > 0; ++b)
    {
        const auto frames = std::min<uint32_t> (input.take<uint16_t>() % (2 * largest + 1), framesLeft);
        framesLeft -= frames;

        const auto flags = input.take<uint8_t>();
        clap_event_transport_t transport {};

        if ((flags & 1) != 0)
        {
            input.read (&transport, sizeof (transport));
            transport.header = { sizeof (transport), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0 };
        }

        block.read (input, frames);

        left.assign (frames, 0.5f);
        right.assign (frames, 0.5f);
        float* channels[] = { left.data(), right.data() };
        clap_audio_buffer_t output { channels, nullptr, 2, 0, 0 };

        clap_process_t process {};
        process.steady_time = -1;
        process.frames_count = frames;
        process.transport = (flags & 1) != 0 ? &transport : nullptr;
        process.audio_outputs = &output;
        process.audio_outputs_count = 1;
        process.in_events = block.input();
        process.out_events = &outputEvents;

        require (clap->process (clap, &process) == CLAP_PROCESS_CONTINUE, "process refused a block");

        for (uint32_t i = 0; i < frames; ++i)
            require (std::isfinite (left[i]) && std::isfinite (right[i]), "the output is not finite");
    }

    clap->stop_processing (clap);
    clap->deactivate (clap);
    plugin.serviceMainThread();
    return 0;
}
