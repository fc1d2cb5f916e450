#pragma once

#include <juce_events/juce_events.h>

#include <functional>

/** Runs a write at most once per interval however often it is asked for, and never loses the
    last request: a request inside the interval is carried out when the interval ends, or at
    the latest when this object goes. Message thread only. */
class ThrottledWrite : private juce::Timer
{
public:
    using Clock = std::function<double()>; // milliseconds

    ThrottledWrite (int intervalMs, std::function<void()> write, Clock clock = {});
    ~ThrottledWrite() override;

    /** Writes now when the last write is at least an interval ago, else once it is. */
    void request();

    /** Writes now when a request is waiting. */
    void flush();

    bool isPending() const noexcept { return pending; }

private:
    void timerCallback() override;
    void writeNow();

    int intervalMs;
    std::function<void()> write;
    Clock clock;
    double lastWrite = 0.0;
    bool written = false, pending = false;
};
