/*
 * Runs jobs on one worker thread for a caller that blocks until each ends: run publishes a pointer
 * to the job under the mutex, loop calls it and clears the pointer, and one condition variable
 * wakes both sides.
 */
#include "tools/host/AudioThread.h"

namespace ombrex::host
{
AudioThread::AudioThread()
{
    std::unique_lock<std::mutex> guard (lock);
    worker = std::thread ([this] { loop(); });
    threadId = worker.get_id();
}

AudioThread::~AudioThread()
{
    {
        std::lock_guard<std::mutex> guard (lock);
        quit = true;
    }
    wake.notify_all();
    worker.join();
}

void AudioThread::run (const std::function<void()>& job)
{
    std::unique_lock<std::mutex> guard (lock);
    pending = &job;
    wake.notify_all();
    // Blocking here keeps the caller's job alive while the worker holds only a pointer to it.
    wake.wait (guard, [this] { return pending == nullptr; });
}

void AudioThread::loop()
{
    std::unique_lock<std::mutex> guard (lock);
    for (;;)
    {
        wake.wait (guard, [this] { return quit || pending != nullptr; });
        if (pending != nullptr)
        {
            (*pending)();
            pending = nullptr;
            wake.notify_all();
        }
        else if (quit)
            return;
    }
}
} // namespace ombrex::host
