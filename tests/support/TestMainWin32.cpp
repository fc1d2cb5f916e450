// The Windows form of TestMain.cpp: every test starts with its own data folder (see
// TempHomeWin32.cpp). There is no X display to keep away from.
#include "tests/support/TempHome.h"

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
    testing::InitGoogleTest (&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append (new FreshHomeForEachTest);
    return RUN_ALL_TESTS();
}
