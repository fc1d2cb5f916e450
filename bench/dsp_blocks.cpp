// Cost of each signal block per sample: a 512-sample buffer of noise through processBuffer,
// the way owners drive the blocks. Prints the time per sample in the "per sample" column.
#include "engine/dsp/vldsp_distort_parabolic.h"
#include "engine/dsp/vldsp_filter_allpass.h"
#include "engine/dsp/vldsp_filter_dc_blocker.h"
#include "engine/dsp/vldsp_filter_first_order.h"
#include "engine/dsp/vldsp_filter_ladder_double.h"
#include "engine/dsp/vldsp_filter_ladder_tuned.h"
#include "engine/dsp/vldsp_filter_onepole_double.h"
#include "engine/dsp/vldsp_filter_pellam.h"
#include "engine/dsp/vldsp_filter_rbj.h"
#include "engine/dsp/vldsp_filter_rbj_cascade.h"
#include "engine/dsp/vldsp_filter_rbj_variants.h"
#include "engine/dsp/vldsp_gain_table.h"
#include "engine/dsp/vldsp_noise_white_fast.h"
#include "engine/dsp/vldsp_orvik_filters.h"
#include "engine/dsp/vldsp_tilting_eq.h"

#include <benchmark/benchmark.h>

#include <array>

namespace
{
// This is the number of samples per call of processBuffer, the multiplier in reportPerSample, and
// the bound of the corner sweep's chunk loop.
constexpr int blockSize = 512;

const std::array<float, blockSize>& input()
{
    // The buffer is built on the first call only; later calls return the same buffer, so every
    // benchmark reads identical input.
    static const auto samples = [] {
        std::array<float, blockSize> a {};
        vldsp_noise_white_fast noise;
        for (auto& x : a)
            x = 0.5f * noise.nextSample();
        return a;
    }();
    return samples;
}

void reportPerSample (benchmark::State& state)
{
    // kIsRate divides the sample count by the elapsed time, and kInvert turns that into seconds
    // per sample. For example, 1,000 iterations in 0.01 s give 512,000 samples, or 51.2 million a
    // second, which is about 19.5 ns each.
    state.counters["per sample"] = benchmark::Counter (double (state.iterations()) * blockSize,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <class Block>
void prepare (Block& block)
{
    block.setSampleRate (48000.0f);
    // Only filters get a corner and a resonance; if constexpr keeps these calls out of blocks that
    // lack those setters.
    if constexpr (std::is_base_of_v<vldsp_filter, Block>)
    {
        block.setFrequency (2000.0f);
        block.setResonance (0.5f);
    }
}

/** Runs the block over the noise buffer for every iteration. */
void runBuffers (benchmark::State& state, vldsp_block& block)
{
    std::array<float, blockSize> out {};
    // The block's state carries over between iterations, so each buffer continues from where the
    // last one left the block.
    for (auto _ : state)
    {
        block.processBuffer (input().data(), out.data(), blockSize);
        // These two calls keep the compiler from discarding the writes to out.
        benchmark::DoNotOptimize (out.data());
        benchmark::ClobberMemory();
    }
    reportPerSample (state);
}

template <class Block>
void processBuffer (benchmark::State& state)
{
    // The block is made and prepared once per benchmark run, before the timed loop starts.
    Block block;
    prepare (block);
    runBuffers (state, block);
}

void zdfMode (benchmark::State& state)
{
    vldsp_orvik_filters filter;
    // The mode comes from the benchmark's argument, 0 to 10 as registered by DenseRange below, and
    // it is set before prepare sets the rate and the corner.
    filter.setMode (int (state.range (0)));
    prepare (filter);
    filter.setDrive (0.3f);
    runBuffers (state, filter);
}

void noiseNextSample (benchmark::State& state)
{
    vldsp_noise_white_fast noise;
    std::array<float, blockSize> out {};
    for (auto _ : state)
    {
        // This times the generator alone, one call per output sample, without processBuffer.
        for (auto& y : out)
            y = noise.nextSample();
        benchmark::DoNotOptimize (out.data());
        benchmark::ClobberMemory();
    }
    reportPerSample (state);
}

/** The voice's per-sample frequency update every 16 samples, with a coefficient computation each time. */
void zdfLadderWithCornerSweep (benchmark::State& state)
{
    vldsp_orvik_filters filter;
    filter.setMode (3);
    prepare (filter);
    std::array<float, blockSize> out {};
    float corner = 500.0f;
    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; i += 16)
        {
            // The corner grows 1% per 16-sample chunk, 32 chunks per buffer, and drops back to 500
            // once it is past 8000. From 500 it takes 279 steps to pass 8000 (1.01^279 is about
            // 16.05), which is nearly nine buffers; the corner persists across iterations.
            corner = corner > 8000.0f ? 500.0f : corner * 1.01f;
            filter.setFrequency (corner);
            // Each chunk reads and writes at offset i, so the 32 chunks together cover the whole
            // buffer.
            filter.processBuffer (input().data() + i, out.data() + i, 16);
        }
        benchmark::DoNotOptimize (out.data());
        benchmark::ClobberMemory();
    }
    reportPerSample (state);
}
} // namespace

