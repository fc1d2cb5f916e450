/*
 * Tests a rate parameter whose stored value is a 0 to 1 position. It reads the position either as
 * a free frequency or, when synced, as one of 18 tempo divisions picked by rounding position times
 * 17. getText, getCurrentRate and getValueForText all follow the flag set by setSynced, so each
 * case sets the mode before the value. The tests also cover the time variant, which walks the
 * division table from its other end, and check that the calls the audio thread makes do not
 * allocate.
 */
#include "core/parameters/SyncedParameter.h"
#include "core/parameters/TempoSyncTable.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Builds a fresh LFO Rate from 0.1 Hz to 30 Hz whose default position is 0.1.
vl::SyncedFrequencyParameter makeLfoRate() { return { { "LFO Rate", 100 }, "LFO Rate", 0.1f, 30.0f, 0.3f }; }

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
} // namespace

TEST (SyncedFrequencyParameter, StartsFreeAtItsDefault)
{
    auto rate = makeLfoRate();
    EXPECT_FALSE (rate.synced.load());
    EXPECT_FLOAT_EQ (rate.getDefaultValue(), 0.1f);
    EXPECT_FLOAT_EQ (rate.getValue(), 0.1f);
    // Position 0.1 gives about 0.1139 Hz, not 0.1 of the span.
    EXPECT_NEAR (rate.getCurrentRate(), 0.113878f, 1.0e-5f);
    // The range is the bare position, 0 to 1, in either mode.
    EXPECT_EQ (rate.getNormalisableRange().start, 0.0f);
    EXPECT_EQ (rate.getNormalisableRange().end, 1.0f);
}

TEST (SyncedFrequencyParameter, TextAndRateFollowTheModeAndStayFiniteForAnyStoredPosition)
{
    const struct
    {
        bool synced;
        float position;
        // The text is empty when position times 17 rounds to an index outside the table, as 1.5
        // giving 25.5 does. By contrast, 1.01 gives 17.17, which rounds to the last entry.
        const char* text;
        // Synced rows expect the table's multiplier, from 0.125 for "2/1  " up to 8 for "1/32 ";
        // free rows clamp to 0.1 Hz and 30 Hz.
        float rate;
    } rows[] = {
        { true, 0.5f, "1/2 T", 0.75f },   // 8.5 rounds to the even 8
        { true, 1.0f, "1/32 ", 8.0f },    { true, 0.0f, "2/1  ", 0.125f },
        { true, 0.1f, "2/1 T", 0.1875f }, { true, 1.01f, "1/32 ", 8.0f },
        { true, 1.5f, "", 0.0f },         { true, -0.5f, "", 0.0f },
        { true, 1.0e30f, "", 0.0f },      { true, -1.0e30f, "", 0.0f },
        { false, 0.0f, "0.10Hz", 0.1f },  { false, 1.0f, "30.00Hz", 30.0f },
        { false, 0.5f, "3.07Hz", 3.06646f },
        { false, 1.5f, "30.00Hz", 30.0f }, { false, -1.0f, "0.10Hz", 0.1f },
        { false, 1.0e30f, "30.00Hz", 30.0f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.position);
        auto rate = makeLfoRate();
        rate.setSynced (row.synced);
        rate.setValue (row.position);
        // setValue keeps even an out-of-range position as given; only the text and rate clamp or
        // reject it.
        EXPECT_EQ (rate.getValue(), row.position);
        EXPECT_EQ (rate.getText (row.position, 0), row.text);
        EXPECT_NEAR (rate.getCurrentRate(), row.rate, 1.0e-4f);
    }
}

TEST (SyncedFrequencyParameter, ANonFiniteStoredPositionBecomesTheDefault)
{
    auto rate = makeLfoRate();
    for (const float bad : { notANumber, std::numeric_limits<float>::infinity() })
    {
        // Moving to 0.9 first shows that the bad value is replaced by the default rather than
        // ignored.
        rate.setValue (0.9f);
        rate.setValue (bad);
        EXPECT_FLOAT_EQ (rate.getValue(), 0.1f);
    }

    // A NaN position reads as the default text when free and as no text when synced.
    EXPECT_EQ (rate.getText (notANumber, 0), "0.10Hz");
    rate.setSynced (true);
    EXPECT_EQ (rate.getText (notANumber, 0), "");
}

TEST (SyncedFrequencyParameter, FreeTextIsCutToTheMaximumLength)
{
    auto rate = makeLfoRate();
    // A maximum length of 4 cuts "30.00Hz" to "30.0"; a length of 0, or one longer than the text,
    // leaves it whole.
    EXPECT_EQ (rate.getText (1.0f, 4), "30.0");
    EXPECT_EQ (rate.getText (1.0f, 0), "30.00Hz");
    EXPECT_EQ (rate.getText (1.0f, 100), "30.00Hz");
}

