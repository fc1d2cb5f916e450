// Ombrex driven from three threads at once by the test host's race command (an audio thread,
// the host's main thread with state, presets and the editor, and a thread that creates
// instances), once with the host driving the message loop and once with our own message
// thread. In the build with ThreadSanitizer every data race it sees ends the host with a
// report; every build checks that each call succeeded, the audio stayed finite, the X server
// saw no error and no threading rule was broken. OMBREX_RACE_SECONDS sets each run's length.
#include "tests/support/PrivateXServer.h"
#include "tests/tools/IntegrationSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace ombrex::test
{
namespace
{
std::string raceSeconds()
{
    const char* seconds = std::getenv ("OMBREX_RACE_SECONDS");
    return seconds != nullptr && *seconds != 0 ? seconds : "3";
}

class ConcurrencyThroughHost : public testing::TestWithParam<const char*>
{
};

TEST_P (ConcurrencyThroughHost, ThreeThreadsLeaveNoRaceAndNoFailure)
{
    if (! std::filesystem::is_regular_file (hostPath()))
        GTEST_SKIP() << "the test host was not built";
    const auto& server = privateXServer();
    if (! server)
        GTEST_SKIP() << "needs an X server for the editor: " << server.problem;

    installFactoryContent();
    const auto r = runHost ({ "race", ombrexPath(), "--seconds", raceSeconds(), "--host-loop", GetParam(),
                              "--desktop-atoms", "no" });

    expectCleanRun (r);
    EXPECT_EQ (r.output.find ("ThreadSanitizer"), std::string::npos) << r.output;
    const auto done = recordsOf (r.output, "race-done");
    ASSERT_EQ (done.size(), 1u) << r.output;
    for (const char* count : { "blocks", "state-loads", "preset-loads", "editor-opens", "clicks", "created", "destroyed" })
        EXPECT_GT (done[0].number (count), 0.0) << count;
    EXPECT_EQ (done[0].number ("created"), done[0].number ("destroyed"));
}

INSTANTIATE_TEST_SUITE_P (HostModes, ConcurrencyThroughHost, testing::Values ("yes", "no"),
                          [] (const testing::TestParamInfo<const char*>& info) {
                              return std::string (info.param) == "yes" ? "HostDrivesTheLoop" : "OwnMessageThread";
                          });
} // namespace
} // namespace ombrex::test
