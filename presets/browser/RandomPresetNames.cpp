/*
 * Makes random preset names from an adjective and a noun, each drawn from a word list embedded as
 * binary data and capitalised.
 */
#include "presets/browser/RandomPresetNames.h"

#include <BinaryData.h>

namespace vl
{
namespace
{
juce::StringArray wordList (const char* data, int size)
{
    juce::StringArray words;
    words.addLines (juce::String::fromUTF8 (data, size));
    words.removeEmptyStrings();
    return words;
}

juce::String drawWord (const juce::StringArray& words, juce::Random& random)
{
    // An empty list gives an empty word, so a name can come out as a lone blank.
    return words.isEmpty() ? juce::String() : capitaliseFirst (words[random.nextInt (words.size())]);
}
} // namespace

const juce::StringArray nameAdjectives = wordList (BinaryData::preset_name_adjectives_txt,
                                                   BinaryData::preset_name_adjectives_txtSize);
const juce::StringArray nameNouns = wordList (BinaryData::preset_name_nouns_txt, BinaryData::preset_name_nouns_txtSize);

juce::String capitaliseFirst (const juce::String& word)
{
    if (word.isEmpty())
        return word;

    return juce::String::charToString (juce::CharacterFunctions::toUpperCase (word[0])) + word.substring (1);
}

juce::String makeRandomPresetName (juce::Random& random)
{
    // The adjective is drawn in its own statement first, so it always takes the first number from
    // random; inside one expression the order of the two draws would be unspecified.
    const auto adjective = drawWord (nameAdjectives, random);
    return adjective + " " + drawWord (nameNouns, random);
}

juce::String makeRandomPresetName()
{
    juce::Random random;
    random.setSeedRandomly();
    return makeRandomPresetName (random);
}
} // namespace vl
