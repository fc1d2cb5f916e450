// Who turns JUCE's message loop: our own thread, or a host that offers timers and
// file-descriptor watching, attached once init has returned; and a host lock held across
// create_plugin while our dispatch calls that host.
#include "platform/clap/MessageLoop.h"
#include "tests/platform/clap/ClapFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace ombrex::test;

namespace
{
// True when a message posted now is dispatched within a second with nobody pumping for it.
bool asyncCallRunsWithoutTheHost()
{
    auto ran = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([ran] { *ran = true; });

    for (int i = 0; i < 500 && ! *ran; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (2));

    return *ran;
}
} // namespace

TEST (MessageLoop, OurOwnThreadServesAHostThatCannotDriveTheLoop)
{
    FakeHost host;
    auto instance = Instance::make (host);
    instance->initialise (host);
    EXPECT_FALSE (vl::clap::MessageLoop::isHostDriven());

    EXPECT_TRUE (asyncCallRunsWithoutTheHost());
}

// Hosts may learn of our on_timer and on_fd only once init has returned: nothing is
// registered during init, and the host's loop takes over at the first main-thread callback,
// or when the editor is created by a host that never calls back.
TEST (MessageLoop, AHostWithTimersAndFdsDrivesItOnItsMainThreadOnceInitHasReturned)
{
    for (const bool byCallback : { true, false })
    {
        SCOPED_TRACE (byCallback ? "on_main_thread" : "gui.create");
        FakeHost host;
        host.offerLoopDriving = true;
        auto instance = Instance::make<EditorSineProcessor> (host);
        ASSERT_TRUE (instance->plugin->init (instance->plugin));
        EXPECT_TRUE (host.timers.empty());
        EXPECT_TRUE (host.fds.empty());
        EXPECT_FALSE (vl::clap::MessageLoop::isHostDriven());
        ASSERT_TRUE (host.callbackPending.exchange (false));

        const auto* gui = instance->ext<clap_plugin_gui_t> (CLAP_EXT_GUI);
        if (byCallback)
            instance->plugin->on_main_thread (instance->plugin);
        else
            ASSERT_TRUE (gui->create (instance->plugin, CLAP_WINDOW_API_X11, false));

        ASSERT_TRUE (vl::clap::MessageLoop::isHostDriven());
        ASSERT_EQ (host.timers.size(), 1u);
        EXPECT_FALSE (host.fds.empty());
        EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());

        bool ran = false;
        juce::MessageManager::callAsync ([&] { ran = true; });
        EXPECT_FALSE (ran);

        const auto* timer = instance->ext<clap_plugin_timer_support_t> (CLAP_EXT_TIMER_SUPPORT);
        timer->on_timer (instance->plugin, *host.timers.begin());
        EXPECT_TRUE (ran);

        ran = false;
        juce::MessageManager::callAsync ([&] { ran = true; });
        const auto* fd = instance->ext<clap_plugin_posix_fd_support_t> (CLAP_EXT_POSIX_FD_SUPPORT);
        for (const auto registered : std::set<int> (host.fds))
            fd->on_fd (instance->plugin, registered, CLAP_POSIX_FD_READ);
        EXPECT_TRUE (ran);

        testing::internal::CaptureStderr();
        timer->on_timer (instance->plugin, 9999);
        EXPECT_NE (testing::internal::GetCapturedStderr().find ("unknown timer id"), std::string::npos);

        if (! byCallback)
            gui->destroy (instance->plugin);
        instance->destroy();
        EXPECT_TRUE (host.timers.empty());
        EXPECT_TRUE (host.fds.empty());
    }
}

TEST (MessageLoop, TheNextDrivingHostTakesOverAndOurThreadAfterTheLast)
{
    FakeHost driving, other, plain;
    driving.offerLoopDriving = true;
    other.offerLoopDriving = true;
    auto first = Instance::make (driving);
    auto second = Instance::make (other);
    auto third = Instance::make (plain);
    first->initialise (driving);
    second->initialise (other);
    third->initialise (plain);

    EXPECT_EQ (driving.timers.size(), 1u);
    EXPECT_TRUE (other.timers.empty());

    first->destroy();
    EXPECT_TRUE (driving.timers.empty());
    EXPECT_EQ (other.timers.size(), 1u);
    EXPECT_TRUE (vl::clap::MessageLoop::isHostDriven());

    second->destroy();
    EXPECT_FALSE (vl::clap::MessageLoop::isHostDriven());

    EXPECT_TRUE (asyncCallRunsWithoutTheHost());
}

