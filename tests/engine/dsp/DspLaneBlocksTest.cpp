// Blocks stepped in lanes against the blocks themselves: the biquad, the DC blocker and the
// noise give the same samples and hand back the same state; the ladder differs only by its
// fast tanh.
#include "engine/dsp/vldsp_lane_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
using namespace vldsp::lanes;

/** A different input per lane: a saw of its own period and level, with a jump now and then. */
float input (int lane, int n)
{
    const float saw = float ((n * (lane + 3)) % 97) / 48.5f - 1.0f;
    return (0.3f + 0.4f * float (lane)) * saw + (n % 501 == 0 ? 2.0f : 0.0f);
}

/** Runs W blocks and their lanes side by side; `laneStep` and `blockStep` take the input.
    Returns the largest difference relative to the largest block output. */
template <int W, typename Block, typename LaneBlocks, typename LaneStep, typename BlockStep>
double compare (Block (&blocks)[W], LaneBlocks& lanes, LaneStep laneStep, BlockStep blockStep, int samples = 4000)
{
    for (int i = 0; i < W; ++i)
        lanes.load (i, blocks[i]);
    double largest = 0.0, worst = 0.0;
    for (int n = 0; n < samples; ++n)
    {
        typename Lanes<W>::f32 x {};
        for (int i = 0; i < W; ++i)
            x[i] = input (i, n);
        const auto y = laneStep (lanes, x);
        for (int i = 0; i < W; ++i)
        {
            const float expected = blockStep (blocks[i], input (i, n));
            largest = std::max (largest, std::abs (double (expected)));
            worst = std::max (worst, std::abs (double (y[i]) - double (expected)));
        }
    }
    // The state handed back carries on where the lanes stopped.
    for (int i = 0; i < W; ++i)
    {
        Block copy = blocks[i];
        lanes.store (i, copy);
        const float expected = blockStep (blocks[i], 0.5f);
        worst = std::max (worst, std::abs (double (blockStep (copy, 0.5f)) - double (expected)));
    }
    return worst / largest;
}

template <int W>
void expectExactBlocks()
{
    vldsp_filter_rbj_low_pass biquads[W];
    vldsp_filter_dc_blocker blockers[W];
    vldsp_noise_white_fast noises[W];
    for (int i = 0; i < W; ++i)
    {
        biquads[i].setSampleRate (i % 2 ? 48000.0f : 44100.0f);
        biquads[i].setFrequency (200.0f + 2500.0f * float (i));
        biquads[i].setResonance (0.1f * float (i));
        for (int n = 0; n < 10 + i; ++n) // mid-way, with the anti-subnormal offset at either sign
        {
            biquads[i].processSample (input (i, n));
            blockers[i].processSample (input (i, n));
            noises[i].nextSample();
        }
    }
    const auto process = [] (auto& lanes, auto x) { return lanes.process (x); };
    const auto processSample = [] (auto& block, float x) { return block.processSample (x); };

    BiquadLanes<W> biquadLanes;
    EXPECT_EQ (compare<W> (biquads, biquadLanes, process, processSample), 0.0);
    DcBlockerLanes<W> blockerLanes;
    EXPECT_EQ (compare<W> (blockers, blockerLanes, process, processSample), 0.0);
    WhiteNoiseLanes<W> noiseLanes;
    EXPECT_EQ (compare<W> (noises, noiseLanes, [] (auto& lanes, auto) { return lanes.next(); },
                           [] (auto& block, float) { return block.nextSample(); }),
               0.0);
}

template <int W>
double ladderDifference (float resonance, float drive)
{
    vldsp_orvik_filters ladders[W];
    for (int i = 0; i < W; ++i)
    {
        ladders[i].setMode (3);
        ladders[i].setSampleRate (48000.0f);
        ladders[i].setFrequency (150.0f * float (1 << i));
        ladders[i].setQ (resonance);
        ladders[i].setDrive (drive);
    }
    LadderLanes<W> lanes;
    return compare<W> (ladders, lanes, [] (auto& l, auto x) { return l.process (x); },
                       [] (auto& block, float x) { return block.processSample (x); }, 48000);
}
} // namespace

TEST (DspLaneBlocks, BiquadDcBlockerAndNoiseLanesGiveTheBlocksSamples)
{
    expectExactBlocks<4>();
    expectExactBlocks<8>();
}

TEST (DspLaneBlocks, LadderLanesDifferOnlyByTheFastTanh)
{
    // One second of a loud saw through each corner from 150 Hz up: self-oscillation at
    // resonance 1, and the drive pushing the saturator far into its curve.
    const struct
    {
        float resonance, drive;
    } cases[] = { { 0.0f, 0.0f }, { 0.7f, 0.3f }, { 1.0f, 0.0f }, { 1.0f, 1.0f }, { 0.4f, 1.0f } };
    for (const auto& c : cases)
    {
        EXPECT_LT (ladderDifference<4> (c.resonance, c.drive), 1.0e-5) << c.resonance << " " << c.drive;
        EXPECT_LT (ladderDifference<8> (c.resonance, c.drive), 1.0e-5) << c.resonance << " " << c.drive;
    }
}
