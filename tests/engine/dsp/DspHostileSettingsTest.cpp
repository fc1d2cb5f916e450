// Every block stays finite and bounded whatever its owner sets: any corner, Q, drive or gain,
// sample rates from 1 Hz to 384 kHz (and unusable ones), inputs of +-1e6, and a NaN input that
// the block forgets after reset.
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

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
struct Setting
{
    float frequency, q, extra; // extra: the block's own control (drive, gain, tilt, position)
};

using Apply = std::function<void (vldsp_block&, const Setting&)>;

struct BlockCase
{
    std::string name;
    std::function<std::unique_ptr<vldsp_block>()> make;
    Apply apply;
};

void applyFilter (vldsp_block& block, const Setting& s)
{
    auto& filter = dynamic_cast<vldsp_filter&> (block);
    filter.setFrequency (s.frequency);
    filter.setQ (s.q);
    filter.setResonance (s.q);
}

template <class Block>
BlockCase filterCase (std::string name, std::function<void (Block&, const Setting&)> extra = {})
{
    return { std::move (name), [] { return std::make_unique<Block>(); },
             [extra] (vldsp_block& block, const Setting& s) {
                 applyFilter (block, s);
                 if (extra)
                     extra (static_cast<Block&> (block), s);
             } };
}

template <class Block>
BlockCase plainCase (std::string name, std::function<void (Block&, const Setting&)> apply)
{
    return { std::move (name), [] { return std::make_unique<Block>(); },
             [apply] (vldsp_block& block, const Setting& s) { apply (static_cast<Block&> (block), s); } };
}

/** A filter whose constructor result is then given a type or mode. */
template <class Block>
BlockCase typedCase (std::string name, int type, void (Block::*select) (int),
                     std::function<void (Block&, const Setting&)> extra = {})
{
    auto c = filterCase<Block> (std::move (name), extra);
    c.make = [type, select] {
        auto block = std::make_unique<Block>();
        ((*block).*select) (type);
        return block;
    };
    return c;
}

std::vector<BlockCase> allBlocks()
{
    const auto shelfGain = [] (vldsp_filter_pellam_shelf& b, const Setting& s) { b.setGain (s.extra); };
    const auto rbjShelf = [] (vldsp_filter_rbj_shelf& b, const Setting& s) {
        b.setGain (s.extra);
        b.setSlope (s.q);
    };
    std::vector<BlockCase> cases = {
        plainCase<vldsp_block> ("block", [] (vldsp_block&, const Setting&) {}),
        filterCase<vldsp_filter_rbj_low_pass> ("rbj low-pass"),
        filterCase<vldsp_filter_rbj_high_pass> ("rbj high-pass"),
        filterCase<vldsp_filter_rbj_band_pass> ("rbj band-pass"),
        filterCase<vldsp_filter_rbj_notch> ("rbj notch"),
        filterCase<vldsp_filter_rbj_low_shelf> ("rbj low shelf", rbjShelf),
        filterCase<vldsp_filter_rbj_high_shelf> ("rbj high shelf", rbjShelf),
        filterCase<vldsp_filter_rbj_band_pass_constant_peak> ("rbj constant-peak band-pass"),
        filterCase<vldsp_filter_rbj_low_pass_x2> ("rbj low-pass x2"),
        filterCase<vldsp_filter_rbj_low_pass_x3> ("rbj low-pass x3"),
        filterCase<vldsp_filter_pellam_low_shelf> ("one-pole low shelf", shelfGain),
        filterCase<vldsp_filter_pellam_high_shelf> ("one-pole high shelf", shelfGain),
        filterCase<vldsp_filter_dc_blocker> ("dc blocker"),
        plainCase<vldsp_noise_white_fast> ("white noise",
                                           [] (vldsp_noise_white_fast& b, const Setting&) { b.nextSample(); }),
        plainCase<vldsp_distort_parabolic> ("parabolic distortion",
                                            [] (vldsp_distort_parabolic& b, const Setting& s) { b.setDrive (s.extra); }),
        filterCase<vldsp_tilting_eq> ("tilt equaliser",
                                      [] (vldsp_tilting_eq& b, const Setting& s)
                                      {
                                          b.setTilt (s.extra);
                                          b.setMaxGain (s.q);
                                          b.setLowFrequency (s.frequency * 0.5f);
                                          b.setHighFrequency (s.frequency * 2.0f);
                                      }),
        filterCase<vldsp_filter_allpass_first_order> ("first-order all-pass"),
        filterCase<vldsp_filter_onepole_zero> ("one-pole with zero"),
        filterCase<vldsp_filter_section_canonical> ("canonical section"),
        filterCase<vldsp_filter_allpass_resonator> ("all-pass resonator"),
        filterCase<vldsp_filter_onepole_double_low_pass> ("double one-pole low-pass"),
        filterCase<vldsp_filter_onepole_double_high_pass> ("double one-pole high-pass"),
        filterCase<vldsp_filter_onepole_double_all_pass> ("double one-pole all-pass"),
        filterCase<vldsp_filter_ladder_double> ("double ladder"),
        filterCase<vldsp_filter_ladder_tuned> ("tuned ladder"),
        plainCase<vldsp_gain_table> ("gain table", [] (vldsp_gain_table& b, const Setting& s) { b.setPosition (s.extra); }),
    };
    for (int type = 0; type <= 2; ++type)
    {
        cases.push_back (typedCase<vldsp_filter_rbj_multimode> ("rbj multimode type " + std::to_string (type), type,
                                                                &vldsp_filter_rbj_multimode::setType));
        cases.push_back (typedCase<vldsp_filter_onepole_tpt> ("tpt one-pole type " + std::to_string (type), type,
                                                              &vldsp_filter_onepole_tpt::setType));
    }
    for (int mode = 0; mode <= 11; ++mode)
        cases.push_back (
            typedCase<vldsp_orvik_filters> ("zdf mode " + std::to_string (mode), mode, &vldsp_orvik_filters::setMode,
                                            [] (vldsp_orvik_filters& b, const Setting& s) { b.setDrive (s.extra); }));
    return cases;
}

