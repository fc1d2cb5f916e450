// A host that holds its own lock M across its main thread's calls into us and takes M in
// request_flush and request_callback: the requests that our own message thread makes must not
// tie it to M, since every main-thread call may wait for that thread; destroy waits for no
// request inside the host, and requests not yet made are dropped with their instance.
#include "platform/clap/MessageLoop.h"
#include "tests/platform/clap/ClapFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

using namespace ombrex::test;

namespace
{
template <typename Condition>
void waitFor (Condition done, const std::function<void()>& meanwhile = {})
{
    while (! done())
    {
        if (meanwhile)
            meanwhile();
        else
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
}

/** The host's lock, and who waits for it inside a request. */
struct HostLock
{
    std::recursive_mutex m;
    std::atomic<int> waiting { 0 };
    std::atomic<bool> askedOnOurMessageThread { false };

    void takeInRequests (FakeHost& host)
    {
        host.whileAsked = [this]
        {
            if (vl::clap::MessageLoop::isOwnThread())
                askedOnOurMessageThread = true;

            ++waiting;
            const std::lock_guard<std::recursive_mutex> inRequest (m);
            --waiting;
        };
    }
};

// As the editor's fader does: a change on the message thread, not the host's own.
void changeGainFromTheMessageThread (Instance& instance, float value)
{
    juce::MessageManager::callAsync ([&instance, value] { instance.processor().gain->setValueNotifyingHost (value); });
}
} // namespace

TEST (HostRequests, AMainThreadHoldingTheHostsLockDestroysWhileTheEditorsChangeAsksForAFlush)
{
    for (const bool hostDrives : { false, true })
    {
        SCOPED_TRACE (hostDrives ? "host loop" : "own thread");
        FakeHost fake;
        fake.offerLoopDriving = hostDrives;
        HostLock lock;
        lock.takeInRequests (fake);
        auto instance = Instance::make (fake);
        instance->initialise (fake);
        ASSERT_EQ (vl::clap::MessageLoop::isHostDriven(), hostDrives);

        const DeadlockWatch watch ("destroy under the host's lock waited for a request inside the host");
        {
            const std::lock_guard<std::recursive_mutex> mainThreadCalls (lock.m);
            changeGainFromTheMessageThread (*instance, 0.3f);

            // Our own thread's request now waits for M; on the host's loop the change comes
            // in the loop's turn, on this thread, which holds M already.
            waitFor ([&] { return lock.waiting > 0 || fake.flushRequests > 0; }, [&] { instance->pumpLoop (fake, 2); });
            instance->destroy();
        }

        // Once the host lets go, the request reaches it.
        waitFor ([&] { return fake.flushRequests > 0 && lock.waiting == 0; });
        EXPECT_FALSE (lock.askedOnOurMessageThread);
        EXPECT_EQ (vl::clap::GuiSupport::count(), 0);
    }
}

TEST (HostRequests, WhatAnInstanceHasNotYetAskedIsDroppedWithIt)
{
    FakeHost blocking, dropped, later;
    HostLock lock;
    lock.takeInRequests (blocking);
    auto a = Instance::make (blocking);
    auto b = Instance::make (dropped);
    auto c = Instance::make (later);
    for (auto* i : { a.get(), b.get(), c.get() })
        i->plugin->init (i->plugin);
    ASSERT_FALSE (vl::clap::MessageLoop::isHostDriven());

    const DeadlockWatch watch ("a request was lost or destroy waited for the host");
    {
        const std::lock_guard<std::recursive_mutex> mainThreadCalls (lock.m);
        changeGainFromTheMessageThread (*a, 0.3f);
        waitFor ([&] { return lock.waiting > 0; });

        // Asked while the first instance's request is still inside the host.
        changeGainFromTheMessageThread (*b, 0.4f);
        const auto asked = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([asked] { *asked = true; });
        waitFor ([&] { return asked->load(); });
        b->destroy();
    }

    // A request made after it was dropped arrives, and nothing for the dropped one before it.
    changeGainFromTheMessageThread (*c, 0.5f);
    waitFor ([&] { return later.flushRequests > 0; });
    EXPECT_EQ (blocking.flushRequests, 1);
    EXPECT_EQ (dropped.flushRequests, 0);
    a->destroy();
    c->destroy();
}

namespace
{
std::atomic<int> callsThroughDestroyedRecord { 0 };

void countCall (const clap_host_t*)
{
    ++callsThroughDestroyedRecord;
}

const void* countExtensionCall (const clap_host_t*, const char*)
{
    ++callsThroughDestroyedRecord;
    return nullptr;
}

/** What a host may leave in a record it frees once destroy has returned: here each function
    counts its calls, and the data points nowhere. */
void poison (clap_host_t& host)
{
    host.host_data = nullptr;
    host.get_extension = countExtensionCall;
    host.request_restart = host.request_process = host.request_callback = countCall;
}

/** Requests that wait inside the host until the test lets each one go, in turn. */
struct RequestGate
{
    std::mutex m;
    std::condition_variable changed;
    int entered = 0, released = 0;

    void holdRequests (FakeHost& host)
    {
        host.whileAsked = [this]
        {
            std::unique_lock<std::mutex> guard (m);
            const int me = ++entered;
            changed.notify_all();
            changed.wait (guard, [&] { return released >= me; });
        };
    }

    void awaitEntered (int count)
    {
        std::unique_lock<std::mutex> guard (m);
        changed.wait (guard, [&] { return entered >= count; });
    }

    void release (int count)
    {
        const std::lock_guard<std::mutex> guard (m);
        released = count;
        changed.notify_all();
    }
};

int threadCount()
{
    int count = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator ("/proc/self/task"))
        ++count;
    return count;
}
} // namespace

// Our own thread took a flush and then a main-thread callback; the host's main thread destroys
// the instance while the flush is inside the host, and fills the record with what it likes.
TEST (HostRequests, NothingReachesTheHostThroughADestroyedInstancesRecord)
{
    FakeHost fake;
    RequestGate gate;
    gate.holdRequests (fake);
    auto instance = Instance::make (fake);
    instance->initialise (fake);
    ASSERT_FALSE (vl::clap::MessageLoop::isHostDriven());
    callsThroughDestroyedRecord = 0;

    const DeadlockWatch watch ("a request was not let go or destroy waited for the host");
    changeGainFromTheMessageThread (*instance, 0.3f);
    gate.awaitEntered (1);

    // While the first flush is inside the host: another change, and a program change that
    // asks for a callback; then the courier takes the next request into the host.
    const auto queued = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([&instance, queued]
                                     {
                                         instance->processor().gain->setValueNotifyingHost (0.4f);
                                         instance->processor().updateHostDisplay (
                                             juce::AudioProcessor::ChangeDetails {}.withProgramChanged (true));
                                         *queued = true;
                                     });
    waitFor ([&] { return queued->load(); });
    gate.release (1);
    gate.awaitEntered (2);

    instance->destroy();
    poison (fake.host);
    const int threadsWithTheCourierInTheHost = threadCount();
    gate.release (2);

    // The courier ends once it is out of the host, having made nothing else for that instance.
    waitFor ([&] { return threadCount() < threadsWithTheCourierInTheHost; });
    EXPECT_EQ (callsThroughDestroyedRecord, 0);
    EXPECT_EQ (fake.flushRequests, 2);
    EXPECT_EQ (fake.callbackRequests, 0);
}
