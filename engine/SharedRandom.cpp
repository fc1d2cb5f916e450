#include "engine/SharedRandom.h"

#include <atomic>
#include <cmath>

namespace vl
{
namespace
{
constexpr std::uint32_t randomMultiplier = 16807u;

// Unsigned so that the wrap-around modulo 2^32 is well defined.
std::atomic<std::uint32_t> randomState { 1337u };
} // namespace

float randomValueOfState (std::uint32_t state) noexcept
{
    return static_cast<float> (static_cast<std::int32_t> (state)) * 4.656612873077393e-10f; // 2^-31
}

float nextRandom() noexcept
{
    auto current = randomState.load (std::memory_order_relaxed);
    std::uint32_t next;
    do
        next = current * randomMultiplier;
    while (! randomState.compare_exchange_weak (current, next, std::memory_order_relaxed));
    return randomValueOfState (next);
}

float nextRandomStep() noexcept
{
    return std::round (32.0f * nextRandom()) / 32.0f;
}

std::uint32_t peekRandomState() noexcept
{
    return randomState.load (std::memory_order_relaxed);
}
} // namespace vl
