#pragma once

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <optional>

/** Value texts of the host parameters and their parsers.

    The formatters take a parameter's own value and a maximum length (ignored) and give the
    text a host or the editor shows; integers are rounded to the nearest, ties to even. Each
    parser reads the texts of its formatter back (a number, optionally followed by one of the
    formatter's units, in any letter case) and gives the value in the parameter's own unit;
    a bare number is taken in that unit. Anything else is refused (no value). */

/** "50 %" */
juce::String formatPercent (float value, int maximumLength);
/** "-12 ct" */
juce::String formatCents (float value, int maximumLength);
/** "20.00 kHz" at or above 1000, "440 Hz" at or above 100, "10.0 Hz" below. */
juce::String formatHertz (float value, int maximumLength);
/** "1.35 s" at or above 1000, "300 ms" at or above 100, "1.5 ms" below. */
juce::String formatMilliseconds (float value, int maximumLength);

std::optional<float> parsePercent (const juce::String& text);
std::optional<float> parseCents (const juce::String& text);
/** "Hz" or "kHz", with or without a blank before the unit. */
std::optional<float> parseHertz (const juce::String& text);
/** "ms" or "s". */
std::optional<float> parseMilliseconds (const juce::String& text);
/** "dB". */
std::optional<float> parseDecibels (const juce::String& text);

/** A unit a value text may carry, and the factor that takes it to the parameter's unit. */
struct TextUnit
{
    const char* name;
    double factor;
};

/** Reads "<number> [unit]": a finite decimal number (sign, fraction and exponent allowed),
    then nothing or one of `units`; surrounding blanks are ignored. */
std::optional<float> parseNumberWithUnit (const juce::String& text, std::initializer_list<TextUnit> units);

/** The value rounded to the nearest integer, ties to even, as text; a non-finite value
    gives "0". */
juce::String roundedIntegerText (float value);
