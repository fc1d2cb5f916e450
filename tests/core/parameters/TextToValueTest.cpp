/*
 * Exercises typed text on the tree's parameters through two paths that must agree: getValueForText
 * and the host-facing ParameterTextReader's normalisedValueForText. Accepted text gives the same
 * value by both paths. Rejected text gives the current position from the first path and no value
 * from the second.
 */
#include "tests/core/parameters/ParameterTreeFixture.h"

#include "core/parameters/ParameterIDs.h"
#include "platform/clap/ParameterTextReader.h"

using ombrex::test::ParameterTreeTest;

// Typed texts honour their units and are clamped to the range; text a parameter does not
// understand leaves it where it is instead of sending it to its minimum.
TEST_F (ParameterTreeTest, TypedTextsAreReadInTheirOwnUnits)
{
    // Rows cover unit switches such as seconds to ms and kHz to Hz, and bare numbers such as "440"
    // read as Hz and "-6" read as dB. They also cover clamping, as "1 ms" to Decay's 2 ms minimum
    // and "150 %" to 100, choice names with stray spaces, and "1" or "on" for switches. "4'" is
    // Range's third choice, index 2.
    const struct
    {
        int index;
        const char* text;
        float value; // the parameter's own
    } rows[] = {
        { paramDecay, "1.35 s", 1350.0f },      { paramDecay, "1 ms", 2.0f },
        { paramAttack, "2 s", 2000.0f },        { paramRelease, "20 s", 10000.0f },
        { paramCutoff, "20.00 kHz", 20000.0f }, { paramCutoff, "440", 440.0f },
        { paramCutoff, "3.5 kHz", 3500.0f },    { paramTilt, "-30%", -30.0f },
        { paramPostDist, "150 %", 100.0f },     { paramTune, "+7 ct", 7.0f },
        { paramVolume, "-6.00 dB", 0.501187f }, { paramVolume, "-6", 0.501187f },
        { paramVolume, "-INF dB", 0.0f },       { paramVolume, "-inf", 0.0f },
        { paramVolume, "-100 dB", 0.0f },       { paramVolume, "+12 dB", 1.9952623f },
        { paramRange, "4'", 2.0f },             { paramVoices, "poly", 1.0f },
        { paramSubType, " -2 Oct Pulse ", 2.0f }, { paramLfoSync, "on", 1.0f },
        { paramLfoRetrig, "1", 1.0f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.text);
        auto& param = parameter (row.index);
        // convertFrom0to1 brings the position back to the parameter's own unit for the comparison.
        EXPECT_NEAR (param.convertFrom0to1 (param.getValueForText (row.text)), row.value, 1.0e-3f);

        const auto* reader = dynamic_cast<const vl::clap::ParameterTextReader*> (&param);
        ASSERT_NE (reader, nullptr);
        // An accepted text must yield a value, and the same one getValueForText gave.
        const auto read = reader->normalisedValueForText (row.text);
        ASSERT_TRUE (read.has_value());
        EXPECT_NEAR (param.convertFrom0to1 (*read), row.value, 1.0e-3f);
    }
}

// Every host parameter can tell a host that a text is no value of it.
TEST_F (ParameterTreeTest, EveryParameterReadsTextForTheHost)
{
    for (int index = 0; index < numParameters; ++index)
    {
        SCOPED_TRACE (parameterIdString (index));
        // Every parameter, choices and switches included, must expose the reader.
        EXPECT_NE (dynamic_cast<const vl::clap::ParameterTextReader*> (&parameter (index)), nullptr);
    }
}

// Rejected texts include a wrong unit ("3 ms" for Volume), a number too large for float ("1e999"),
// "nan" and an empty string. They also include "-INFINITE", although "-inf" is read, and "1/3",
// which is no division.
TEST_F (ParameterTreeTest, TextThatDoesNotParseKeepsTheCurrentValue)
{
    const struct
    {
        int index;
        const char* text;
    } rows[] = {
        { paramVolume, "loud" },       { paramVolume, "-INFINITE" },  { paramVolume, "3 ms" },
        { paramCutoff, "Hz" },         { paramCutoff, "12 ms" },      { paramDecay, "fast" },
        { paramTilt, "" },             { paramSustain, "nan" },       { paramTune, "1e999" },
        { paramLfoRate, "1/3" },       { paramLfoRate, "fast" },      { paramLfoRate, "2 ms" },
        { paramRange, "5'" },          { paramVoices, "Duo" },        { paramLfoSync, "maybe" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.text);
        auto& param = parameter (row.index);
        // Moving to 0.7 first makes the current position differ from the minimum, so text that
        // fell to the minimum would fail.
        param.setValueNotifyingHost (0.7f);
        const auto current = param.getValue();
        EXPECT_FLOAT_EQ (param.getValueForText (row.text), current);
        EXPECT_FALSE (
            dynamic_cast<const vl::clap::ParameterTextReader&> (param).normalisedValueForText (row.text).has_value());
    }
}
