/*
 * Checks the parameter layout as the fixture builds it into a value tree. It covers the group
 * order and names, and each parameter's id, group, range, default and sample texts, all taken from
 * one table indexed by parameter number. It also checks the skew that puts time and cutoff centres
 * at mid travel, that percent values stay continuous, that only LFO Rate is a synced parameter,
 * and how the id table answers indices it does not hold. The tests read parameters through
 * processor.getParameterTree(), the tree's getParameter and the fixture's parameter helper, so all
 * three views must agree.
 */
#include "tests/core/parameters/ParameterTreeFixture.h"

#include "core/parameters/ParameterIDs.h"
#include "core/parameters/SyncedParameter.h"

#include <array>
#include <cmath>
#include <map>

using ombrex::test::ParameterTreeTest;

namespace
{
// Pairs one value with the exact text the parameter shows for it; the same text is also typed back
// to check reading.
struct SampleText
{
    float value; // in the parameter's own unit
    const char* text;
};

// Holds the expected layout of one parameter. index must equal the row's place in parameterRows,
// which the second test asserts, so the table cannot drift from the index constants.
struct ParameterRow
{
    int index;
    const char* id;
    const char* group;
    // Bounds and default are in the parameter's own unit. They are compared with the range's start
    // and end, and with the default converted back from its position.
    float minimum, maximum, defaultValue;
    // The array is fixed at three, so switches repeat a sample. Rows such as Tilt 0.5 to "0 %",
    // Tilt 2.5 to "2 %" and Saw Level 1.5 to "2 %" expect a half to round to the even whole
    // percent.
    std::array<SampleText, 3> samples;
    // Percent texts drop the fraction, so Post Dist 33.4 shows "33 %" and reads back as 33. That
    // is 0.4 away, inside 0.5. Choices and switches must come back exactly, hence a tolerance of
    // 0.
    float readBackTolerance; // how far a value may move through its text
};

// Values are the parameters' own: percent, milliseconds, Hz, cents, the choice index, 0 or
// 1 for a switch, the linear gain for Volume and the normalised position for LFO Rate.
const ParameterRow parameterRows[] = {
    { paramVolume, "Volume", "output", 0.0f, 1.9952623f, 1.0f,
      { { { 0.0f, "-INF dB" }, { 0.5f, "-6.02 dB" }, { 1.9952623f, "+6.00 dB" } } }, 0.0005f },
    { paramPostDist, "Post Dist", "output", 0.0f, 100.0f, 0.0f,
      { { { 0.0f, "0 %" }, { 33.4f, "33 %" }, { 100.0f, "100 %" } } }, 0.5f },
    { paramTilt, "Tilt", "output", -100.0f, 100.0f, 0.0f,
      { { { -100.0f, "-100 %" }, { 0.5f, "0 %" }, { 2.5f, "2 %" } } }, 0.5f },
    { paramRange, "Range", "vco", 0.0f, 3.0f, 1.0f,
      { { { 0.0f, "16'" }, { 1.0f, "8'" }, { 3.0f, "2'" } } }, 0.0f },
    { paramPulseWidth, "Pulse Width", "vco", 0.0f, 100.0f, 0.0f,
      { { { 0.0f, "0 %" }, { 50.0f, "50 %" }, { 99.5f, "100 %" } } }, 0.5f },
    { paramPwmSource, "PW Mod Source", "vco", 0.0f, 2.0f, 0.0f,
      { { { 0.0f, "Manual" }, { 1.0f, "LFO" }, { 2.0f, "Env" } } }, 0.0f },
    { paramSawLevel, "Saw Level", "mixer", 0.0f, 100.0f, 100.0f,
      { { { 0.0f, "0 %" }, { 1.5f, "2 %" }, { 100.0f, "100 %" } } }, 0.5f },
    { paramPulseLevel, "Pulse Level", "mixer", 0.0f, 100.0f, 0.0f,
      { { { 0.0f, "0 %" }, { 12.0f, "12 %" }, { 100.0f, "100 %" } } }, 0.5f },
    { paramSubLevel, "Sub Level", "mixer", 0.0f, 100.0f, 0.0f,
      { { { 0.0f, "0 %" }, { 66.6f, "67 %" }, { 100.0f, "100 %" } } }, 0.5f },
    { paramSubType, "Sub Type", "mixer", 0.0f, 2.0f, 0.0f,
      { { { 0.0f, "-1 Oct" }, { 1.0f, "-2 Oct" }, { 2.0f, "-2 Oct Pulse" } } }, 0.0f },
    { paramNoiseLevel, "Noise Level", "mixer", 0.0f, 100.0f, 0.0f,
      { { { 0.0f, "0 %" }, { 25.0f, "25 %" }, { 100.0f, "100 %" } } }, 0.5f },
    { paramPreFilterSat, "Pre-Filter Sat", "mixer", 0.0f, 100.0f, 0.0f,
      { { { 0.0f, "0 %" }, { 75.0f, "75 %" }, { 100.0f, "100 %" } } }, 0.5f },
    { paramCutoff, "Cutoff", "vcf", 10.0f, 20000.0f, 20000.0f,
      { { { 10.0f, "10.0 Hz" }, { 440.0f, "440 Hz" }, { 20000.0f, "20.00 kHz" } } }, 5.0f },
    { paramResonance, "Resonance", "vcf", 0.0f, 100.0f, 0.0f,
      { { { 0.0f, "0 %" }, { 50.0f, "50 %" }, { 100.0f, "100 %" } } }, 0.5f },
    { paramFilterDrive, "Filter Drive", "vcf", 0.0f, 100.0f, 0.0f,
      { { { 0.0f, "0 %" }, { 10.0f, "10 %" }, { 100.0f, "100 %" } } }, 0.5f },
    { paramEnvToCutoff, "Env To Cutoff", "vcf", 0.0f, 100.0f, 0.0f,
      { { { 0.0f, "0 %" }, { 40.0f, "40 %" }, { 100.0f, "100 %" } } }, 0.5f },
    { paramLfoToCutoff, "LFO To Cutoff", "vcf", 0.0f, 100.0f, 0.0f,
      { { { 0.0f, "0 %" }, { 60.0f, "60 %" }, { 100.0f, "100 %" } } }, 0.5f },
    { paramAtToVcfMod, "AT To VCF Mod", "vcf", 0.0f, 100.0f, 0.0f,
      { { { 0.0f, "0 %" }, { 5.0f, "5 %" }, { 100.0f, "100 %" } } }, 0.5f },
    { paramKeyTracking, "Key Tracking", "vcf", 0.0f, 100.0f, 100.0f,
      { { { 0.0f, "0 %" }, { 50.0f, "50 %" }, { 100.0f, "100 %" } } }, 0.5f },
    { paramVelToVcf, "Vel To VCF", "vcf", 0.0f, 100.0f, 0.0f,
      { { { 0.0f, "0 %" }, { 80.0f, "80 %" }, { 100.0f, "100 %" } } }, 0.5f },
    { paramAtToVcfFreq, "AT To VCF Freq", "vcf", 0.0f, 100.0f, 0.0f,
      { { { 0.0f, "0 %" }, { 90.0f, "90 %" }, { 100.0f, "100 %" } } }, 0.5f },
    { paramAttack, "Attack", "env", 1.5f, 4000.0f, 1.5f,
      { { { 1.5f, "1.5 ms" }, { 250.0f, "250 ms" }, { 4000.0f, "4.00 s" } } }, 5.0f },
    { paramDecay, "Decay", "env", 2.0f, 10000.0f, 141.0f,
      { { { 2.0f, "2.0 ms" }, { 141.0f, "141 ms" }, { 1350.0f, "1.35 s" } } }, 5.0f },
    { paramSustain, "Sustain", "env", 0.0f, 100.0f, 80.0f,
      { { { 0.0f, "0 %" }, { 80.0f, "80 %" }, { 100.0f, "100 %" } } }, 0.5f },
    { paramRelease, "Release", "env", 2.0f, 10000.0f, 26.0f,
      { { { 26.0f, "26.0 ms" }, { 550.0f, "550 ms" }, { 10000.0f, "10.00 s" } } }, 5.0f },
    { paramVcaMode, "VCA Mode", "vca", 0.0f, 1.0f, 0.0f,
      { { { 0.0f, "Env" }, { 1.0f, "Gate" }, { 0.0f, "Env" } } }, 0.0f },
    { paramVelToVca, "Vel To VCA", "vca", 0.0f, 100.0f, 0.0f,
      { { { 0.0f, "0 %" }, { 20.0f, "20 %" }, { 100.0f, "100 %" } } }, 0.5f },
    { paramTriggerMode, "Trigger Mode", "vca", 0.0f, 2.0f, 1.0f,
      { { { 0.0f, "Gate" }, { 1.0f, "Gate+Trig" }, { 2.0f, "LFO" } } }, 0.0f },
    { paramLfoRate, "LFO Rate", "lfo", 0.0f, 1.0f, 0.1f,
      { { { 0.0f, "0.10Hz" }, { 0.5f, "3.07Hz" }, { 1.0f, "30.00Hz" } } }, 0.002f },
    { paramAtToLfoRate, "AT To LFO Rate", "lfo", 0.0f, 100.0f, 0.0f,
      { { { 0.0f, "0 %" }, { 30.0f, "30 %" }, { 100.0f, "100 %" } } }, 0.5f },
    { paramLfoSync, "LFO Sync", "lfo", 0.0f, 1.0f, 0.0f,
      { { { 0.0f, "Off" }, { 1.0f, "On" }, { 0.0f, "Off" } } }, 0.0f },
    { paramLfoRetrig, "LFO Retrig", "lfo", 0.0f, 1.0f, 0.0f,
      { { { 0.0f, "Off" }, { 1.0f, "On" }, { 0.0f, "Off" } } }, 0.0f },
    { paramLfoDelay, "LFO Delay", "lfo", 0.0f, 4000.0f, 0.0f,
      { { { 0.0f, "0.0 ms" }, { 50.0f, "50.0 ms" }, { 4000.0f, "4.00 s" } } }, 5.0f },
    { paramLfoShape, "LFO Shape", "lfo", 0.0f, 3.0f, 0.0f,
      { { { 0.0f, "Triangle" }, { 2.0f, "Random" }, { 3.0f, "Noise" } } }, 0.0f },
    { paramLfoToPitch, "LFO To Pitch", "lfo", 0.0f, 100.0f, 0.0f,
      { { { 0.0f, "0 %" }, { 45.0f, "45 %" }, { 100.0f, "100 %" } } }, 0.5f },
    { paramAtToVcoMod, "AT To VCO Mod", "lfo", 0.0f, 100.0f, 0.0f,
      { { { 0.0f, "0 %" }, { 55.0f, "55 %" }, { 100.0f, "100 %" } } }, 0.5f },
    { paramPortamento, "Portamento", "keyboard", 0.0f, 5000.0f, 0.0f,
      { { { 0.0f, "0.0 ms" }, { 50.0f, "50.0 ms" }, { 5000.0f, "5.00 s" } } }, 5.0f },
    { paramPortamentoMode, "Portamento Mode", "keyboard", 0.0f, 2.0f, 1.0f,
      { { { 0.0f, "Off" }, { 1.0f, "Auto" }, { 2.0f, "On" } } }, 0.0f },
    { paramTune, "Tune", "keyboard", -50.0f, 50.0f, 0.0f,
      { { { -12.4f, "-12 ct" }, { 0.0f, "0 ct" }, { 50.0f, "50 ct" } } }, 0.5f },
    { paramVoices, "Voices", "keyboard", 0.0f, 1.0f, 0.0f,
      { { { 0.0f, "Mono" }, { 1.0f, "Poly" }, { 0.0f, "Mono" } } }, 0.0f },
    { paramSpread, "Spread", "keyboard", 0.0f, 100.0f, 0.0f,
      { { { 0.0f, "0 %" }, { 70.0f, "70 %" }, { 100.0f, "100 %" } } }, 0.5f },
    { paramAge, "Age", "keyboard", 0.0f, 100.0f, 0.0f,
      { { { 0.0f, "0 %" }, { 95.0f, "95 %" }, { 100.0f, "100 %" } } }, 0.5f },
};

// Lists each group's id and display name, in the order the tree's subgroups must appear.
const std::pair<const char*, const char*> groupRows[] = {
    { "output", "Output" }, { "vco", "VCO" }, { "mixer", "Source Mixer" }, { "vcf", "VCF" },
    { "env", "ENV" },       { "vca", "VCA" }, { "lfo", "LFO" },            { "keyboard", "Keyboard" },
};
} // namespace

