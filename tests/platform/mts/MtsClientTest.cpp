/*
 * Tests MtsClient, which loads a tuning master library by path and asks it for frequencies and
 * note filtering. Without a library it must answer twelve-tone equal temperament and filter
 * nothing. With the test master, it must follow the master's table, connection and per-channel
 * settings, reject unusable frequencies and register once per client. FakeMaster opens the same
 * path as the client, so the test and the client share the master's state. The minimal build of
 * the master checks that the client still works when the optional functions are absent.
 */
#include "platform/mts/MtsClient.h"
#include "tests/platform/mts/FakeMaster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using vl::mts::MtsClient;
using ombrex::test::FakeMaster;

namespace
{
// The test master's reset tuning puts every key 50 cents, half a semitone, above equal
// temperament, hence the factor 2^(0.5/12).
double quarterToneSharp (int note) { return MtsClient::equalTemperament (note) * std::pow (2.0, 0.5 / 12.0); }
} // namespace

TEST (MtsClientWithoutMaster, AnswersEqualTemperamentAndFiltersNothing)
{
    // An empty path and a missing file must both leave the client without a library.
    for (const std::string& path : { std::string(), std::string ("/nonexistent/libMTS.so") })
    {
        SCOPED_TRACE (path);
        MtsClient client (path);
        EXPECT_FALSE (client.isLibraryLoaded());
        EXPECT_FALSE (client.hasMaster());

        struct Case { int note; double hz; };
        // Keys outside 0..127 are clamped: 200 answers as 127 and -3 as 0. Each frequency is 440 *
        // 2^((key - 69) / 12) for the clamped key.
        for (const auto& c :
             { Case { 69, 440.0 }, Case { 60, 440.0 * std::pow (2.0, -9.0 / 12.0) }, Case { 81, 880.0 },
               Case { 0, 440.0 * std::pow (2.0, -69.0 / 12.0) }, Case { 127, 440.0 * std::pow (2.0, 58.0 / 12.0) },
               Case { 200, 440.0 * std::pow (2.0, 58.0 / 12.0) }, Case { -3, 440.0 * std::pow (2.0, -69.0 / 12.0) } })
        {
            EXPECT_DOUBLE_EQ (client.noteToFrequency (c.note, 0), c.hz) << "note " << c.note;
            EXPECT_FALSE (client.shouldFilterNote (c.note, 0));
        }
    }
}

TEST (MtsClientWithoutMaster, DefaultPathIsTheInstalledLibraryUnlessTheTestHookIsSet)
{
    // Without the environment variable the fixed install path is used; with it set, its value
    // wins.
    unsetenv ("OMBREX_TEST_MTS_LIBRARY");
    EXPECT_EQ (MtsClient::defaultLibraryPath(), "/usr/local/lib/libMTS.so");
    setenv ("OMBREX_TEST_MTS_LIBRARY", OMBREX_FAKE_MTS_MASTER, 1);
    EXPECT_EQ (MtsClient::defaultLibraryPath(), OMBREX_FAKE_MTS_MASTER);
    // A client built with no path takes the default, which here is the test master, so it sees a
    // master.
    MtsClient client;
    EXPECT_TRUE (client.hasMaster());
    // Cleared again so that later tests fall back to the installed path.
    unsetenv ("OMBREX_TEST_MTS_LIBRARY");
}

TEST (MtsClientWithMaster, RegistersForItsLifetime)
{
    FakeMaster master;
    {
        MtsClient first (master.path);
        EXPECT_TRUE (first.isLibraryLoaded());
        // Each client registers with the master on construction and deregisters when destroyed, so
        // the live count follows the nesting.
        EXPECT_EQ (master.registeredClients(), 1);
        {
            MtsClient second (master.path);
            EXPECT_EQ (master.registeredClients(), 2);
        }
        EXPECT_EQ (master.registeredClients(), 1);
    }
    EXPECT_EQ (master.registeredClients(), 0);
    // Registrations only ever count up, and two clients were made in all.
    EXPECT_EQ (master.registrations(), 2);
}

TEST (MtsClientWithMaster, FollowsTheMastersTableAndConnection)
{
    FakeMaster master;
    MtsClient client (master.path);

    EXPECT_TRUE (client.hasMaster());
    EXPECT_DOUBLE_EQ (client.noteToFrequency (69, 0), quarterToneSharp (69));

    // Channel -1 writes the main table and every channel table, so channels 0 and 15 read the same
    // value.
    master.setFrequency (-1, 69, 432.0);
    EXPECT_DOUBLE_EQ (client.noteToFrequency (69, 0), 432.0);
    EXPECT_DOUBLE_EQ (client.noteToFrequency (69, 15), 432.0);

    // Disconnected: the last frequency the master supplied stays; keys never asked about
    // while connected keep equal temperament.
    master.setFrequency (-1, 70, 999.0);
    master.setConnected (false);
    EXPECT_FALSE (client.hasMaster());
    EXPECT_DOUBLE_EQ (client.noteToFrequency (69, 0), 432.0);
    EXPECT_DOUBLE_EQ (client.noteToFrequency (70, 0), MtsClient::equalTemperament (70));
    // With no master connected, key 61, which was filtered at reset, reports false.
    EXPECT_FALSE (client.shouldFilterNote (61, 0));

    master.setConnected (true);
    // Reconnecting reads the master again, so the 999 Hz set while disconnected now shows.
    EXPECT_DOUBLE_EQ (client.noteToFrequency (70, 0), 999.0);
}

