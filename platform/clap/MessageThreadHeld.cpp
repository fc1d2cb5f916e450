/*
 * Enters JUCE's message-thread lock through Lock objects pooled process-wide. takeLock reuses a
 * freed lock or creates one that `all` keeps for the process's life. The constructor enters it
 * unless this thread already holds the message manager, and the destructor exits it and puts it
 * back on the free list.
 */
#include "platform/clap/MessageThreadHeld.h"

#include <memory>
#include <mutex>
#include <vector>

namespace vl::clap
{
namespace
{
    struct KeptLocks
    {
        std::mutex guard;
        std::vector<std::unique_ptr<juce::MessageManager::Lock>> all;
        std::vector<juce::MessageManager::Lock*> free;
    };

    KeptLocks& keptLocks()
    {
        static KeptLocks kept;
        return kept;
    }

    juce::MessageManager::Lock* takeLock()
    {
        auto& kept = keptLocks();
        const std::lock_guard<std::mutex> held (kept.guard);
        if (kept.free.empty())
        {
            kept.all.push_back (std::make_unique<juce::MessageManager::Lock>());
            return kept.all.back().get();
        }
        // The lock freed last is reused first.
        auto* lock = kept.free.back();
        kept.free.pop_back();
        return lock;
    }

    void giveBack (juce::MessageManager::Lock* lock)
    {
        auto& kept = keptLocks();
        const std::lock_guard<std::mutex> held (kept.guard);
        kept.free.push_back (lock);
    }
} // namespace

MessageThreadHeld::MessageThreadHeld()
{
    // Taking no lock here leaves `lock` null, which tells the destructor there is nothing to exit
    // or give back.
    if (juce::MessageManager::existsAndIsLockedByCurrentThread())
        return;
    lock = takeLock();
    lock->enter();
}

MessageThreadHeld::~MessageThreadHeld()
{
    if (lock == nullptr)
        return;
    lock->exit();
    giveBack (lock);
}
} // namespace vl::clap
