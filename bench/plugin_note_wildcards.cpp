// The cost of note-offs whose key and channel are wildcards (-1, "every note"), as a host
// sends them on stop or panic: one 512-frame block at 48 kHz holding 10,000 of them, through
// the CLAP adapter into the processor, with nothing sounding and with eight notes sounding.
// The time shown is the whole block's, whose budget is 10.7 ms.
#include "bench/PluginBlock.h"
#include "bench/ScratchDataFolder.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr uint32_t blockSize = 512;
constexpr int wildcardCount = 10000;

void wildcardNoteOffs (benchmark::State& state)
{
    const auto sounding = (int) state.range (0);
    PluginBlock block (48000.0, blockSize);
    std::vector<clap_event_note_t> notes;

    for (auto _ : state)
    {
        state.PauseTiming();
        notes.clear();
        for (int i = 0; i < sounding; ++i)
            notes.push_back (noteEvent (CLAP_EVENT_NOTE_ON, 0, (int16_t) (i % 16), (int16_t) (48 + i)));
        for (int i = 0; i < wildcardCount; ++i)
            notes.push_back (noteEvent (CLAP_EVENT_NOTE_OFF, (uint32_t) (i * blockSize / wildcardCount), -1, -1));
        block.events.clear();
        for (const auto& note : notes)
            block.events.push_back (&note.header);
        state.ResumeTiming();

        block.run();
    }
}

BENCHMARK (wildcardNoteOffs)->Arg (0)->Arg (8)->Unit (benchmark::kMillisecond)->UseRealTime();
} // namespace

int main (int argc, char** argv) { return runBenchmarksInScratchDataFolder (argc, argv); }
