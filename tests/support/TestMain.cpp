// Every test process starts with HOME and XDG_DATA_HOME pointed at a fresh temporary
// folder, so that no test ever reads or writes the real user's presets or settings.
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    ombrex::test::tempHome();
    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
