/*
 * Tests a gain parameter whose value is linear gain on a cubic range from zero up to the gain of
 * its maximum in decibels. The parameter is shown and typed as decibel text, and it treats -100 dB
 * and below as silence.
 */
#include "core/parameters/AudioParameterGain.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Builds a fresh Volume with a +6 dB maximum and a 0 dB default; that default sits at position
// 0.794328, the cube root of 1/1.9952623.
AudioParameterGain makeVolume() { return { { "Volume", 100 }, "Volume", 6.0f, 0.0f }; }
} // namespace

TEST (AudioParameterGain, CubicRangeSpansZeroToTheMaximumGain)
{
    const CubicGainRange range (decibelsToGain (6.0f));
    EXPECT_FLOAT_EQ (range.end, 1.9952623f);
    // The range is cubic: position 0.5 gives 0.5 cubed, which is 0.125 of the end gain.
    EXPECT_FLOAT_EQ (range.convertFrom0to1 (0.5f), 1.9952623f * 0.125f);
    // Unity gain sits at the cube root of 1/1.9952623, which is about 0.7943.
    EXPECT_NEAR (range.convertTo0to1 (1.0f), 0.794328f, 1.0e-6f);
    EXPECT_FLOAT_EQ (range.convertTo0to1 (0.0f), 0.0f);
    // Inputs outside 0 to end are clamped, both when converted to a position and when snapped.
    EXPECT_FLOAT_EQ (range.convertTo0to1 (-1.0f), 0.0f);
    EXPECT_FLOAT_EQ (range.snapToLegalValue (5.0f), 1.9952623f);
    EXPECT_FLOAT_EQ (range.snapToLegalValue (-5.0f), 0.0f);
}

TEST (AudioParameterGain, DecibelsAtAndBelowMinusOneHundredAreSilence)
{
    EXPECT_FLOAT_EQ (decibelsToGain (0.0f), 1.0f);
    EXPECT_NEAR (decibelsToGain (-6.0f), 0.501187f, 1.0e-6f);
    EXPECT_EQ (decibelsToGain (-100.0f), 0.0f);
    EXPECT_EQ (decibelsToGain (-std::numeric_limits<float>::infinity()), 0.0f);
}

TEST (AudioParameterGain, TextsAreInDecibels)
{
    auto volume = makeVolume();
    const struct
    {
        // The position is normalised, so 0.630957 cubed times 1.9952623 gives 0.501187, which is
        // -6 dB.
        float position;
        const char* text;
    } rows[] = {
        { 0.0f, "-INF dB" },   { 1.0f, "+6.00 dB" },
        { 0.630957f, "-6.00 dB" }, { 0.001f, "-INF dB" }, // 20 log10 of 2e-9 is below -100
        { 2.0f, "+6.00 dB" },  { -1.0f, "-INF dB" },  { std::numeric_limits<float>::quiet_NaN(), "-INF dB" },
    };

    for (const auto& row : rows)
        EXPECT_EQ (volume.getText (row.position, 0), row.text) << row.position;

    EXPECT_NEAR (static_cast<juce::AudioProcessorParameter&> (volume).getDefaultValue(), 0.794328f, 1.0e-6f);
    EXPECT_EQ (volume.getCurrentValueAsText(), "+0.00 dB");
}

TEST (AudioParameterGain, DecibelTextsReadBackToTheirPosition)
{
    auto volume = makeVolume();
    EXPECT_NEAR (volume.getValueForText ("-6.00 dB"), 0.630957f, 1.0e-6f);
    EXPECT_NEAR (volume.getValueForText ("+0.00 dB"), 0.794328f, 1.0e-6f);
    EXPECT_EQ (volume.getValueForText ("-INF dB"), 0.0f);
    // Texts past the +6 dB maximum clamp to position 1.
    EXPECT_EQ (volume.getValueForText ("+12 dB"), 1.0f);
    EXPECT_EQ (volume.getValueForText ("+1000 dB"), 1.0f);
}
