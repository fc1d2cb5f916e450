// Resize requests made from a thread of their own: the caller never waits for the host, and
// requests made while the host is still answering give way to the latest.
#include "platform/clap/ResizeRequestThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

using vl::clap::EditorSize;
using vl::clap::ResizeRequestThread;

namespace
{
/** A host that answers only when the test lets it, and what it was asked and told. */
struct SlowHost
{
    std::mutex lock;
    std::condition_variable changed;
    bool mayAnswer = false;
    std::vector<uint32_t> asked;   // widths, in the order asked
    std::vector<uint32_t> answers; // widths of the requests whose answer was passed on

    bool ask (EditorSize size)
    {
        std::unique_lock<std::mutex> guard (lock);
        asked.push_back (size.width);
        changed.notify_all();
        changed.wait (guard, [this] { return mayAnswer; });
        return size.width % 2 == 0;
    }

    ResizeRequestThread::Answer answerFor (uint32_t width)
    {
        return [this, width] (bool)
        {
            const std::lock_guard<std::mutex> guard (lock);
            answers.push_back (width);
            changed.notify_all();
        };
    }

    template <typename Condition>
    bool waitFor (Condition condition)
    {
        std::unique_lock<std::mutex> guard (lock);
        return changed.wait_for (guard, std::chrono::seconds (5), [&] { return condition(); });
    }

    void letAnswer()
    {
        const std::lock_guard<std::mutex> guard (lock);
        mayAnswer = true;
        changed.notify_all();
    }
};
} // namespace

TEST (ResizeRequestThread, WhileTheHostAnswersOnlyTheLatestRequestFollows)
{
    SlowHost host;
    ResizeRequestThread requests ([&] (EditorSize size) { return host.ask (size); });

    requests.request ({ 700, 300 }, host.answerFor (700));
    ASSERT_TRUE (host.waitFor ([&] { return host.asked.size() == 1; }));

    // The host is still deciding on the first: none of these waits for it.
    for (const uint32_t width : { 800u, 900u, 1000u })
        requests.request ({ width, 400 }, host.answerFor (width));

    host.letAnswer();
    ASSERT_TRUE (host.waitFor ([&] { return host.answers.size() == 2; }));
    EXPECT_EQ (host.asked, (std::vector<uint32_t> { 700, 1000 }));
    EXPECT_EQ (host.answers, (std::vector<uint32_t> { 700, 1000 }));
}

TEST (ResizeRequestThread, ACancelledRequestIsNeverMade)
{
    SlowHost host;
    {
        ResizeRequestThread requests ([&] (EditorSize size) { return host.ask (size); });
        requests.request ({ 700, 300 }, host.answerFor (700));
        ASSERT_TRUE (host.waitFor ([&] { return host.asked.size() == 1; }));
        requests.request ({ 800, 300 }, host.answerFor (800));
        requests.cancel();
        host.letAnswer();
        ASSERT_TRUE (host.waitFor ([&] { return host.answers.size() == 1; }));
    }

    // Gone, the thread has asked nothing more.
    EXPECT_EQ (host.asked, (std::vector<uint32_t> { 700 }));
    EXPECT_EQ (host.answers, (std::vector<uint32_t> { 700 }));
}
