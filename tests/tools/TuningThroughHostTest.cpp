// Microtuning of the built plug-in in its own process: a tuning master's library found at
// start-up sets the pitch of every note and may filter notes out; without one the tuning is
// equal temperament.
#include "tests/tools/IntegrationSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace ombrex::test
{
namespace
{
class TuningThroughHost : public testing::Test
{
protected:
    void SetUp() override { startAtDefaults(); }
    void TearDown() override { unsetenv ("OMBREX_TEST_MTS_LIBRARY"); }
};

TEST_F (TuningThroughHost, NotesFollowTheTuningMasterWhenOneIsPresent)
{
    // The stand-in master tunes every key a quarter tone sharp and filters key 61.
    const double quarterToneSharp = std::pow (2.0, 50.0 / 1200.0);
    const struct
    {
        const char* library;
        int key;
        double frequency; // 0: the note must not sound
    } cases[] = {
        { "", 69, 440.0 },
        { "", 61, 440.0 * std::pow (2.0, -8.0 / 12.0) },
        { OMBREX_FAKE_MTS_MASTER, 69, 440.0 * quarterToneSharp },
        { OMBREX_FAKE_MTS_MASTER, 57, 220.0 * quarterToneSharp },
        { OMBREX_FAKE_MTS_MASTER, 61, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string ("library '") + c.library + "', key " + std::to_string (c.key));
        setenv ("OMBREX_TEST_MTS_LIBRARY", c.library, 1);
        const auto w = renderWithHost ({ "--note", "t=0,key=" + std::to_string (c.key) + ",vel=0.8,dur=1.0",
                                         "--seconds", "1.2" });
        ASSERT_EQ (w.error, "");
        const auto& x = w.channels[0];

        if (c.frequency == 0.0)
            EXPECT_LT (peak (x, 0, w.frames()), 1e-6);
        else
            EXPECT_NEAR (strongestFrequency (x, w.frameAt (0.2), w.frameAt (0.9), w.sampleRate, c.frequency),
                         c.frequency, c.frequency * 0.0002); // a third of a cent
    }
}
} // namespace
} // namespace ombrex::test
