// The adapter's marks of the threads that are applying the host's own values.
#include "platform/clap/HostValueThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
TEST (HostValueThreads, MarksOnlyTheThreadInsideAScope)
{
    vl::clap::HostValueThreads threads;
    EXPECT_FALSE (threads.includesThisThread());

    {
        const vl::clap::HostValueThreads::Scope outer (threads);
        EXPECT_TRUE (threads.includesThisThread());

        {
            const vl::clap::HostValueThreads::Scope nested (threads);
            EXPECT_TRUE (threads.includesThisThread());
        }
        EXPECT_TRUE (threads.includesThisThread()) << "a nested scope leaves the outer mark";

        bool seenElsewhere = true;
        std::thread other ([&] { seenElsewhere = threads.includesThisThread(); });
        other.join();
        EXPECT_FALSE (seenElsewhere);
    }

    EXPECT_FALSE (threads.includesThisThread());
}

// The audio thread and the main thread apply host values at the same time: each sees its
// own mark all along, and neither sees the other's.
TEST (HostValueThreads, TwoThreadsAtOnceKeepTheirOwnMarks)
{
    vl::clap::HostValueThreads threads;
    std::atomic<int> inside { 0 };
    std::atomic<bool> wrong { false };

    const auto work = [&]
    {
        EXPECT_FALSE (threads.includesThisThread());
        const vl::clap::HostValueThreads::Scope scope (threads);
        ++inside;
        while (inside.load() < 2)
            std::this_thread::yield();
        for (int i = 0; i < 10000; ++i)
            if (! threads.includesThisThread())
                wrong = true;
    };

    std::thread audio (work), main (work);
    audio.join();
    main.join();
    EXPECT_FALSE (wrong.load());
    EXPECT_FALSE (threads.includesThisThread());
}
} // namespace
