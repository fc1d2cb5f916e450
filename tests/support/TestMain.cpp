// Every test starts with HOME and XDG_DATA_HOME pointed at a fresh temporary folder of its
// own, so that no test reads or writes the real user's presets or settings, nor what an
// earlier test of the same process left there.
#include "tests/support/TempHome.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace
{
struct FreshHomeForEachTest : testing::EmptyTestEventListener
{
    void OnTestStart (const testing::TestInfo&) override { ombrex::test::useFreshTempHome(); }
};
} // namespace

int main (int argc, char** argv)
{
    ombrex::test::tempHome();

    // Without DISPLAY, JUCE connects to ":0.0", which may be another test's private X server
    // (Xvfb -displayfd takes the lowest free number) that vanishes while this test runs.
    // Tests that need a display start their own and set DISPLAY themselves.
    const char* display = std::getenv ("DISPLAY");
    if (display == nullptr || *display == '\0')
        setenv ("DISPLAY", ":65535", 1);

    testing::InitGoogleTest (&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append (new FreshHomeForEachTest);
    return RUN_ALL_TESTS();
}