// Walks the subgroups in order and counts their members with one running index. Parameters must
// therefore be numbered group after group with no gaps.
TEST_F (ParameterTreeTest, GroupsComeInOrderWithTheirParametersInIndexOrder)
{
    const auto groups = processor.getParameterTree().getSubgroups (false);
    ASSERT_EQ (groups.size(), (int) std::size (groupRows));

    int nextIndex = 0;
    for (int g = 0; g < groups.size(); ++g)
    {
        EXPECT_EQ (groups[g]->getID(), groupRows[g].first);
        EXPECT_EQ (groups[g]->getName(), groupRows[g].second);
        // The separator "|" is checked on every group.
        EXPECT_EQ (groups[g]->getSeparator(), "|");

        for (auto* member : groups[g]->getParameters (false))
        {
            // getParameters yields base parameters; the cast reaches the id and version hint, and
            // ASSERT stops the test at the first member without them.
            auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (member);
            ASSERT_NE (withId, nullptr);
            EXPECT_EQ (withId->getParameterID(), parameterIdString (nextIndex));
            EXPECT_EQ (withId->getVersionHint(), 100);
            ++nextIndex;
        }
    }

    // The running index must end at numParameters, and the processor's flat list must hold the
    // same number.
    EXPECT_EQ (nextIndex, numParameters);
    EXPECT_EQ (processor.getParameters().size(), numParameters);
}

