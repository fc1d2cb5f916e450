/*
 * One worker thread makes the host's resize calls. request stores a single pending size and its
 * answer, replacing any request not yet taken, and wakes the worker. run moves the request out
 * under the lock and asks the host with the lock released.
 */
#include "platform/clap/ResizeRequestThread.h"

namespace vl::clap
{
// worker is declared last, so ask, lock and pending exist before run starts.
ResizeRequestThread::ResizeRequestThread (Ask askIn) : ask (std::move (askIn)), worker ([this] { run(); })
{
}

ResizeRequestThread::~ResizeRequestThread()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        stopping = true;
        // A request not yet made is dropped, so its answer is never called.
        pending.reset();
    }

    wake.notify_one();
    worker.join();
}

void ResizeRequestThread::request (EditorSize physical, Answer answer)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        pending = Pending { physical, std::move (answer) };
    }

    wake.notify_one();
}

void ResizeRequestThread::cancel()
{
    const std::lock_guard<std::mutex> guard (lock);
    pending.reset();
}

void ResizeRequestThread::run()
{
    for (;;)
    {
        Pending next;
        {
            std::unique_lock<std::mutex> guard (lock);
            wake.wait (guard, [this] { return stopping || pending.has_value(); });

            if (stopping)
                return;

            next = std::move (*pending);
            pending.reset();
        }

        // Called outside the lock, so request and cancel never wait for the host.
        const bool accepted = ask (next.size);

        if (next.answer != nullptr)
            next.answer (accepted);
    }
}
} // namespace vl::clap
