#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace ombrex::host
{
/** The host's audio thread: a worker that runs one job at a time for the main thread,
    which waits until the job is done. Plug-in calls that CLAP reserves for the audio
    thread (start_processing, process, stop_processing) go through here. */
class AudioThread
{
public:
    AudioThread();
    ~AudioThread();

    AudioThread (const AudioThread&) = delete;
    AudioThread& operator= (const AudioThread&) = delete;

    /** Runs the job on the audio thread and returns when it has finished. */
    void run (const std::function<void()>& job);

    std::thread::id id() const noexcept { return threadId; }

private:
    void loop();

    std::mutex lock;
    std::condition_variable wake;
    const std::function<void()>* pending = nullptr;
    bool quit = false;
    std::thread::id threadId;
    std::thread worker;
};
} // namespace ombrex::host