TEST_F (ParameterTreeTest, EveryParameterHasItsIdGroupRangeDefaultAndTexts)
{
    // Maps each parameter id to its group's id, taken from the tree itself. operator[] on a
    // missing id later yields an empty string, so a parameter outside every group fails the group
    // check instead of crashing.
    std::map<juce::String, juce::String> groupOf;
    for (auto* group : processor.getParameterTree().getSubgroups (false))
        for (auto* member : group->getParameters (false))
            groupOf[dynamic_cast<juce::AudioProcessorParameterWithID*> (member)->getParameterID()] = group->getID();

    ASSERT_EQ (std::size (parameterRows), (size_t) numParameters);

    for (int i = 0; i < numParameters; ++i)
    {
        const auto& row = parameterRows[i];
        SCOPED_TRACE (row.id);
        ASSERT_EQ (row.index, i);
        EXPECT_STREQ (parameterIdString (i), row.id);

        auto* param = tree.getParameter (row.id);
        ASSERT_NE (param, nullptr);
        // The processor's flat list holds each parameter at its own index, and it is the same
        // object the tree returns.
        EXPECT_EQ (processor.getParameters()[i], param);
        // The name, asked for at up to 100 characters, equals the id, and no label is set.
        EXPECT_EQ (param->getName (100), row.id);
        EXPECT_EQ (param->getLabel(), "");
        EXPECT_EQ (groupOf[row.id], row.group);

        const auto& range = param->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.minimum);
        EXPECT_FLOAT_EQ (range.end, row.maximum);

        // The tree's starting value, the parameter's own and the default all agree.
        EXPECT_NEAR (param->convertFrom0to1 (param->getDefaultValue()), row.defaultValue, 1.0e-4f);
        // The normalised value starts at the default position, and the tree's raw atomic holds the
        // default in the parameter's own unit.
        EXPECT_FLOAT_EQ (param->getValue(), param->getDefaultValue());
        EXPECT_NEAR (tree.getRawParameterValue (row.id)->load(), row.defaultValue, 1.0e-4f);

        for (const auto& sample : row.samples)
        {
            SCOPED_TRACE (sample.text);
            // A sample value goes to its position and must render as the row's text, with no
            // length limit.
            const auto position = param->convertTo0to1 (sample.value);
            EXPECT_EQ (param->getText (position, 0), sample.text);

            // Reading the text back must land within the row's tolerance and render the same text
            // again, so a shown text survives being typed.
            const auto readBack = param->getValueForText (sample.text);
            EXPECT_NEAR (param->convertFrom0to1 (readBack), sample.value, row.readBackTolerance);
            EXPECT_EQ (param->getText (readBack, 0), sample.text);
        }
    }
}

