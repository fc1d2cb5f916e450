/*
 * Tests the process-wide random generator. It keeps one 32-bit state, starting at 1337, and
 * multiplies it by 16807 with wrap-around on each draw. The state read as a signed value over 2^31
 * gives a float from -1 up to but not including 1. Steps come in units of 1/32, and several
 * threads drawing at once still advance one sequence.
 */
#include "engine/SharedRandom.h"
#include "tests/support/FreshProcess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

TEST (SharedRandom, EachDrawMultipliesTheStateWithWrapAround)
{
    std::uint32_t state = vl::peekRandomState();
    for (int i = 0; i < 1000; ++i)
    {
        state *= 16807u;
        const float x = vl::nextRandom();
        ASSERT_EQ (x, float (std::int32_t (state)) / 2147483648.0f);
        ASSERT_GE (x, -1.0f);
        ASSERT_LT (x, 1.0f);
    }
    EXPECT_EQ (vl::peekRandomState(), state);
}

// The start value is only visible before any draw, so the test returns early unless it runs in a
// fresh process.
TEST (SharedRandom, TheProcessStartsAt1337)
{
    // Nothing has drawn yet.
    if (! ombrex::test::inAFreshProcess())
        return;

    EXPECT_EQ (vl::peekRandomState(), 1337u);
    EXPECT_EQ (vl::nextRandom(), float (1337 * 16807) / 2147483648.0f);
}

TEST (SharedRandom, StepsAreMultiplesOfOneThirtySecond)
{
    for (int i = 0; i < 1000; ++i)
    {
        const float step = vl::nextRandomStep() * 32.0f;
        ASSERT_EQ (step, std::round (step));
        ASSERT_LE (std::abs (step), 32.0f);
    }
}

TEST (SharedRandom, ConcurrentDrawsAdvanceOneSequence)
{
    // Multiplication commutes, so the final state is the same for any interleaving of the threads;
    // a lost or torn update would leave a different state.
    constexpr int threads = 4, drawsEach = 20000;
    std::uint32_t expected = vl::peekRandomState();
    for (int i = 0; i < threads * drawsEach; ++i)
        expected *= 16807u;

    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back ([] {
            for (int i = 0; i < drawsEach; ++i)
                vl::nextRandom();
        });
    for (auto& w : workers)
        w.join();
    EXPECT_EQ (vl::peekRandomState(), expected);
}
