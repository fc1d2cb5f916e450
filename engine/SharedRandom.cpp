/*
 * Keeps the one process-wide random state in an atomic word and advances it by multiplication, so
 * a single draw or a whole reserved batch is one compare-and-swap; a caller holding a reserved
 * starting state replays those draws itself with nextRandomState.
 */
#include "engine/SharedRandom.h"

#include <atomic>
#include <cmath>

namespace vl
{
namespace
{
// Unsigned so that the wrap-around modulo 2^32 is well defined.
std::atomic<std::uint32_t> randomState { 1337u };
} // namespace

float randomValueOfState (std::uint32_t state) noexcept
{
    return static_cast<float> (static_cast<std::int32_t> (state)) * 4.656612873077393e-10f; // 2^-31
}

std::uint32_t reserveRandomDraws (int count) noexcept
{
    // The multiplier of `count` draws at once, by repeated squaring.
    std::uint32_t multiplier = 1u;
    std::uint32_t power = randomMultiplier;
    // Binary exponentiation: count 5 (binary 101) multiplies in 16807^1 and 16807^4, giving
    // 16807^5; a count of zero or less leaves the multiplier at 1.
    for (unsigned remaining = count > 0 ? unsigned (count) : 0u; remaining != 0; remaining >>= 1)
    {
        if ((remaining & 1u) != 0)
            multiplier *= power;
        power *= power;
    }
    auto current = randomState.load (std::memory_order_relaxed);
    // On failure compare_exchange_weak reloads current, so the loop retries until no other thread
    // moved the state in between.
    while (! randomState.compare_exchange_weak (current, current * multiplier, std::memory_order_relaxed))
    {
    }
    return current;
}

float nextRandom() noexcept
{
    return randomValueOfState (nextRandomState (reserveRandomDraws (1)));
}

float toRandomStep (float draw) noexcept
{
    // For example, a draw of 0.3 gives 9.6, rounded to 10, so 0.3125.
    return std::round (32.0f * draw) / 32.0f;
}

float nextRandomStep() noexcept
{
    return toRandomStep (nextRandom());
}

std::uint32_t peekRandomState() noexcept
{
    return randomState.load (std::memory_order_relaxed);
}

void restoreRandomState (std::uint32_t state) noexcept
{
    randomState.store (state, std::memory_order_relaxed);
}
} // namespace vl