// Each time range and Cutoff is skewed so position 0.5 gives the centre, using skew = log(0.5) /
// log((centre - start) / (end - start)). For Attack, (100 - 1.5) / (4000 - 1.5) is 0.024634, and
// 0.693147 / 3.70365 gives 0.187154.
TEST_F (ParameterTreeTest, TimeRangesAndCutoffPutTheirCentreAtMidTravel)
{
    const struct
    {
        int index;
        float skew, centre;
    } rows[] = {
        { paramAttack, 0.187154f, 100.0f },   { paramDecay, 0.197307f, 300.0f },
        { paramRelease, 0.197307f, 300.0f },  { paramLfoDelay, 0.333333f, 500.0f },
        { paramPortamento, 0.301030f, 500.0f }, { paramCutoff, 0.230643f, 1000.0f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (parameterIdString (row.index));
        const auto& range = parameter (row.index).getNormalisableRange();
        EXPECT_NEAR (range.skew, row.skew, 1.0e-6f);
        // Skews are one-sided and the ranges continuous, so no interval rounds the centre.
        EXPECT_FALSE (range.symmetricSkew);
        EXPECT_EQ (range.interval, 0.0f);
        // The tolerance scales with the centre at 1e-5 of it: 0.001 for Attack's 100 and 0.01 for
        // Cutoff's 1000.
        EXPECT_NEAR (range.convertFrom0to1 (0.5f), row.centre, row.centre * 1.0e-5f);
    }
}

// Saw Level set to 33.4 keeps 33.4 in the tree even though its text rounds to "33 %", so rounding
// happens only in the text.
TEST_F (ParameterTreeTest, PercentParametersAreContinuous)
{
    auto& sawLevel = parameter (paramSawLevel);
    sawLevel.setValueNotifyingHost (sawLevel.convertTo0to1 (33.4f));
    EXPECT_NEAR (tree.getRawParameterValue ("Saw Level")->load(), 33.4f, 1.0e-4f);
    EXPECT_EQ (sawLevel.getCurrentValueAsText(), "33 %");
}

TEST_F (ParameterTreeTest, OnlyTheLfoRateIsASyncedParameter)
{
    // Exactly one parameter, LFO Rate, must cast to SyncedFrequencyParameter; every other index
    // must fail the cast.
    for (int i = 0; i < numParameters; ++i)
        EXPECT_EQ (dynamic_cast<vl::SyncedFrequencyParameter*> (&parameter (i)) != nullptr, i == paramLfoRate)
            << parameterIdString (i);
}

// parameterIdFor answers -1, paramNone and indices past the table with the id "invalid" and
// version hint 0. The table holds 42 rows, so 43 and 1000 lie beyond it.
TEST (ParameterIdTable, IndicesOutsideTheTableGiveTheInvalidId)
{
    for (const int index : { -1, (int) paramNone, 43, 1000 })
    {
        const auto id = parameterIdFor (index);
        EXPECT_EQ (id.getParamID(), "invalid");
        EXPECT_EQ (id.getVersionHint(), 0);
    }
}

// The tree registers nothing under the id that paramNone maps to, so looking it up returns null.
TEST_F (ParameterTreeTest, TheInvalidIdFindsNoParameter)
{
    EXPECT_EQ (tree.getParameter (parameterIdString (paramNone)), nullptr);
}
