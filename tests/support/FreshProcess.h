#pragma once

namespace ombrex::test
{
/** For a test of what only a process that has run nothing else can show (the first value of
    a process-wide state): true in a process started for the running test alone, where the
    test goes on. Anywhere else (a whole test program, shuffled, repeated) the test is run
    again in such a process, its outcome reported as this test's, and false is returned: the
    caller returns at once. */
bool inAFreshProcess();
} // namespace ombrex::test