// Each registration instantiates processBuffer for one block type and gives it the name shown in
// the output.
BENCHMARK (processBuffer<vldsp_block>)->Name ("block (identity)");
BENCHMARK (processBuffer<vldsp_filter_rbj_low_pass>)->Name ("rbj low-pass");
BENCHMARK (processBuffer<vldsp_filter_rbj_multimode>)->Name ("rbj multimode");
BENCHMARK (processBuffer<vldsp_filter_rbj_high_pass>)->Name ("rbj high-pass");
BENCHMARK (processBuffer<vldsp_filter_rbj_band_pass>)->Name ("rbj band-pass");
BENCHMARK (processBuffer<vldsp_filter_rbj_notch>)->Name ("rbj notch");
BENCHMARK (processBuffer<vldsp_filter_rbj_low_shelf>)->Name ("rbj low shelf");
BENCHMARK (processBuffer<vldsp_filter_rbj_high_shelf>)->Name ("rbj high shelf");
BENCHMARK (processBuffer<vldsp_filter_rbj_band_pass_constant_peak>)->Name ("rbj constant-peak band-pass");
BENCHMARK (processBuffer<vldsp_filter_rbj_low_pass_x2>)->Name ("rbj low-pass x2");
BENCHMARK (processBuffer<vldsp_filter_rbj_low_pass_x3>)->Name ("rbj low-pass x3");
BENCHMARK (processBuffer<vldsp_filter_pellam_low_shelf>)->Name ("one-pole low shelf");
BENCHMARK (processBuffer<vldsp_filter_pellam_high_shelf>)->Name ("one-pole high shelf");
BENCHMARK (processBuffer<vldsp_filter_dc_blocker>)->Name ("dc blocker");
BENCHMARK (noiseNextSample)->Name ("white noise nextSample");
BENCHMARK (processBuffer<vldsp_distort_parabolic>)->Name ("parabolic distortion");
BENCHMARK (processBuffer<vldsp_tilting_eq>)->Name ("tilt equaliser");
// This registers eleven runs, one per mode from 0 to 10, each read back as state.range(0).
BENCHMARK (zdfMode)->Name ("zdf filter mode")->DenseRange (0, 10);
BENCHMARK (zdfLadderWithCornerSweep)->Name ("zdf ladder, corner moved every 16 samples");
BENCHMARK (processBuffer<vldsp_filter_onepole_tpt>)->Name ("tpt one-pole");
BENCHMARK (processBuffer<vldsp_filter_allpass_first_order>)->Name ("first-order all-pass");
BENCHMARK (processBuffer<vldsp_filter_onepole_zero>)->Name ("one-pole with zero");
BENCHMARK (processBuffer<vldsp_filter_section_canonical>)->Name ("canonical section");
BENCHMARK (processBuffer<vldsp_filter_allpass_resonator>)->Name ("all-pass resonator");
BENCHMARK (processBuffer<vldsp_filter_onepole_double_low_pass>)->Name ("double one-pole low-pass");
BENCHMARK (processBuffer<vldsp_filter_ladder_double>)->Name ("double ladder");
BENCHMARK (processBuffer<vldsp_filter_ladder_tuned>)->Name ("tuned ladder");
BENCHMARK (processBuffer<vldsp_gain_table>)->Name ("gain table");

// This supplies main, which runs every benchmark registered above.
BENCHMARK_MAIN();
