#pragma once

#include <cstdint>

namespace vl::clap
{
/** Keeps JUCE's message loop turning while plug-in instances live. On Windows the host's own
    message pump turns it on the host's main thread, from init on, and the rest of this note
    is Linux's. Until a host offers to
    drive it, and whenever no such host is attached, JUCE's messages are dispatched by a
    thread of our own, which sleeps until one of JUCE's descriptors (its message queue, which
    its timers post through, and its X display connection once a window opens) has something.
    A host that offers "clap.timer-support" and "clap.posix-fd-support" takes over once it is
    attached: JUCE's descriptors are registered with the host, the host's main thread becomes
    JUCE's message thread, and a host timer dispatches whatever is pending. One host at a time
    drives the loop; when it goes, the next attached one takes over, or our own thread again.

    No host is called while anything is held that a call into us may wait for: acquire and
    release (any thread, as the factory creates instances on whichever thread the host calls
    it) wait for nothing that a round of dispatch holds. Everything else on the host's main
    thread. */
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
        the first one attached. Never while the message manager is locked: taking over waits
        for our own thread to finish its round. */
    void attach (HostDriver& driver);
    void detach (HostDriver& driver);

    /** The driving host's timer fired / one of the registered descriptors is ready. */
    void onTimer();
    void onFd (int fd);

    /** Called by init on the host's main thread. Where the host's own message pump turns
        JUCE's loop (Windows: JUCE's messages are messages of a hidden window, which that pump
        dispatches), this thread becomes JUCE's message thread; elsewhere nothing changes. */
    void enteredOnHostMainThread();

    /** True where a host can drive the loop (its timers and its watch of our descriptors):
        on Linux; Windows hosts pump the messages of their own threads only. */
    bool hostsCanDrive();

    /** True while a host drives the loop, false while our own thread does (or nothing). */
    bool isHostDriven();

    /** True on our own message thread; any thread may ask, without locking or allocating. */
    bool isOwnThread() noexcept;

    /** The period of the host timer that dispatches pending messages. */
    constexpr uint32_t timerPeriodMs = 16;
} // namespace MessageLoop
} // namespace vl::clap
