/*
 * Rate-limits a write callback. `request` writes at once if nothing was written yet or the
 * interval has passed; otherwise it marks the request pending and sets the timer for the rest of
 * the interval. The timer, `flush` and the destructor all end in `writeNow`.
 */
#include "editor/ThrottledWrite.h"

#include <cmath>

ThrottledWrite::ThrottledWrite (int interval, std::function<void()> writeFunction, Clock clockToUse)
    : intervalMs (interval), write (std::move (writeFunction)), clock (std::move (clockToUse))
{
    if (clock == nullptr)
        clock = [] { return juce::Time::getMillisecondCounterHiRes(); };
}

ThrottledWrite::~ThrottledWrite()
{
    stopTimer();
    flush();
}

void ThrottledWrite::request()
{
    const auto since = clock() - lastWrite;

    if (! written || since >= (double) intervalMs)
    {
        writeNow();
        return;
    }

    pending = true;

    if (! isTimerRunning())
        startTimer (juce::jmax (1, (int) std::ceil ((double) intervalMs - since)));
}

void ThrottledWrite::flush()
{
    if (pending)
        writeNow();
}

void ThrottledWrite::timerCallback() { flush(); }

void ThrottledWrite::writeNow()
{
    stopTimer();
    pending = false;
    written = true;
    lastWrite = clock();
    write();
}
