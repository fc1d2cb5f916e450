#pragma once

#include <cstdint>

/** The game's random numbers: a 32-bit xorshift generator whose draws are (x & 0xffff) / 65536,
    in [0, 1). Each purpose (a level, a respawn, an explosion, the title's steering, the fixed
    drawings) seeds a generator of its own, so every layout and pattern is reproducible. */
class WraithRandom
{
public:
    /** A seed of 0 would stay 0 for ever; it becomes 1. */
    explicit WraithRandom (std::uint32_t seed) noexcept : state (seed != 0 ? seed : 1u) {}

    float draw() noexcept
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float> (state & 0xffffu) / 65536.0f;
    }

private:
    std::uint32_t state;
};
