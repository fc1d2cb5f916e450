#include "platform/clap/MessageLoop.h"

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace juce
{
// JUCE's Linux run loop: dispatches one round of ready descriptors; false when none was ready.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace vl::clap::MessageLoop
{
namespace
{
    /** Dispatches what JUCE's descriptors have ready, a bounded number of rounds so that a
        flood of messages cannot hold the calling thread; true when anything was. */
    bool dispatchReady()
    {
        bool dispatched = false;

        for (int round = 0; round < 64; ++round)
        {
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                break;

            dispatched = true;
        }

        return dispatched;
    }

    /** Runs every descriptor's callback once whether or not it is ready: each reads only what
        is there, and the X connection's also sends the requests JUCE queued (a window shown
        or hidden from a host's call) and handles events Xlib has already read, which no
        descriptor announces. */
    void runEveryCallback()
    {
        for (const auto fd : juce::LinuxEventLoopInternal::getRegisteredFds())
            juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
    }

    // The thread running OwnMessageThread, if any: a thread_local flag would be allocated on
    // its first use by each thread that asks, the audio thread among them.
    std::atomic<std::thread::id> ownThreadId {};
    static_assert (std::atomic<std::thread::id>::is_always_lock_free);

    /** Dispatches JUCE's messages while no host drives the loop. Between rounds it sleeps
        until one of JUCE's descriptors is ready, or until it is told to stop. */
    class OwnMessageThread final : public juce::Thread
    {
    public:
        // The name fits the 15 characters a Linux thread's name may have.
        OwnMessageThread() : juce::Thread ("Ombrex messages"), wake (::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK))
        {
            startThread (juce::Thread::Priority::high);
            started.wait (10000);
        }

        ~OwnMessageThread() override
        {
            signalThreadShouldExit();
            const uint64_t one = 1;
            [[maybe_unused]] const auto written = ::write (wake, &one, sizeof (one));
            stopThread (-1);

            if (wake >= 0)
                ::close (wake);
        }

    private:
        void run() override
        {
            juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
            ownThreadId = std::this_thread::get_id();
            started.signal();

            while (! threadShouldExit())
            {
                if (dispatchReady())
                    runEveryCallback();
                else
                    sleepUntilSomethingIsReady();
            }

            ownThreadId = std::thread::id();
        }

        // The descriptors are read afresh each time: JUCE adds its X connection's when a
        // window first opens, on this thread or while another thread holds it still.
        void sleepUntilSomethingIsReady()
        {
            std::vector<pollfd> watched;

            for (const auto fd : juce::LinuxEventLoopInternal::getRegisteredFds())
                watched.push_back ({ fd, POLLIN, 0 });

            watched.push_back ({ wake, POLLIN, 0 });

            // The wake descriptor stays ready once written, so a stop asked for before the
            // poll still ends it; without one, a short sleep stands in.
            ::poll (watched.data(), (nfds_t) watched.size(), wake >= 0 ? -1 : 10);
        }

        juce::WaitableEvent started;
        const int wake;
    };

    /** Who turns the loop. The count of instances and our own thread are shared with the
        factory's threads, under `threadLock`; the hosts that can drive belong to the host's
        main thread. No host is called and no round of dispatch is waited for under the lock,
        except when the last instance goes, when no instance is left to call a host. */
    class Loop final : private juce::LinuxEventLoopInternal::Listener
    {
    public:
        void acquire()
        {
            const std::lock_guard<std::mutex> lock (threadLock);

            if (users++ == 0)
            {
                juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (*this);
                ownThread = std::make_unique<OwnMessageThread>();
            }
        }

        // With the last count gone no instance is left, so no host is attached: only the
        // thread that gives it back becomes the message thread again.
        void release()
        {
            const std::lock_guard<std::mutex> lock (threadLock);
            jassert (users > 0);

            if (users <= 0 || --users > 0)
                return;

            ownThread.reset();
            juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
            juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this);
        }

        void attach (HostDriver& driver)
        {
            if (std::find (drivers.begin(), drivers.end(), &driver) != drivers.end())
                return;

            drivers.push_back (&driver);

            if (driving == nullptr)
                startDriving();
        }

        void detach (HostDriver& driver)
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

        void onTimer()
        {
            if (! hostDriven)
                return;

            dispatchReady();
            runEveryCallback();
        }

        void onFd (int fd)
        {
            if (hostDriven)
                juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
        }

        bool isHostDriven() const { return hostDriven; }

    private:
        // The first attached host that accepts our timer drives the loop; with none left,
        // our own thread serves (an instance that detaches still counts).
        void startDriving()
        {
            while (! drivers.empty())
            {
                auto* candidate = drivers.front();
                stopOwnThread();

                if (candidate->registerTimer (timerPeriodMs))
                {
                    driving = candidate;
                    registerFds();
                    hostDriven = true;
                    return;
                }

                drivers.erase (drivers.begin());
            }

            startOwnThread();
        }

        void stopDriving()
        {
            hostDriven = false;
            unregisterFds();
            driving->unregisterTimer();
            driving = nullptr;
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

        // JUCE calls this where a descriptor comes or goes: on the message thread or while
        // another thread holds it still. Only a driving host needs to hear of it, and while
        // one drives, its main thread is the message thread.
        void fdCallbacksChanged() override
        {
            if (! hostDriven)
                return;

            unregisterFds();
            registerFds();
        }

        void startOwnThread()
        {
            const std::lock_guard<std::mutex> lock (threadLock);

            if (ownThread == nullptr)
                ownThread = std::make_unique<OwnMessageThread>();
        }

        // Stops our thread, outside the lock: it may be inside a host's call, which may wait
        // for a thread that is creating an instance. Then the calling thread (the host's main
        // thread) becomes JUCE's message thread.
        void stopOwnThread()
        {
            std::unique_ptr<OwnMessageThread> stopping;
            {
                const std::lock_guard<std::mutex> lock (threadLock);
                stopping = std::move (ownThread);
            }
            stopping.reset();
            juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        }

        std::mutex threadLock;
        int users = 0;
        std::unique_ptr<OwnMessageThread> ownThread;

        std::vector<HostDriver*> drivers;
        HostDriver* driving = nullptr;
        std::atomic<bool> hostDriven { false };
        std::vector<int> registeredFds;
    };

    Loop& loop()
    {
        static Loop instance;
        return instance;
    }
} // namespace

void acquire() { loop().acquire(); }
void release() { loop().release(); }
void attach (HostDriver& driver) { loop().attach (driver); }
void detach (HostDriver& driver) { loop().detach (driver); }
void onTimer() { loop().onTimer(); }
void onFd (int fd) { loop().onFd (fd); }
void enteredOnHostMainThread() {}
bool hostsCanDrive() { return true; }
bool isHostDriven() { return loop().isHostDriven(); }
bool isOwnThread() noexcept { return ownThreadId.load() == std::this_thread::get_id(); }
} // namespace vl::clap::MessageLoop
