// The cost of the host's parameter value events in one 256-frame block at 48 kHz (budget
// 5.3 ms), through the CLAP adapter into the processor: each continuous parameter's value is
// snapped to the values it holds on the way in, and again where the parameter store reads it.
// One event for each of the 42 parameters, and 1,000 events over them, all with new values.
#include "bench/PluginBlock.h"
#include "bench/ScratchDataFolder.h"
#include "platform/clap/ParameterMap.h"

#include <benchmark/benchmark.h>

namespace
{
void parameterEvents (benchmark::State& state)
{
    const auto count = (int) state.range (0);
    PluginBlock block (48000.0, 256);
    const auto& processor = *block.processor();
    const auto& parameters = processor.getParameters();

    std::vector<clap_event_param_value_t> events ((size_t) count);
    std::vector<const juce::RangedAudioParameter*> ranged;
    for (auto* p : parameters)
        ranged.push_back (dynamic_cast<const juce::RangedAudioParameter*> (p));

    for (size_t i = 0; i < events.size(); ++i)
    {
        const auto& parameter = *ranged[i % ranged.size()];
        auto& e = events[i];
        e.header = { sizeof (e), (uint32_t) (i * 256 / events.size()), CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
        e.param_id = vl::clap::ParameterMap::hashId (parameter.getParameterID());
        e.note_id = -1;
        e.port_index = e.channel = e.key = -1;
        block.events.push_back (&e.header);
    }

    int round = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // New values in every round, so that every event changes its parameter.
        ++round;
        for (size_t i = 0; i < events.size(); ++i)
        {
            const auto& range = ranged[i % ranged.size()]->getNormalisableRange();
            const auto unit = std::fmod (0.137 * (double) (i + 1) + 0.311 * round, 1.0);
            events[i].value = range.start + unit * (range.end - range.start);
        }
        state.ResumeTiming();

        block.run();
    }

    state.SetItemsProcessed (state.iterations() * count);
}

BENCHMARK (parameterEvents)->Arg (42)->Arg (1000)->Unit (benchmark::kMicrosecond)->UseRealTime();
} // namespace

int main (int argc, char** argv) { return runBenchmarksInScratchDataFolder (argc, argv); }
