/*
 * Runs the current test alone in a new copy of this test program, found through /proc/self/exe,
 * unless this process already is that copy, which it knows by an environment variable holding the
 * test's "Suite.Name".
 */
#include "tests/support/FreshProcess.h"

#include "tests/support/TempHome.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace ombrex::test
{
namespace
{
constexpr const char* freshTestVariable = "OMBREX_FRESH_PROCESS_TEST";
}

bool inAFreshProcess()
{
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string (info->test_suite_name()) + "." + info->name();

    if (const char* fresh = std::getenv (freshTestVariable); fresh != nullptr && name == fresh)
        return true;

    std::error_code error;
    const auto self = std::filesystem::read_symlink ("/proc/self/exe", error);
    EXPECT_FALSE (error) << "cannot find this test program: " << error.message();

    if (! error)
    {
        const auto run = runCommand (std::string (freshTestVariable) + "='" + name + "' '" + self.string()
                                     + "' --gtest_filter='" + name + "' --gtest_color=no");
        EXPECT_EQ (run.exitCode, 0) << run.output;
        // A zero exit alone also comes from a filter that matches no test, so the summary line is
        // checked to show that exactly one test ran.
        EXPECT_NE (run.output.find ("[  PASSED  ] 1 test"), std::string::npos) << "the test did not run alone:\n"
            << run.output;
    }

    return false;
}
} // namespace ombrex::test
