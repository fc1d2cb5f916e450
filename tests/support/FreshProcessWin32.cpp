// The Windows form of FreshProcess.cpp: the program finds itself through its module's name.
#include "tests/support/FreshProcess.h"

#include "tests/support/TempHome.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

#include <windows.h>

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

    // The child finds its own full test name in the variable and runs the test body instead of
    // starting yet another copy.
    if (const char* fresh = std::getenv (freshTestVariable); fresh != nullptr && name == fresh)
        return true;

    char self[MAX_PATH] {};
    const auto length = ::GetModuleFileNameA (nullptr, self, MAX_PATH);
    EXPECT_GT (length, 0u) << "cannot find this test program";

    if (length > 0)
    {
        // This is set in this process's environment so that the child started next inherits it. It
        // is cleared right after, so that a repeat of this test in this process does not take
        // itself for the fresh copy.
        _putenv_s (freshTestVariable, name.c_str());
        const auto run = runCommand ("\"" + std::string (self) + "\" --gtest_filter=" + name + " --gtest_color=no");
        _putenv_s (freshTestVariable, "");
        EXPECT_EQ (run.exitCode, 0) << run.output;
        EXPECT_NE (run.output.find ("[  PASSED  ] 1 test"), std::string::npos)
            << "the test did not run alone:\n" << run.output;
    }

    return false;
}
} // namespace ombrex::test
