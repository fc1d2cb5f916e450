/*
 * Table-driven checks of the value-to-text formatters and the text-to-value parsers. Each row
 * pairs a function pointer with an input and the expected result, so one loop per test drives
 * every case. The formatter rows fix three things: rounding, where ties go to the even neighbour
 * so 1.5 and 2.5 both print "2 %"; NaN and values that round to negative zero, which print "0 %";
 * and the points where Hertz and milliseconds change unit and decimals. The parser rows show which
 * spellings are accepted and which inputs must give no value at all.
 */
#include "core/parameters/ValueText.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// One formatter case: the function under test, its input and the exact text expected; the int
// argument of format is the same for every row and is supplied by the loop.
struct FormatRow
{
    juce::String (*format) (float, int);
    float value;
    const char* text;
};

struct ParseRow
{
    // One parser case; an empty expected value means the text must be refused.
    std::optional<float> (*parse) (const juce::String&);
    const char* text;
    std::optional<float> value;
};
} // namespace

TEST (ValueText, FormattersRoundToNearestTiesToEvenAndSwitchUnitsAtTheThresholds)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    // Hertz switches to kHz on the input and not on the rounded text: 1000 gives "1.00 kHz" but
    // 999.6 gives "1000 Hz". Below 100 Hz it keeps one decimal (99.94 gives "99.9 Hz"), and 100.5
    // to "100 Hz" beside 101.5 to "102 Hz" is ties-to-even again. Milliseconds go to seconds with
    // two decimals from 1000 on (1350 gives "1.35 s") and keep one decimal for small values (1.5
    // gives "1.5 ms").
    const FormatRow rows[] = {
        { formatPercent, 50.0f, "50 %" },      { formatPercent, 33.4f, "33 %" },
        { formatPercent, 0.5f, "0 %" },        { formatPercent, 1.5f, "2 %" },
        { formatPercent, 2.5f, "2 %" },        { formatPercent, -0.5f, "0 %" },
        { formatPercent, -100.0f, "-100 %" },  { formatPercent, nan, "0 %" },
        { formatCents, -12.4f, "-12 ct" },     { formatCents, -12.5f, "-12 ct" },
        { formatCents, 13.5f, "14 ct" },
        { formatHertz, 20000.0f, "20.00 kHz" }, { formatHertz, 1000.0f, "1.00 kHz" },
        { formatHertz, 999.6f, "1000 Hz" },    { formatHertz, 440.0f, "440 Hz" },
        { formatHertz, 100.5f, "100 Hz" },     { formatHertz, 101.5f, "102 Hz" },
        { formatHertz, 100.0f, "100 Hz" },     { formatHertz, 99.94f, "99.9 Hz" },
        { formatHertz, 10.0f, "10.0 Hz" },
        { formatMilliseconds, 1350.0f, "1.35 s" }, { formatMilliseconds, 10000.0f, "10.00 s" },
        { formatMilliseconds, 300.0f, "300 ms" },  { formatMilliseconds, 1.5f, "1.5 ms" },
        { formatMilliseconds, 0.0f, "0.0 ms" },
    };

    // The input is streamed into the failure message so a mismatch names the value that produced
    // it.
    for (const auto& row : rows)
        EXPECT_EQ (row.format (row.value, 3), row.text) << row.value;
}

TEST (ValueText, ParsersHonourTheUnitsAndRefuseAnythingElse)
{
    // Accepted spellings include surrounding spaces, a leading plus sign, a bare leading or
    // trailing decimal point, an exponent, units in any case ("CT", "khz"), a unit written without
    // a space, and no unit at all. kHz input is scaled by 1000 into Hz and s input by 1000 into
    // ms.
    const ParseRow rows[] = {
        { parsePercent, "50 %", 50.0f },          { parsePercent, "50%", 50.0f },
        { parsePercent, "  -3.5  ", -3.5f },      { parsePercent, "+7", 7.0f },
        { parsePercent, ".5", 0.5f },             { parsePercent, "5.", 5.0f },
        { parsePercent, "1e1 %", 10.0f },
        { parseCents, "-12 ct", -12.0f },         { parseCents, "4 CT", 4.0f },
        { parseHertz, "20.00 kHz", 20000.0f },    { parseHertz, "440 Hz", 440.0f },
        { parseHertz, "3.07Hz", 3.07f },          { parseHertz, "2.5khz", 2500.0f },
        { parseHertz, "440", 440.0f },
        { parseMilliseconds, "1.35 s", 1350.0f }, { parseMilliseconds, "300 ms", 300.0f },
        { parseMilliseconds, "1.5", 1.5f },
        { parseDecibels, "-6.02 dB", -6.02f },    { parseDecibels, "+6", 6.0f },
        // Refused: no number, a unit of another parameter, stray text, an infinite number.
        { parsePercent, "", std::nullopt },       { parsePercent, "   ", std::nullopt },
        { parsePercent, "%", std::nullopt },      { parsePercent, "-", std::nullopt },
        { parsePercent, ".", std::nullopt },      { parsePercent, "abc", std::nullopt },
        { parsePercent, "1.2.3", std::nullopt },  { parsePercent, "3 4", std::nullopt },
        { parsePercent, "1e", std::nullopt },     { parsePercent, "1e999", std::nullopt },
        { parsePercent, "nan", std::nullopt },    { parsePercent, "inf", std::nullopt },
        { parsePercent, "1e4294967297", std::nullopt }, // an exponent that wraps to 1 in 32 bits
        { parseHertz, "12 ms", std::nullopt },    { parseHertz, "Hz", std::nullopt },
        { parseMilliseconds, "fast", std::nullopt }, { parseMilliseconds, "2 Hz", std::nullopt },
        { parseCents, "5 %", std::nullopt },      { parseDecibels, "loud", std::nullopt },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.text);
        const auto value = row.parse (row.text);
        // Presence is asserted before any dereference; a failing ASSERT ends the whole test, so
        // later rows are not checked after the first disagreement.
        ASSERT_EQ (value.has_value(), row.value.has_value());
        if (value)
        {
            // Compared within a few units in the last place, because texts such as "3.07" or
            // "-6.02" need not come back bit-exact.
            EXPECT_FLOAT_EQ (*value, *row.value);
        }
    }
}
