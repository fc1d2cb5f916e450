#pragma once

#include <cstdint>

namespace vl
{
/** The one random sequence that every voice of every engine in the process draws from
    (the voices' analogue offsets and the random-step LFOs).

    A multiplicative generator: each draw multiplies the 32-bit state by 16807 with
    wrap-around and returns the new state, read as a signed integer, times 2^-31, so a
    value in [-1, 1). The state starts at 1337 when the library loads. Draws are safe
    from any thread: each one is a single atomic update of the shared state, so
    concurrent instances advance the same sequence instead of racing on it. */
float nextRandom() noexcept;

/** A draw rounded to a step of 1/32 in -1..1 (halves away from zero): the random-step LFO value. */
float nextRandomStep() noexcept;

/** A value of nextRandom() rounded to the random-step LFO's step of 1/32. */
float toRandomStep (float draw) noexcept;

/** Takes the next `count` draws of the sequence at once and returns the state before them,
    for code that makes those draws itself (each with nextRandomState) in an order of its own. */
std::uint32_t reserveRandomDraws (int count) noexcept;

constexpr std::uint32_t randomMultiplier = 16807u;

/** The state after one draw from the given state. */
constexpr std::uint32_t nextRandomState (std::uint32_t state) noexcept { return state * randomMultiplier; }

/** The current state, for tests that need to predict the next draws. */
std::uint32_t peekRandomState() noexcept;

/** Puts the sequence back to a state seen before, for tests that replay a rendering. */
void restoreRandomState (std::uint32_t state) noexcept;

/** The value nextRandom() yields after advancing from the given state. */
float randomValueOfState (std::uint32_t state) noexcept;
} // namespace vl
