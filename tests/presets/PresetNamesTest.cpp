/*
 * Checks isAcceptableName and makeAcceptableName against the same names. It covers which names are
 * taken as they are and what each of the others becomes, with the fallback used when nothing
 * usable is left.
 */
#include "presets/PresetNames.h"

#include <gtest/gtest.h>

namespace
{
TEST (PresetNames, AcceptableNamesAndWhatIsMadeOfTheOthers)
{
    struct Case { juce::String name; bool acceptable; const char* made; };
    // Surrounding spaces and leading dots go, and separators, reserved punctuation and control
    // characters are dropped. A name left empty or made only of dots becomes Fallback.
    const Case cases[] = {
        { "Pack",             true,  "Pack" },
        { "Pack 2.tar",       true,  "Pack 2.tar" },
        { juce::String::fromUTF8 ("Über Bass"), true, "Über Bass" },
        { "",                 false, "Fallback" },
        { " Pack ",           false, "Pack" },
        { ".",                false, "Fallback" },
        { "..",               false, "Fallback" },
        { ". .x",             false, "x" },
        { ".hidden",          false, "hidden" },
        { "a/b",              false, "ab" },
        { "a\\b",             false, "ab" },
        { "<>:\"|?*",         false, "Fallback" },
        { "tab\there",        false, "tabhere" },
        { juce::String::charToString (0x7f) + "x", false, "x" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (vl::isAcceptableName (c.name), c.acceptable);
        EXPECT_EQ (vl::makeAcceptableName (c.name, "Fallback"), juce::String::fromUTF8 (c.made));
    }
}
} // namespace
