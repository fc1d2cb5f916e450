/*
 * Tests the word lists and functions that build random preset names. The names are an adjective
 * entry and a noun entry, each with only its first character capitalised, joined by one space. One
 * test pins the lists' sizes, some entries and their repeats; another pins capitaliseFirst. With a
 * given juce::Random, the name must match two nextInt(1000) draws in order, adjective first, and
 * calls without one must vary.
 */
#include "presets/browser/RandomPresetNames.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
/** The entries that a list holds more than once, with their counts. */
std::map<juce::String, int> repeated (const juce::StringArray& words)
{
    // std::map keeps the words sorted, so the result can be compared whole with an expected map
    // whatever the lists' order.
    std::map<juce::String, int> counts, repeats;

    for (const auto& word : words)
        ++counts[word];

    for (const auto& [word, count] : counts)
        if (count > 1)
            repeats[word] = count;

    return repeats;
}

TEST (RandomPresetNames, WordListsHoldTheirThousandEntriesInOrder)
{
    ASSERT_EQ (vl::nameAdjectives.size(), 1000);
    ASSERT_EQ (vl::nameNouns.size(), 1000);

    EXPECT_EQ (vl::nameAdjectives[0], "electric");
    EXPECT_EQ (vl::nameAdjectives[110], "adorable");
    // The same adjective sits at two indices, so two different draws can give the same word.
    EXPECT_EQ (vl::nameAdjectives[337], "adorable");
    EXPECT_EQ (vl::nameAdjectives[999], "messy");
    EXPECT_EQ (vl::nameNouns[0], "well");
    EXPECT_EQ (vl::nameNouns[419], "creme brulee");
    EXPECT_EQ (vl::nameNouns[999], "spade");

    const std::map<juce::String, int> twice { { "adorable", 2 }, { "dismal", 2 }, { "dreary", 2 }, { "oblong", 2 } };
    EXPECT_EQ (repeated (vl::nameAdjectives), twice);
    EXPECT_TRUE (repeated (vl::nameNouns).empty());

    // Nothing but letters, hyphens and single inner spaces; no entry is blank at either end.
    for (const auto* list : { &vl::nameAdjectives, &vl::nameNouns })
        for (const auto& word : *list)
        {
            // Equal to its trim means no space or other whitespace at either end.
            EXPECT_EQ (word.trim(), word);
            EXPECT_FALSE (word.contains ("  ")) << word;
            // Besides lowercase letters, hyphen and space, only capital F and S are allowed.
            EXPECT_TRUE (word.containsOnly ("abcdefghijklmnopqrstuvwxyzFS- ")) << word;
        }
}

TEST (RandomPresetNames, OnlyTheFirstCharacterOfAnEntryIsCapitalised)
{
    const struct { const char* word; const char* capitalised; } cases[] {
        { "creme brulee", "Creme brulee" },
        { "black-and-white", "Black-and-white" },
        { "Spanish", "Spanish" },
        { "x", "X" },
        { "", "" },
    };

    // An empty entry comes back empty rather than failing.
    for (const auto& c : cases)
        EXPECT_EQ (vl::capitaliseFirst (c.word), c.capitalised);
}

TEST (RandomPresetNames, ASeededNameIsTheAdjectiveAndNounItsTwoDrawsSelect)
{
    for (const juce::int64 seed : { 1, 42, 20240501, -7 })
    {
        SCOPED_TRACE (seed);
        // Reseeding a second Random with the same seed replays the draws, so the expected name can
        // be worked out beside the real one.
        juce::Random draws (seed);
        const auto adjective = draws.nextInt (1000);
        const auto noun = draws.nextInt (1000);

        juce::Random random (seed);
        EXPECT_EQ (vl::makeRandomPresetName (random),
                   vl::capitaliseFirst (vl::nameAdjectives[adjective]) + " " + vl::capitaliseFirst (vl::nameNouns[noun]));
    }
}

TEST (RandomPresetNames, EveryCallDrawsTwoEntriesAfresh)
{
    // An entry may hold a space itself ("contact lens"), so a name is checked as a whole.
    const auto isMadeOfEntries = [] (const juce::String& name)
    {
        for (const auto& adjective : vl::nameAdjectives)
        {
            // Entries may contain spaces, so splitting the name at its first space could cut an
            // adjective in two; each adjective is tried as a prefix instead.
            const auto prefix = vl::capitaliseFirst (adjective) + " ";

            if (name.startsWith (prefix))
                for (const auto& noun : vl::nameNouns)
                    if (name.substring (prefix.length()) == vl::capitaliseFirst (noun))
                        return true;
        }

        return false;
    };

    juce::StringArray names;

    for (int i = 0; i < 20; ++i)
    {
        // No Random is passed here, so each call must make its own fresh draws.
        const auto name = vl::makeRandomPresetName();
        EXPECT_TRUE (isMadeOfEntries (name)) << name;
        names.addIfNotAlreadyThere (name);
    }

    // Twenty calls must give at least two different names, so successive calls do not all return
    // the same one.
    EXPECT_GT (names.size(), 1);
}
} // namespace