TEST (SyncedFrequencyParameter, EveryDivisionNameReadsBackToItsPosition)
{
    auto rate = makeLfoRate();
    rate.setSynced (true);

    for (int i = 0; i < vl::syncDivisionNames.size(); ++i)
    {
        const auto& name = vl::syncDivisionNames[i];
        SCOPED_TRACE (name);
        // Index i sits at position i / 17, the inverse of the rounding.
        const auto position = (float) i / 17.0f;
        EXPECT_EQ (rate.getText (position, 0), name);

        const auto readBack = rate.getValueForText (name);
        EXPECT_EQ (rate.getText (readBack, 0), name);
        // Lookup ignores case and the padding kept in names such as "2/1  ".
        EXPECT_EQ (rate.getValueForText (name.trim().toLowerCase()), readBack);
    }

    // Spacing inside a name is ignored too: "1/16 T" finds the entry stored as "1/16T".
    EXPECT_EQ (rate.getValueForText ("1/16 T"), rate.getValueForText ("1/16T"));
}

TEST (SyncedFrequencyParameter, FrequencyTextsReadBackInEitherMode)
{
    auto rate = makeLfoRate();
    for (const auto* text : { "0.10Hz", "3.07Hz", "12.50Hz", "30.00Hz" })
    {
        SCOPED_TRACE (text);
        EXPECT_EQ (rate.getText (rate.getValueForText (text), 0), text);
    }

    // When synced, Hz text is still read on the free scale: 3.07 Hz gives about 0.5, and 100 Hz
    // clamps to 1.
    rate.setSynced (true);
    EXPECT_NEAR (rate.getValueForText ("3.07 Hz"), 0.5f, 1.0e-3f);
    EXPECT_EQ (rate.getValueForText ("100 Hz"), 1.0f);
}

TEST (TempoSyncTable, DivisionsRunFromLongestToShortestWithTheirNamesKeptExactly)
{
    ASSERT_EQ (vl::syncDivisionNames.size(), 18);
    ASSERT_EQ (vl::syncDivisionMultipliers.size(), 18);

    // Multipliers rise strictly, so index 0 is the slowest division and index 17 the fastest.
    for (int i = 1; i < 18; ++i)
        EXPECT_LT (vl::syncDivisionMultipliers[i - 1], vl::syncDivisionMultipliers[i]) << i;

    EXPECT_EQ (vl::syncDivisionNames[0], "2/1  ");
    EXPECT_EQ (vl::syncDivisionNames[13], "1/16 D");
    EXPECT_EQ (vl::syncDivisionNames[16], "1/16T");
    EXPECT_FLOAT_EQ (vl::syncDivisionMultipliers[13], 8.0f / 3.0f);
}

TEST (SyncedTimeParameter, ReadsTheDivisionTableFromItsOtherEnd)
{
    // Position 0 gives the shortest time, so when synced it shows the table's last entry, and
    // position 1 shows the first.
    vl::SyncedTimeParameter time ({ "Time", 1 }, "Time", 0.01f, 10.0f, 1.0f);

    EXPECT_EQ (time.getText (0.0f, 0), "0.01s");
    EXPECT_EQ (time.getText (1.0f, 0), "10.00s");
    EXPECT_EQ (time.getText (1.0f, 3), "10.");
    EXPECT_EQ (time.getText (time.getValueForText ("2.50s"), 0), "2.50s");

    time.setSynced (true);
    EXPECT_EQ (time.getText (0.0f, 0), "1/32 ");
    EXPECT_EQ (time.getText (1.0f, 0), "2/1  ");
    EXPECT_FLOAT_EQ (time.getValueForText ("1/32"), 0.0f);
    EXPECT_FLOAT_EQ (time.getValueForText ("2/1"), 1.0f);

    time.setValue (0.3f);
    // Text that reads as nothing keeps the current position, 0.3.
    EXPECT_FLOAT_EQ (time.getValueForText ("slow"), 0.3f);
}

TEST (SyncedFrequencyParameter, TheAudioThreadCallsNeverAllocate)
{
    if (! ombrex::test::allocationCountingAvailable())
        GTEST_SKIP() << "allocations cannot be counted in this build";

    auto rate = makeLfoRate();
    float sum = 0.0f;
    {
        const ombrex::test::ScopedAllocationCounter counter;
        for (const bool synced : { false, true })
        {
            rate.setSynced (synced);
            for (const float position : { 0.0f, 0.37f, 1.0f, 2.0f, notANumber })
            {
                rate.setValue (position);
                sum += rate.getCurrentRate();
            }
        }
        // Expects zero allocations across both modes and every position, NaN and 2.0 included.
        EXPECT_EQ (counter.count(), 0u);
    }
    // Summing keeps the rates in use and shows that every one was finite.
    EXPECT_TRUE (std::isfinite (sum));
}
