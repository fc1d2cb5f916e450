/*
 * Tests the value grid on the layout's ranges. Each continuous parameter's value must come back
 * from its position with the same bits and stay near where the plain range would put it. Chosen
 * values must snap to round numbers. One range shared by two threads must give each thread the
 * results a private copy gives. The fixture is reused under the name ValueGridTest.
 */
#include "core/parameters/ValueGrid.h"
#include "core/parameters/ParameterLayout.h"
#include "tests/core/parameters/ParameterTreeFixture.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <thread>
#include <vector>

using namespace ombrex::test;

namespace
{
// Compares the bits, so -0 and 0 differ and a NaN matches itself, neither of which == gives.
bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }

using ValueGridTest = ParameterTreeTest;

// Every value a continuous parameter can take comes back from its position unchanged, so a
// stored value, a loaded one and the one read back are one number.
TEST_F (ValueGridTest, EveryHeldValueSurvivesItsPositionBitForBit)
{
    // A fixed seed makes every run test the same positions.
    std::mt19937 random (20);
    for (int index = 0; index < numParameters; ++index)
    {
        auto& p = parameter (index);
        // Choices, switches and LFO Rate, whose range is the bare position, are left out.
        if (p.isDiscrete() || p.isBoolean() || index == paramLfoRate)
            continue;

        SCOPED_TRACE (parameterIdString (index));
        const auto& range = p.getNormalisableRange();
        // Only the first failure of each kind is printed per parameter; the counts still catch all
        // of them.
        int drifted = 0, strayed = 0;
        for (int i = 0; i < 100000; ++i)
        {
            // Random positions, and the smallest ones where the conversions are steepest.
            const auto position = i % 2 == 0
                                      ? std::uniform_real_distribution<float> (0.0f, 1.0f) (random)
                                      : std::ldexp (std::uniform_real_distribution<float> (1.0f, 2.0f) (random), -(i % 40));
            // Odd steps scale a number in [1, 2) by 2 to the power -(i % 40), which reaches odd
            // powers from 2^-1 down to 2^-39, about 1.8e-12.
            const auto value = p.convertFrom0to1 (position);
            const auto back = p.convertFrom0to1 (p.convertTo0to1 (value));
            // The post-increment compares first, so a failure is printed only while the count is
            // still 0.
            if (! sameBits (back, value) && drifted++ == 0)
                ADD_FAILURE() << "position " << juce::String (position, 12) << " holds " << juce::String (value, 12)
                              << ", which comes back as " << juce::String (back, 12);

            // The value held there lies in the position's step or beside it, whatever was
            // snapped before.
            const auto below = std::nextafter (range.convertFrom0to1 (position - 1.5f / (1 << 20)), range.start);
            const auto above = std::nextafter (range.convertFrom0to1 (position + 1.5f / (1 << 20)), range.end);
            if (! (value >= below && value <= above) && strayed++ == 0)
                ADD_FAILURE() << "position " << juce::String (position, 12) << " holds " << juce::String (value, 12)
                              << ", outside " << juce::String (below, 12) << " .. " << juce::String (above, 12);
        }
        EXPECT_EQ (drifted, 0);
        EXPECT_EQ (strayed, 0);
    }
}

// The first rows hold a value exactly. The rest move to a round neighbour, as 141.0003 to 141, or
// clamp, as Cutoff 25000 to 20000, and NaN becomes 0.
TEST_F (ValueGridTest, RoundValuesDefaultsAndEndsAreHeldAsTheyAre)
{
    const struct
    {
        int index;
        float value;
        float held;
    } cases[] = {
        { paramDecay, 141.0f, 141.0f },          { paramRelease, 26.0f, 26.0f },
        { paramAttack, 1.5f, 1.5f },              { paramAttack, 4000.0f, 4000.0f },
        { paramCutoff, 20000.0f, 20000.0f },      { paramCutoff, 523.25f, 523.25f },
        { paramSustain, 33.4f, 33.4f },           { paramTilt, -100.0f, -100.0f },
        { paramTune, 0.0f, 0.0f },                { paramVolume, 1.0f, 1.0f },
        { paramVolume, 0.5f, 0.5f },
        { paramDecay, 141.0003f, 141.0f },        { paramCutoff, 25000.0f, 20000.0f },
        { paramSustain, 50.00002f, 50.0f },       { paramTilt, -20.00003f, -20.0f },
        { paramTune, -12.50001f, -12.5f },        { paramCutoff, 2000.01f, 2000.0f },
        { paramTilt, 0.00001f, 0.0f },            { paramVolume, 1.0e-15f, 9.0e-16f },
        { paramSustain, std::numeric_limits<float>::quiet_NaN(), 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (parameterIdString (c.index)) + " " + juce::String (c.value, 9));
        auto& p = parameter (c.index);
        EXPECT_TRUE (sameBits (p.getNormalisableRange().snapToLegalValue (c.value), c.held));
        // Whatever is held must also survive its own position round trip bit for bit.
        EXPECT_TRUE (sameBits (p.convertFrom0to1 (p.convertTo0to1 (c.held)), c.held));
    }
}

// One range snaps for the audio thread and the message thread at once: each gets the value
// its own input holds, and that value back from its position, as a range of its own gives them.
TEST (ValueGridThreads, TwoThreadsSnappingOneRangeEachGetTheirOwnValues)
{
    // Builds a gridded range with Attack's bounds and centre: 1.5 to 4000, centred at 100.
    const auto range = vl::withValueGrid ({ 1.5f, 4000.0f, 0.0f, skewForCentre (1.5f, 4000.0f, 100.0f) });
    const auto roundTrip = [] (const juce::NormalisableRange<float>& r, float value)
    {
        // Returns the held value together with the value held after a trip through its position.
        const auto held = r.snapToLegalValue (value);
        return std::make_pair (held, r.snapToLegalValue (r.convertFrom0to1 (r.convertTo0to1 (held))));
    };

    std::vector<std::vector<float>> inputs (2);
    std::vector<std::vector<std::pair<float, float>>> expected (2), got (2);
    std::mt19937 random (7);
    for (size_t t = 0; t < 2; ++t)
    {
        // Expected results come from a copy, computed on one thread before any thread starts.
        const auto own = range;
        for (int i = 0; i < 50000; ++i)
        {
            inputs[t].push_back (std::uniform_real_distribution<float> (1.5f, 4000.0f) (random));
            expected[t].push_back (roundTrip (own, inputs[t].back()));
        }
    }

    // Both threads call the one range at once; each writes only its own got vector.
    std::vector<std::thread> threads;
    for (size_t t = 0; t < 2; ++t)
        threads.emplace_back ([&, t]
        {
            for (const auto v : inputs[t])
                got[t].push_back (roundTrip (range, v));
        });
    // Joining before comparing ensures every result has been written.
    for (auto& thread : threads)
        thread.join();

    for (size_t t = 0; t < 2; ++t)
        EXPECT_EQ (got[t], expected[t]);
}
} // namespace
