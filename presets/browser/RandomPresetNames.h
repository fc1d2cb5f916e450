#pragma once

#include <juce_core/juce_core.h>

namespace vl
{
/** The save window's two word lists, 1000 entries each, in their order: adjectives (four of
    them twice: adorable, dismal, dreary, oblong) and nouns. Entries may hold hyphens or a
    space. Read from the embedded resources when the library is loaded. */
extern const juce::StringArray nameAdjectives;
extern const juce::StringArray nameNouns;

/** An entry with its first character in upper case and the rest as it is ("creme brulee"
    gives "Creme brulee"). */
juce::String capitaliseFirst (const juce::String& word);

/** A random adjective and a random noun, each drawn uniformly from its list and capitalised,
    joined by one space: "Quixotic Sonnet". The first form draws from a freshly seeded
    generator at every call. */
juce::String makeRandomPresetName();
juce::String makeRandomPresetName (juce::Random& random);
} // namespace vl
