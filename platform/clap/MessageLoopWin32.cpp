#include "platform/clap/MessageLoop.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include <windows.h>

namespace juce
{
// JUCE's Windows run loop: waits for and dispatches the thread's next message.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace vl::clap::MessageLoop
{
namespace
{
    std::atomic<std::thread::id> ownThreadId {};

    /** Dispatches JUCE's messages on a thread of our own: the framework's message window
        belongs to the thread that makes itself the message thread, and its messages (timers,
        asynchronous calls) arrive in that thread's queue, where it sleeps until one comes.
        Windows hosts drive no descriptors, so this thread always serves. */
    class OwnMessageThread final : public juce::Thread
    {
    public:
        OwnMessageThread() : juce::Thread ("Ombrex messages")
        {
            startThread (juce::Thread::Priority::high);
            started.wait (10000);
        }

        ~OwnMessageThread() override
        {
            signalThreadShouldExit();
            ::PostThreadMessageW (threadId.load(), WM_NULL, 0, 0);
            stopThread (-1);
        }

    private:
        void run() override
        {
            juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
            ownThreadId = std::this_thread::get_id();
            threadId = ::GetCurrentThreadId();
            started.signal();

            while (! threadShouldExit())
                juce::dispatchNextMessageOnSystemQueue (false);

            ownThreadId = std::thread::id();
        }

        juce::WaitableEvent started;
        std::atomic<DWORD> threadId { 0 };
    };

    std::mutex threadLock;
    int users = 0;
    std::unique_ptr<OwnMessageThread> ownThread;
} // namespace

void acquire()
{
    const std::lock_guard<std::mutex> lock (threadLock);

    if (users++ == 0)
        ownThread = std::make_unique<OwnMessageThread>();
}

void release()
{
    const std::lock_guard<std::mutex> lock (threadLock);

    if (users <= 0 || --users > 0)
        return;

    ownThread.reset();
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
}

// Windows hosts watch no descriptors of ours: the loop is never theirs to drive.
void attach (HostDriver&) {}
void detach (HostDriver&) {}
void onTimer() {}
void onFd (int) {}
bool hostsCanDrive() { return false; }
bool isHostDriven() { return false; }
bool isOwnThread() noexcept { return ownThreadId.load() == std::this_thread::get_id(); }
} // namespace vl::clap::MessageLoop
