#include "core/parameters/ValueGrid.h"
#include "tests/core/parameters/ParameterTreeFixture.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

using namespace ombrex::test;

namespace
{
bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }

using ValueGridTest = ParameterTreeTest;

// Every value a continuous parameter can take comes back from its position unchanged, so a
// stored value, a loaded one and the one read back are one number.
TEST_F (ValueGridTest, EveryHeldValueSurvivesItsPositionBitForBit)
{
    std::mt19937 random (20);
    for (int index = 0; index < numParameters; ++index)
    {
        auto& p = parameter (index);
        if (p.isDiscrete() || p.isBoolean() || index == paramLfoRate)
            continue;

        SCOPED_TRACE (parameterIdString (index));
        int drifted = 0;
        for (int i = 0; i < 100000; ++i)
        {
            // Random positions, and the smallest ones where the conversions are steepest.
            const auto position = i % 2 == 0 ? std::uniform_real_distribution<float> (0.0f, 1.0f) (random)
                                             : std::ldexp (std::uniform_real_distribution<float> (1.0f, 2.0f) (random), -(i % 40));
            const auto value = p.convertFrom0to1 (position);
            const auto back = p.convertFrom0to1 (p.convertTo0to1 (value));
            if (! sameBits (back, value) && drifted++ == 0)
                ADD_FAILURE() << "position " << juce::String (position, 12) << " holds " << juce::String (value, 12)
                              << ", which comes back as " << juce::String (back, 12);
        }
        EXPECT_EQ (drifted, 0);
    }
}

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
        { paramSustain, std::numeric_limits<float>::quiet_NaN(), 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (parameterIdString (c.index)) + " " + juce::String (c.value, 9));
        auto& p = parameter (c.index);
        EXPECT_TRUE (sameBits (p.getNormalisableRange().snapToLegalValue (c.value), c.held));
        EXPECT_TRUE (sameBits (p.convertFrom0to1 (p.convertTo0to1 (c.held)), c.held));
    }
}
} // namespace
