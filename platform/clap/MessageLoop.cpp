#include "platform/clap/MessageLoop.h"

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

namespace juce
{
// JUCE's Linux run loop: dispatches one round of ready descriptors; false when none was ready.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace vl::clap::MessageLoop
{
namespace
{
    // Instances being built hold it shared; a round of dispatch holds it alone, and only
    // when it is free at once, so that no dispatching thread ever waits for a build.
    std::shared_mutex& dispatchGate()
    {
        static std::shared_mutex gate;
        return gate;
    }

    /** Runs `dispatch` unless an instance is being built; false when it did not run. */
    template <typename Dispatch>
    bool dispatchUnlessBuilding (Dispatch&& dispatch)
    {
        const std::unique_lock<std::shared_mutex> turn (dispatchGate(), std::try_to_lock);

        if (! turn.owns_lock())
            return false;

        dispatch();
        return true;
    }

    /** Dispatches what is pending in JUCE's loop, a bounded number of rounds so that a flood
        of messages cannot hold the calling thread; true when anything was. Then runs every
        descriptor's callback once whether or not it is ready: each reads only what is there,
        and the X connection's also sends the requests JUCE queued (a window shown or hidden
        from a host's call) and handles events Xlib has already read, which no descriptor
        announces. */
    bool dispatchPending()
    {
        bool dispatched = false;

        for (int round = 0; round < 64; ++round)
        {
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                break;

            dispatched = true;
        }

        for (const auto fd : juce::LinuxEventLoopInternal::getRegisteredFds())
            juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);

        return dispatched;
    }

    /** Dispatches JUCE's messages while no host drives the loop. */
    class OwnMessageThread final : public juce::Thread
    {
    public:
        OwnMessageThread() : juce::Thread ("Ombrex message thread")
        {
            startThread (juce::Thread::Priority::high);
            started.wait (10000);
        }

        ~OwnMessageThread() override
        {
            signalThreadShouldExit();
            stopThread (-1);
        }

    private:
        void run() override
        {
            juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
            started.signal();

            while (! threadShouldExit())
            {
                bool dispatched = false;
                dispatchUnlessBuilding ([&] { dispatched = dispatchPending(); });

                if (! dispatched)
                    juce::Thread::sleep (1);
            }
        }

        juce::WaitableEvent started;
    };

    /** The loop's state, under one lock: instances are counted on whichever thread the
        factory creates them, while the host's main thread attaches, detaches and destroys.
        The lock is never held while JUCE's messages are dispatched, and our own thread never
        takes it, so that stopping that thread under the lock cannot wait on itself. */
    class Loop final : private juce::LinuxEventLoopInternal::Listener
    {
    public:
        void acquire()
        {
            const std::lock_guard<std::mutex> lock (stateLock);

            if (users++ == 0)
            {
                juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (*this);
                startOwnThread();
            }
        }

        // With the last count gone no instance is left, so no host is attached: only the
        // thread that gives it back becomes the message thread again.
        void release()
        {
            const std::lock_guard<std::mutex> lock (stateLock);
            jassert (users > 0);

            if (users <= 0 || --users > 0)
                return;

            for (auto* driver : std::vector<HostDriver*> (drivers))
                detachLocked (*driver);

            stopOwnThread();
            juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this);
        }

        void attach (HostDriver& driver)
        {
            const std::lock_guard<std::mutex> lock (stateLock);

            if (std::find (drivers.begin(), drivers.end(), &driver) != drivers.end())
                return;

            drivers.push_back (&driver);

            if (driving == nullptr)
                startDriving();
        }

        void detach (HostDriver& driver)
        {
            const std::lock_guard<std::mutex> lock (stateLock);
            detachLocked (driver);
        }

        // On the driving host's main thread, which alone changes who drives; the dispatch
        // runs without the lock, since what it runs may register descriptors.
        void onTimer()
        {
            if (hostDriven)
                dispatchUnlessBuilding ([] { dispatchPending(); });
        }

        // A descriptor left unread while an instance is being built stays ready: the host
        // reports it again.
        void onFd (int fd)
        {
            if (hostDriven)
                dispatchUnlessBuilding ([fd] { juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd); });
        }

        bool isHostDriven() const { return hostDriven; }

    private:
        void detachLocked (HostDriver& driver)
        {
            const auto found = std::find (drivers.begin(), drivers.end(), &driver);

            if (found == drivers.end())
                return;

            drivers.erase (found);

            if (driving != &driver)
                return;

            stopDriving();
            startDriving();
        }

        // The first attached host that accepts our timer drives the loop; with none left,
        // our own thread serves while instances live.
        void startDriving()
        {
            while (! drivers.empty())
            {
                auto* candidate = drivers.front();
                stopOwnThread();

                if (candidate->registerTimer (timerPeriodMs))
                {
                    driving = candidate;
                    hostDriven = true;
                    registerFds();
                    return;
                }

                drivers.erase (drivers.begin());
            }

            if (users > 0)
                startOwnThread();
        }

        void stopDriving()
        {
            if (driving == nullptr)
                return;

            unregisterFds();
            driving->unregisterTimer();
            driving = nullptr;
            hostDriven = false;
        }

        void registerFds()
        {
            for (const auto fd : juce::LinuxEventLoopInternal::getRegisteredFds())
                if (driving->registerFd (fd))
                    registeredFds.push_back (fd);
        }

        void unregisterFds()
        {
            for (const auto fd : registeredFds)
                driving->unregisterFd (fd);

            registeredFds.clear();
        }

        // JUCE calls this where a descriptor comes or goes: on the message thread or under
        // its lock. Only a driving host needs to hear of it; our own thread runs only while
        // none drives (it is stopped before one takes over), so it never waits for the lock.
        void fdCallbacksChanged() override
        {
            if (! hostDriven)
                return;

            const std::lock_guard<std::mutex> lock (stateLock);

            if (driving == nullptr)
                return;

            unregisterFds();
            registerFds();
        }

        void startOwnThread()
        {
            if (ownThread == nullptr)
                ownThread = std::make_unique<OwnMessageThread>();
        }

        // Stops our thread and makes the calling thread (the host's main thread) JUCE's
        // message thread.
        void stopOwnThread()
        {
            ownThread.reset();
            juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        }

        std::mutex stateLock;
        int users = 0;
        std::vector<HostDriver*> drivers;
        HostDriver* driving = nullptr;
        std::atomic<bool> hostDriven { false };
        std::vector<int> registeredFds;
        std::unique_ptr<OwnMessageThread> ownThread;
    };

    Loop& loop()
    {
        static Loop instance;
        return instance;
    }
} // namespace

ScopedDispatchHold::ScopedDispatchHold()
{
    // The message thread, or a thread that holds it still, can meet no dispatch of ours.
    if (juce::MessageManager::existsAndIsLockedByCurrentThread())
        return;

    dispatchGate().lock_shared();
    held = true;
}

ScopedDispatchHold::~ScopedDispatchHold()
{
    if (held)
        dispatchGate().unlock_shared();
}

void acquire() { loop().acquire(); }
void release() { loop().release(); }
void attach (HostDriver& driver) { loop().attach (driver); }
void detach (HostDriver& driver) { loop().detach (driver); }
void onTimer() { loop().onTimer(); }
void onFd (int fd) { loop().onFd (fd); }
bool isHostDriven() { return loop().isHostDriven(); }
} // namespace vl::clap::MessageLoop