constexpr float hostileFrequencies[] = { 0.0f, -1000.0f, 1e-3f, 20.0f, 1000.0f, 16000.0f, 1e9f, INFINITY, -INFINITY, NAN };
constexpr float hostileQs[] = { 0.0f, -1.0f, 1e-6f, 0.707f, 1.0f, 11.0f, 1e9f, NAN };
constexpr float hostileExtras[] = { 0.0f, 0.5f, 1.0f, 12.0f, -1e6f, 1e6f, NAN, INFINITY };
constexpr float sampleRates[] = {
    1.0f, 100.0f, 8000.0f, 22050.0f, 32000.0f, 44100.0f, 96000.0f, 384000.0f, 0.0f, -1.0f, NAN
};

/** +-1e6 in a square wave, a sine and a constant, by turns. */
float hostileInput (int n)
{
    switch ((n / 64) % 3)
    {
        case 0: return (n / 3) % 2 ? 1e6f : -1e6f;
        case 1: return 1e6f * std::sin (0.37f * float (n));
        default: return 1e6f;
    }
}

/** The largest gain a block may have is about 1e9 (three RBJ sections in series at the highest
    Q); on an input of 1e6 the bound leaves a thousand times that. */
constexpr float bound = 1e18f;

/** Runs n samples; fails unless every output is finite and within the bound; returns the peak. */
float runChecked (vldsp_block& block, int n, bool silent, int& position, const std::string& where)
{
    float peak = 0.0f;
    for (int i = 0; i < n; ++i, ++position)
    {
        const float y = block.processSample (silent ? 0.0f : hostileInput (position));
        if (! (std::abs (y) <= bound))
        {
            ADD_FAILURE() << where << ": output " << y << " at sample " << position;
            return INFINITY;
        }
        peak = std::max (peak, std::abs (y));
    }
    return peak;
}
} // namespace

namespace
{
/** One block under one setting: set at a high rate, then the rate lowered (stored corners must
    follow), driven, set again, driven, then left alone, when it may ring, hold or decay slowly
    but must stay bounded. False at the first output that is not finite or out of bounds. */
bool survives (const BlockCase& blockCase, float sampleRate, const Setting& setting)
{
    const std::string where = blockCase.name + " at rate " + std::to_string (sampleRate) + ", f "
                              + std::to_string (setting.frequency) + ", q " + std::to_string (setting.q) + ", extra "
                              + std::to_string (setting.extra);
    auto block = blockCase.make();
    block->setSampleRate (384000.0f);
    blockCase.apply (*block, setting);
    block->setSampleRate (sampleRate);
    int position = 0;
    if (! std::isfinite (runChecked (*block, 384, false, position, where)))
        return false;
    blockCase.apply (*block, setting);
    return std::isfinite (runChecked (*block, 384, false, position, where))
           && std::isfinite (runChecked (*block, 2048, true, position, where));
}
} // namespace

TEST (DspHostileSettings, EveryBlockStaysFiniteAndBounded)
{
    for (const auto& blockCase : allBlocks())
        [&] {
            for (float sr : sampleRates)
                for (size_t fi = 0; fi < std::size (hostileFrequencies); ++fi)
                    for (size_t qi = 0; qi < std::size (hostileQs); ++qi)
                    {
                        // The block's own control takes every hostile value across the corners.
                        const Setting setting { hostileFrequencies[fi], hostileQs[qi],
                                                hostileExtras[(fi + qi) % std::size (hostileExtras)] };
                        if (! survives (blockCase, sr, setting))
                            return; // one report per block is enough
                    }
        }();
}

TEST (DspHostileSettings, NaNInputIsForgottenAfterReset)
{
    for (const auto& blockCase : allBlocks())
    {
        auto block = blockCase.make();
        block->setSampleRate (48000.0f);
        blockCase.apply (*block, { 1000.0f, 0.707f, 0.5f });
        for (int i = 0; i < 4; ++i)
            block->processSample (NAN);
        block->reset();
        for (int i = 0; i < 512; ++i)
        {
            const float y = block->processSample (i % 2 ? 0.5f : -0.5f);
            ASSERT_TRUE (std::isfinite (y)) << blockCase.name << " at sample " << i;
        }
    }
}
