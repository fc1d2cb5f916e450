#include "platform/clap/MessageLoop.h"

#include <juce_events/juce_events.h>

#include <mutex>

namespace vl::clap::MessageLoop
{
namespace
{
    // JUCE's messages (its timers' and asynchronous calls') are posted to a hidden window,
    // which belongs to the thread that made itself the message thread: the host's main
    // thread, whose message pump then dispatches them. No thread of ours turns the loop.
    std::mutex countLock;
    int users = 0;
} // namespace

void acquire()
{
    const std::lock_guard<std::mutex> lock (countLock);
    ++users;
}

void release()
{
    const std::lock_guard<std::mutex> lock (countLock);

    if (users <= 0 || --users > 0)
        return;

    // The framework's shut-down, which follows, destroys the hidden window: only the
    // thread it belongs to can.
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
}

void enteredOnHostMainThread()
{
    // The factory may have made the message manager on another thread; its window moves
    // here once, before anything of this instance's posts to it (a timer's message lost
    // in the move comes again within the framework's 300 ms).
    auto* messageManager = juce::MessageManager::getInstance();

    if (! messageManager->isThisTheMessageThread())
        messageManager->setCurrentThreadAsMessageThread();
}

// Windows hosts watch no descriptors of ours: the loop is never theirs to drive.
void attach (HostDriver&) {}
void detach (HostDriver&) {}
void onTimer() {}
void onFd (int) {}
bool hostsCanDrive() { return false; }
bool isHostDriven() { return false; }
bool isOwnThread() noexcept { return false; }
} // namespace vl::clap::MessageLoop
