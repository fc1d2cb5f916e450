#pragma once

#include <juce_events/juce_events.h>

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace juce
{
// The framework's own step of its message loop (modal loops are off in this build, so
// MessageManager::runDispatchLoopUntil is not there).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace ombrex::test
{
/** Turns the message loop on this (the message) thread until `done` holds or the time is up;
    returns whether it held. */
inline bool runMessageLoopUntil (const std::function<bool()>& done, int timeoutMs = 10000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }

    return true;
}

/** For what a test of real windows needs before it goes on (a window mapped, the focus
    taken, a paint done): turns the message loop until `done` holds, or fails saying what
    never came. The deadline is generous, so that a busy machine only makes the test slower. */
inline testing::AssertionResult waitFor (const std::string& what, const std::function<bool()>& done, int timeoutMs = 20000)
{
    if (runMessageLoopUntil (done, timeoutMs))
        return testing::AssertionSuccess();

    return testing::AssertionFailure() << what << ": never came within " << timeoutMs / 1000 << " s";
}

/** Delivers the messages posted so far (asynchronous calls, change notices), without waiting
    for more. */
inline void dispatchPendingMessages()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

/** Turns the message loop for a while. */
inline void runMessageLoopFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    runMessageLoopUntil ([end] { return juce::Time::getMillisecondCounter() >= end; }, milliseconds + 1000);
}
} // namespace ombrex::test
