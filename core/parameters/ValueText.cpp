/*
 * Turns host parameter values into unit texts and reads those texts back. Every parser passes its
 * units to parseNumberWithUnit. That function measures the leading number with numberLength,
 * converts that prefix with vl::readDouble, matches the trimmed remainder to a unit name ignoring
 * letter case, and scales by that unit's factor. The hertz and millisecond formatters share
 * formatWithLargeUnit's thresholds. The percent and cent texts, like that helper's middle band, go
 * through roundedIntegerText.
 */
#include "core/parameters/ValueText.h"

#include "core/state/SafeXml.h"

#include <cmath>

namespace
{
bool isDigit (juce::juce_wchar c) noexcept { return c >= '0' && c <= '9'; }

/** Length of the decimal number at the start of `text` (0 when there is none). */
int numberLength (const juce::String& text) noexcept
{
    const auto length = text.length();
    int i = 0;

    if (i < length && (text[i] == '+' || text[i] == '-'))
        ++i;

    int digits = 0;
    while (i < length && isDigit (text[i])) { ++i; ++digits; }

    if (i < length && text[i] == '.')
    {
        ++i;
        while (i < length && isDigit (text[i])) { ++i; ++digits; }
    }

    // A sign or point without any digit, such as "-" or "-.", is no number, so the text is
    // refused.
    if (digits == 0)
        return 0;

    // The exponent counts only with a digit after it: for "5e" the length stops at 1, and "e" is
    // left to be read as the unit.
    if (i < length && (text[i] == 'e' || text[i] == 'E'))
    {
        int j = i + 1;
        if (j < length && (text[j] == '+' || text[j] == '-'))
            ++j;

        if (j < length && isDigit (text[j]))
        {
            while (j < length && isDigit (text[j]))
                ++j;
            i = j;
        }
    }

    return i;
}

/** Thresholds 1000 and 100 shared by the hertz and millisecond texts. */
juce::String formatWithLargeUnit (float value, const char* unit, const char* largeUnit)
{
    // 1500 Hz gives "1.50 kHz", and 440.4 gives "440 Hz".
    if (value >= 1000.0f)
        return juce::String (value * 0.001f, 2) + " " + largeUnit;

    if (value >= 100.0f)
        return roundedIntegerText (value) + " " + unit;

    return juce::String (value, 1) + " " + unit;
}
} // namespace

std::optional<float> parseNumberWithUnit (const juce::String& text, std::initializer_list<TextUnit> units)
{
    const auto trimmed = text.trim();
    const auto length = numberLength (trimmed);

    if (length == 0)
        return std::nullopt;

    const auto number = vl::readDouble (trimmed.substring (0, length));
    // The unit is the trimmed rest of the text, so "3.07Hz" and "3.07 Hz" read alike.
    const auto unit = trimmed.substring (length).trim();
    double factor = 1.0;

    if (unit.isNotEmpty())
    {
        const TextUnit* match = nullptr;

        for (const auto& candidate : units)
            if (unit.equalsIgnoreCase (candidate.name))
                match = &candidate;

        if (match == nullptr)
            return std::nullopt;

        factor = match->factor;
    }

    // Scaled in double and then narrowed: "0.5 kHz" gives 500, and a product beyond float range
    // turns infinite and is refused below.
    const auto value = (float) (number * factor);

    if (! std::isfinite (value))
        return std::nullopt;

    return value;
}

juce::String roundedIntegerText (float value)
{
    if (! std::isfinite (value))
        return "0";

    // Clamping to ±1e9 keeps the long long cast in range; nearbyint in the default rounding mode
    // sends 2.5 to 2.
    const auto rounded = (double) std::nearbyint (juce::jlimit (-1.0e9f, 1.0e9f, value));
    return juce::String ((long long) rounded);
}

juce::String formatPercent (float value, int) { return roundedIntegerText (value) + " %"; }

juce::String formatCents (float value, int) { return roundedIntegerText (value) + " ct"; }

juce::String formatHertz (float value, int) { return formatWithLargeUnit (value, "Hz", "kHz"); }

juce::String formatMilliseconds (float value, int) { return formatWithLargeUnit (value, "ms", "s"); }

std::optional<float> parsePercent (const juce::String& text) { return parseNumberWithUnit (text, { { "%", 1.0 } }); }

std::optional<float> parseCents (const juce::String& text) { return parseNumberWithUnit (text, { { "ct", 1.0 } }); }

std::optional<float> parseHertz (const juce::String& text)
{
    return parseNumberWithUnit (text, { { "Hz", 1.0 }, { "kHz", 1000.0 } });
}

std::optional<float> parseMilliseconds (const juce::String& text)
{
    return parseNumberWithUnit (text, { { "ms", 1.0 }, { "s", 1000.0 } });
}

std::optional<float> parseDecibels (const juce::String& text) { return parseNumberWithUnit (text, { { "dB", 1.0 } }); }
