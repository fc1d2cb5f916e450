// Interposes the C allocator (operator new and the framework's heap blocks both end in it)
// of each test program that uses the counter, with one that counts. It only counts on threads
// that asked for it and otherwise hands every call straight to the C library.
#include "tests/support/AllocationCounter.h"

#include <cerrno>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || ! defined(__GLIBC__)
#define OMBREX_COUNT_ALLOCATIONS 0
#else
#define OMBREX_COUNT_ALLOCATIONS 1
#endif

namespace
{
thread_local int countingDepth = 0;
thread_local std::size_t allocationCount = 0;

inline void noteAllocation() noexcept
{
    if (countingDepth > 0)
        ++allocationCount;
}
} // namespace

#if OMBREX_COUNT_ALLOCATIONS
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);

void* malloc (std::size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size)
{
    noteAllocation();
    return __libc_calloc (count, size);
}

void* realloc (void* pointer, std::size_t size)
{
    noteAllocation();
    return __libc_realloc (pointer, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

void* memalign (std::size_t alignment, std::size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, std::size_t alignment, std::size_t size)
{
    noteAllocation();
    if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;

    *result = __libc_memalign (alignment, size);
    return *result != nullptr ? 0 : ENOMEM;
}
}
#endif

namespace ombrex::test
{
bool allocationCountingAvailable() noexcept { return OMBREX_COUNT_ALLOCATIONS != 0; }

ScopedAllocationCounter::ScopedAllocationCounter() noexcept : startCount (allocationCount)
{
    ++countingDepth;
}

ScopedAllocationCounter::~ScopedAllocationCounter() { --countingDepth; }

std::size_t ScopedAllocationCounter::count() const noexcept { return allocationCount - startCount; }
} // namespace ombrex::test
