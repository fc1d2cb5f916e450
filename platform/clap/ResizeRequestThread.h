#pragma once

#include "platform/clap/EditorSizing.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace vl::clap
{
/** Asks the host for editor sizes from a thread of its own, so that the thread that wants a
    size never waits for the host: a host may answer "clap.gui" request_resize only once its
    main thread has run, and that thread may itself be waiting for ours. One call at a time;
    a request not yet made gives way to a newer one, which alone is answered then. */
class ResizeRequestThread
{
public:
    /** The host call, made on this thread: true when the host agrees. */
    using Ask = std::function<bool (EditorSize physical)>;
    /** Told the host's answer, on this thread. */
    using Answer = std::function<void (bool accepted)>;

    explicit ResizeRequestThread (Ask ask);

    /** Waits for the host to answer a call already made. */
    ~ResizeRequestThread();

    ResizeRequestThread (const ResizeRequestThread&) = delete;
    ResizeRequestThread& operator= (const ResizeRequestThread&) = delete;

    /** Any thread; never waits for the host. */
    void request (EditorSize physical, Answer answer);

    /** Drops a request not yet made. */
    void cancel();

private:
    struct Pending
    {
        EditorSize size;
        Answer answer;
    };

    void run();

    const Ask ask;
    std::mutex lock; // never held while the host is asked
    std::condition_variable wake;
    std::optional<Pending> pending;
    bool stopping = false;
    std::thread worker;
};
} // namespace vl::clap