// The factory creates on whichever thread the host calls it, and the host destroys on its main
// thread: the counts of the GUI support and of the loop must come out right however the two
// interleave, with an instance that keeps them up meanwhile (its host driving the loop or not)
// and with none, where they fall to zero and JUCE shuts down and starts again between
// instances.
TEST (MessageLoop, CreationOnAnotherThreadWhileTheMainThreadDestroysKeepsTheCounts)
{
    enum class Keeper { none, plainHost, drivingHost };

    for (const auto keeper : { Keeper::plainHost, Keeper::drivingHost, Keeper::none })
    {
        SCOPED_TRACE ((int) keeper);
        FakeHost keeperHost;
        keeperHost.offerLoopDriving = keeper == Keeper::drivingHost;
        std::unique_ptr<Instance> kept;
        if (keeper != Keeper::none)
        {
            kept = Instance::make (keeperHost);
            kept->initialise (keeperHost);
        }
        const auto countBefore = vl::clap::GuiSupport::count();

        constexpr int rounds = 30;
        std::vector<std::unique_ptr<FakeHost>> hosts;
        for (int i = 0; i < rounds; ++i)
            hosts.push_back (std::make_unique<FakeHost>());

        std::mutex lock;
        std::vector<std::unique_ptr<Instance>> made;
        std::thread creator ([&] {
            for (auto& host : hosts)
            {
                auto instance = Instance::make (*host);
                const std::lock_guard<std::mutex> guard (lock);
                made.push_back (std::move (instance));
            }
        });

        for (int destroyed = 0; destroyed < rounds;)
        {
            std::vector<std::unique_ptr<Instance>> ready;
            {
                const std::lock_guard<std::mutex> guard (lock);
                ready.swap (made);
            }
            for (auto& instance : ready)
            {
                ASSERT_NE (instance->plugin, nullptr);
                instance->plugin->init (instance->plugin);
                instance->destroy();
                ++destroyed;
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        creator.join();

        EXPECT_EQ (vl::clap::GuiSupport::count(), countBefore);
        if (kept != nullptr)
        {
            EXPECT_EQ (vl::clap::MessageLoop::isHostDriven(), keeper == Keeper::drivingHost);
            if (keeper == Keeper::plainHost)
            {
                EXPECT_TRUE (asyncCallRunsWithoutTheHost());
            }
            kept->destroy();
        }
        EXPECT_EQ (vl::clap::GuiSupport::count(), 0);
    }
}

// A host that takes its own lock M in request_flush and request_callback, while a thread of its
// holds M across create_plugin (both legal: the factory and request_flush are thread-safe):
// an editor's change calls request_flush from inside a round of our dispatch, on our own thread
// or on the driving host's main thread. create_plugin must finish without anything that round
// holds, so that M comes free again.
TEST (MessageLoop, CreatePluginUnderAHostLockWaitsForNothingOurDispatchHolds)
{
    for (const bool hostDrives : { false, true })
    {
        SCOPED_TRACE (hostDrives ? "host loop" : "own thread");
        FakeHost hostA, hostB;
        hostA.offerLoopDriving = hostDrives;
        auto a = Instance::make (hostA);
        a->initialise (hostA);
        ASSERT_EQ (vl::clap::MessageLoop::isHostDriven(), hostDrives);

        std::mutex m;
        std::atomic<bool> flushing { false }, created { false };
        hostA.whileAsked = [&]
        {
            flushing = true;
            const std::lock_guard<std::mutex> hostLock (m);
        };

        const DeadlockWatch watch ("create_plugin under the host's lock waited for our dispatch");
        std::unique_ptr<Instance> b;
        std::atomic<bool> holding { false };
        std::thread worker ([&]
                            {
                                const std::lock_guard<std::mutex> hostLock (m);
                                holding = true;
                                while (! flushing)
                                    std::this_thread::yield();
                                b = Instance::make (hostB);
                                created = true;
                            });
        while (! holding)
            std::this_thread::yield();

        // As the editor's fader does: a change on the message thread, not the host's own.
        juce::MessageManager::callAsync ([&a] { a->processor().gain->setValueNotifyingHost (0.3f); });
        while (! created)
            a->pumpLoop (hostA, 5);
        worker.join();

        ASSERT_NE (b->plugin, nullptr);
        EXPECT_TRUE (b->plugin->init (b->plugin));
        while (hostA.flushRequests == 0)
            a->pumpLoop (hostA, 5);
        hostA.whileAsked = nullptr;
        b->destroy();
        a->destroy();
    }
}
