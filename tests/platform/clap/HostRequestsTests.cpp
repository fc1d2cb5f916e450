// A host that holds its own lock M across its main thread's calls into us and takes M in
// request_flush and request_callback: the requests that our own message thread makes must not
// tie it to M, since every main-thread call may wait for that thread; destroy waits for no
// request inside the host, and requests not yet made are dropped with their instance.
#include "platform/clap/MessageLoop.h"
#include "tests/platform/clap/ClapFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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
