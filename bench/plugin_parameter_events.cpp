// The cost of the host's parameter value events in one 256-frame block at 48 kHz (budget
// 5.3 ms), through the CLAP adapter into the processor: each continuous parameter's value is
// snapped to the values it holds on the way in, and again where the parameter store reads it.
// One event for each of the 42 parameters, and 1,000 events over them, all with new values;
// each count once with the parameters' own snapping and once with a clamp at the range's
// ends in its place, the least any parameter does, to show what the snapping costs. On a
// shared machine run them interleaved: --benchmark_repetitions=9
// --benchmark_enable_random_interleaving=true.
#include "bench/PluginBlock.h"
#include "bench/ScratchDataFolder.h"
#include "core/parameters/AudioParameterGain.h"
#include "platform/clap/ParameterMap.h"

#include <benchmark/benchmark.h>

namespace
{
/** Gives every float parameter a range with the same conversions whose snapping only clamps
    the value to the range's ends. */
void clampOnly (const juce::AudioProcessor& processor)
{
    using Function = juce::NormalisableRange<float>::ValueRemapFunction;
    const Function clamp = [] (float start, float end, float v) { return juce::jlimit (start, end, v); };
    const juce::MessageManagerLock messageThreadHeld;
    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::AudioParameterFloat*> (p);
        if (ranged == nullptr)
            continue;

        const auto own = ranged->range;
        if (dynamic_cast<AudioParameterGain*> (p) != nullptr)
        {
            ranged->range = { own.start, own.end, [own] (float, float, float v) { return own.convertFrom0to1 (v); },
                              [own] (float, float, float v) { return own.convertTo0to1 (v); }, clamp };
        }
        else
        {
            ranged->range = { own.start, own.end, Function(), Function(), clamp };
            ranged->range.interval = own.interval;
            ranged->range.skew = own.skew;
            ranged->range.symmetricSkew = own.symmetricSkew;
        }
    }
}

void parameterEvents (benchmark::State& state)
{
    const auto count = (int) state.range (0);
    PluginBlock block (48000.0, 256);
    const auto& processor = *block.processor();
    const auto& parameters = processor.getParameters();
    if (state.range (1) == 0)
        clampOnly (processor);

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

BENCHMARK (parameterEvents)
    ->ArgNames ({ "events", "snapped" })
    ->ArgsProduct ({ { 42, 1000 }, { 1, 0 } })
    ->Unit (benchmark::kMicrosecond)
    ->UseRealTime();
} // namespace

int main (int argc, char** argv) { return runBenchmarksInScratchDataFolder (argc, argv); }
