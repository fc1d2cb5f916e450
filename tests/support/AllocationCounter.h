#pragma once

#include <cstddef>

namespace ombrex::test
{
/** True when this test program counts heap allocations (builds with AddressSanitizer or
    ThreadSanitizer keep the sanitizer's own allocator, so they cannot). */
bool allocationCountingAvailable() noexcept;

/** Counts the heap allocations (operator new and the C allocator alike) made on the current
    thread while it is alive. */
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter() noexcept;
    ~ScopedAllocationCounter();

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

    std::size_t count() const noexcept;

private:
    std::size_t startCount;
};
} // namespace ombrex::test
