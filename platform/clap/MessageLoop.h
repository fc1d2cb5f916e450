#pragma once

#include <cstdint>

namespace vl::clap
{
/** Keeps JUCE's message loop turning while plug-in instances live. Until a host offers to
    drive it, and whenever no such host is attached, JUCE's messages are dispatched by a
    thread of our own. A host that offers "clap.timer-support" and "clap.posix-fd-support"
    takes over: JUCE's event-loop file descriptors (its message queue, and its X display
    connection once a window opens) are registered with the host, the host's main thread
    becomes JUCE's message thread, and a host timer dispatches whatever is pending. One host
    at a time drives the loop; when it goes, the next attached one takes over, or our own
    thread again. acquire and release on any thread (the factory creates instances on
    whichever thread the host calls it); everything else on the host's main thread. */
namespace MessageLoop
{
    /** What the loop needs from a host that can drive it (one per plug-in instance). */
    class HostDriver
    {
    public:
        virtual ~HostDriver() = default;
        virtual bool registerTimer (uint32_t periodMs) = 0;
        virtual void unregisterTimer() = 0;
        virtual bool registerFd (int fd) = 0;
        virtual void unregisterFd (int fd) = 0;
    };

    /** One count per live instance; the first starts our own message thread, the last stops
        it and makes the calling thread JUCE's message thread again. Requires the GUI support. */
    void acquire();
    void release();

    /** Holds one count of acquire() for its lifetime. */
    struct ScopedInstance
    {
        ScopedInstance() { acquire(); }
        ~ScopedInstance() { release(); }
        ScopedInstance (const ScopedInstance&) = delete;
        ScopedInstance& operator= (const ScopedInstance&) = delete;
    };

    /** A host that offers timers and file-descriptor watching; it drives the loop when it is
        the first one attached. */
    void attach (HostDriver& driver);
    void detach (HostDriver& driver);

    /** The driving host's timer fired / one of the registered descriptors is ready. */
    void onTimer();
    void onFd (int fd);

    /** True while a host drives the loop, false while our own thread does (or nothing). */
    bool isHostDriven();

    /** Holds back the dispatch of JUCE's messages while an instance is built on a thread
        that is not the message thread, so that no timer or message of ours runs into an
        instance before it is complete (the parameter store starts its timer before its
        parameters are in). Building waits at most for the round of messages under way; a
        host's main thread that drives the loop never waits for a build: it skips its turn.
        Builds on several threads may overlap. On the message thread, or under its lock, it
        holds nothing. */
    class ScopedDispatchHold
    {
    public:
        ScopedDispatchHold();
        ~ScopedDispatchHold();
        ScopedDispatchHold (const ScopedDispatchHold&) = delete;
        ScopedDispatchHold& operator= (const ScopedDispatchHold&) = delete;

    private:
        bool held = false;
    };

    /** The period of the host timer that dispatches pending messages. */
    constexpr uint32_t timerPeriodMs = 16;
} // namespace MessageLoop
} // namespace vl::clap
