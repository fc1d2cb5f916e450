/*
 * A Scope claims a free slot in its owner's fixed array of thread ids and later clears only the
 * slot it claimed, while includesThisThread scans every slot.
 */
#include "platform/clap/HostValueThreads.h"

namespace vl::clap
{
HostValueThreads::Scope::Scope (HostValueThreads& ownerIn) noexcept : owner (ownerIn)
{
    if (owner.includesThisThread())
        return;

    const auto self = std::this_thread::get_id();

    for (size_t i = 0; i < maxThreads; ++i)
    {
        std::thread::id none;

        // Only an empty slot takes this thread; with all four slots taken, slot stays -1 and the
        // thread goes unmarked.
        if (owner.threads[i].compare_exchange_strong (none, self))
        {
            slot = (int) i;
            return;
        }
    }
}

HostValueThreads::Scope::~Scope()
{
    if (slot >= 0)
        owner.threads[(size_t) slot].store (std::thread::id());
}

bool HostValueThreads::includesThisThread() const noexcept
{
    const auto self = std::this_thread::get_id();

    for (const auto& thread : threads)
        if (thread.load() == self)
            return true;

    return false;
}
} // namespace vl::clap
