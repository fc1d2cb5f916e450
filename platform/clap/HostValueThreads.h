#pragma once

#include <array>
#include <atomic>
#include <thread>

namespace vl::clap
{
/** The threads that are handing host-originated values to the processor right now, so that
    the adapter does not send those values back to the host. A small fixed set of atomics:
    the audio thread and the main thread may both be at it at once, and a thread_local flag
    would be allocated through the dynamic TLS path on its first use by every new thread
    (hosts with thread pools start many), which an audio thread must not do. */
class HostValueThreads
{
public:
    /** Marks the calling thread for its lifetime; nested scopes on one thread are fine. */
    class Scope
    {
    public:
        explicit Scope (HostValueThreads& owner) noexcept;
        ~Scope();

        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;

    private:
        HostValueThreads& owner;
        int slot = -1; // -1: another scope of this thread holds the mark
    };

    bool includesThisThread() const noexcept;

private:
    // More threads than this never apply one instance's host values at the same time.
    static constexpr size_t maxThreads = 4;

    std::array<std::atomic<std::thread::id>, maxThreads> threads {};
    static_assert (std::atomic<std::thread::id>::is_always_lock_free);
};
} // namespace vl::clap