TEST (MtsClientWithMaster, UsesAChannelsOwnTableOnlyWhenTheMasterSaysSo)
{
    FakeMaster master;
    MtsClient client (master.path);

    // Channel 3's own table is set, but the master has not yet said to use it, so the main table
    // answers.
    master.setFrequency (3, 60, 300.0);
    EXPECT_DOUBLE_EQ (client.noteToFrequency (60, 3), quarterToneSharp (60));

    master.setChannelTuning (3, true);
    // Only channel 3 was switched to its own table, so channel 2 still reads the main one.
    EXPECT_DOUBLE_EQ (client.noteToFrequency (60, 3), 300.0);
    EXPECT_DOUBLE_EQ (client.noteToFrequency (60, 2), quarterToneSharp (60));
    // A channel outside 0..15 reads the master's main table.
    EXPECT_DOUBLE_EQ (client.noteToFrequency (60, 16), quarterToneSharp (60));
}

TEST (MtsClientWithMaster, NeverHandsOutAnUnusableFrequency)
{
    struct Case { const char* what; double hz; };
    // The client rejects each of these values, so the key falls back. The bounds themselves are
    // checked as usable at the end.
    const Case cases[] = {
        { "NaN", std::numeric_limits<double>::quiet_NaN() },
        { "+inf", std::numeric_limits<double>::infinity() },
        { "-inf", -std::numeric_limits<double>::infinity() },
        { "zero", 0.0 },
        { "negative", -440.0 },
        { "below 1 Hz", 0.5 },
        { "above 25 kHz", 25000.5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A fresh master and client for each case, so the client holds no value from the previous
        // case when the fallback is checked.
        FakeMaster master;
        MtsClient client (master.path);

        master.setFrequency (-1, 50, c.hz);
        // With no valid value seen yet for the key, the client answers equal temperament.
        EXPECT_DOUBLE_EQ (client.noteToFrequency (50, 0), MtsClient::equalTemperament (50));

        master.setFrequency (-1, 50, 123.0);
        EXPECT_DOUBLE_EQ (client.noteToFrequency (50, 0), 123.0);
        master.setFrequency (-1, 50, c.hz);
        EXPECT_DOUBLE_EQ (client.noteToFrequency (50, 0), 123.0) << "keeps the last valid value";
    }

    FakeMaster master;
    MtsClient client (master.path);
    // Both bounds themselves are accepted.
    for (const double edge : { MtsClient::minFrequency, MtsClient::maxFrequency })
    {
        master.setFrequency (-1, 50, edge);
        EXPECT_DOUBLE_EQ (client.noteToFrequency (50, 0), edge);
    }
}

TEST (MtsClientWithMaster, FiltersPerChannelWhenTheMasterOffersIt)
{
    FakeMaster master;
    MtsClient client (master.path);

    EXPECT_TRUE (client.shouldFilterNote (61, 0));
    // 189 & 127 is 61.
    EXPECT_TRUE (client.shouldFilterNote (61 + 128, 0)) << "the key is masked to 0..127";
    EXPECT_FALSE (client.shouldFilterNote (60, 0));

    // Channel -1 clears key 61 in the main set and on every channel. Channel 4 alone gets key 62.
    master.setFiltered (-1, 61, false);
    master.setFiltered (4, 62, true);
    EXPECT_FALSE (client.shouldFilterNote (61, 0));
    EXPECT_TRUE (client.shouldFilterNote (62, 4));
    EXPECT_FALSE (client.shouldFilterNote (62, 5));
    EXPECT_FALSE (client.shouldFilterNote (62, -1)) << "no channel: the single-channel answer";
}

TEST (MtsClientWithMinimalMaster, WorksWithoutTheOptionalFunctions)
{
    // The minimal build lacks the registration and per-channel functions, yet the client still
    // loads it and sees the master.
    FakeMaster master (OMBREX_FAKE_MTS_MASTER_MINIMAL);
    master.setFiltered (4, 62, true); // only the per-channel state, which this library never shows
    master.setChannelTuning (3, true);
    master.setFrequency (3, 60, 300.0);

    MtsClient client (master.path);
    EXPECT_TRUE (client.isLibraryLoaded());
    EXPECT_TRUE (client.hasMaster());
    // Channel 9 gets the single-channel answer, which knows that key 61 is filtered.
    EXPECT_TRUE (client.shouldFilterNote (61, 9));
    EXPECT_FALSE (client.shouldFilterNote (62, 4));
    // Without the per-channel table functions, channel 3's own tuning goes unseen and the main
    // table answers.
    EXPECT_DOUBLE_EQ (client.noteToFrequency (60, 3), quarterToneSharp (60));
}
