// The cost of a flood of note-offs with explicit channel and key in one 256-frame block at
// 48 kHz (budget 5.3 ms), through the CLAP adapter into the processor: 2,048 (every key on
// every channel, a host's panic) and 10,000, as CLAP note events and as MIDI events, spread
// over the block in time order. The goal is 10,000 in under 1 ms.
#include "bench/PluginBlock.h"
#include "bench/ScratchDataFolder.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr uint32_t blockSize = 256;

clap_event_midi_t midiNoteOff (uint32_t time, int channel, int key)
{
    clap_event_midi_t midi {};
    midi.header = { sizeof (clap_event_midi_t), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI, 0 };
    midi.port_index = 0;
    midi.data[0] = (uint8_t) (0x80 | channel);
    midi.data[1] = (uint8_t) key;
    midi.data[2] = 0;
    return midi;
}

template <typename Event, typename Make>
void noteOffFlood (benchmark::State& state, Make make)
{
    const auto count = (int) state.range (0);
    PluginBlock block (48000.0, blockSize);
    std::vector<Event> offs;

    // Every key of channel 1, then of channel 2, ...; the times rise through the block.
    for (int i = 0; i < count; ++i)
        offs.push_back (make ((uint32_t) ((int64_t) i * blockSize / count), (i / 128) % 16, i % 128));

    for (const auto& off : offs)
        block.events.push_back (&off.header);

    for (auto _ : state)
        block.run();

    state.SetItemsProcessed (state.iterations() * count);
}

void clapNoteOffs (benchmark::State& state)
{
    noteOffFlood<clap_event_note_t> (state, [] (uint32_t time, int channel, int key)
                                     { return noteEvent (CLAP_EVENT_NOTE_OFF, time, (int16_t) channel, (int16_t) key); });
}

void midiNoteOffs (benchmark::State& state) { noteOffFlood<clap_event_midi_t> (state, midiNoteOff); }

BENCHMARK (clapNoteOffs)->Arg (2048)->Arg (10000)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (midiNoteOffs)->Arg (2048)->Arg (10000)->Unit (benchmark::kMillisecond)->UseRealTime();
} // namespace

int main (int argc, char** argv) { return runBenchmarksInScratchDataFolder (argc, argv); }
