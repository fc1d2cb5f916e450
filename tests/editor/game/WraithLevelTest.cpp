// The generated sectors. The expected layout of sector 1 was worked out from the game's rules
// by wraith_reference.py (beside this file), which shares no code with the game.
#include "editor/game/WraithGameRules.h"

#include "engine/WraithGameAudio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// The expected values are given to five decimals, so a tolerance of 1e-4 accepts their rounding.
constexpr float tolerance = 1.0e-4f;

struct ObstacleRow
{
    float x, z, angle, size;
};

struct PointRow
{
    float x, z;
};

struct EnemyRow
{
    float x, z, heading;
    int fireTimer;
};

// Seed 1 x 24263 + 40503 = 64766. Of the 16 attempts, one fell within 8 units of the start.
constexpr ObstacleRow sectorOneObstacles[] = {
    { -8.72089f, 18.27808f, 0.72085f, 1.10961f },   { -25.07324f, -23.39032f, 4.29598f, 1.68563f },
    { 18.42804f, -13.81726f, 3.38041f, 2.04960f },  { -5.96600f, 12.51440f, 5.66319f, 1.24097f },
    { -24.50275f, -0.62921f, 5.66156f, 1.93798f },  { -12.81830f, -19.17072f, 1.67065f, 2.00450f },
    { -21.95258f, -20.16254f, 3.06106f, 1.79869f }, { -14.22430f, 3.17938f, 3.39968f, 1.24317f },
    { -19.18262f, -14.74243f, 5.07886f, 1.27750f }, { 4.22992f, -0.66095f, 3.32107f, 2.02432f },
    { 0.84424f, 13.90771f, 2.45017f, 1.58034f },    { 22.11365f, 14.03149f, 2.81746f, 2.03561f },
    { -6.45557f, -1.85193f, 1.05113f, 2.19536f },   { 24.12109f, 22.54926f, 4.44611f, 1.63163f },
    { 3.46661f, -25.86353f, 3.31340f, 1.65814f },
};
constexpr PointRow sectorOneFlags[] = {
    { -0.90637f, -8.07330f }, { -11.05527f, 7.93076f }, { 7.81870f, -26.91760f }, { -9.91571f, 15.17432f },
};
constexpr PointRow sectorOneCrates[] = { { -1.99731f, 9.12552f }, { -25.27954f, -5.31711f } };
constexpr EnemyRow sectorOneEnemies[] = {
    { 11.91467f, 26.70007f, 1.82404f, 54 },
    { 22.72522f, 7.48911f, 2.45899f, 83 },
};

// Compares exactly, not within tolerance: the same sector from the same generator should give
// identical floats. It checks obstacles, enemies, and the positions and taken marks of flags and
// crates, but none of the player's state.
bool sameLayout (const WraithGameRules& a, const WraithGameRules& b)
{
    // Pickups count as equal only with equal counts and, at each index, equal x, z and taken mark.
    // Order matters.
    auto samePoints = [] (const std::vector<WraithPickup>& p, const std::vector<WraithPickup>& q) {
        if (p.size() != q.size())
            return false;
        for (size_t i = 0; i < p.size(); ++i)
            if (p[i].x != q[i].x || p[i].z != q[i].z || p[i].taken != q[i].taken)
                return false;
        return true;
    };
    if (a.obstacles.size() != b.obstacles.size() || a.enemies.size() != b.enemies.size())
        return false;
    for (size_t i = 0; i < a.obstacles.size(); ++i)
        if (a.obstacles[i].x != b.obstacles[i].x || a.obstacles[i].z != b.obstacles[i].z
            || a.obstacles[i].angle != b.obstacles[i].angle || a.obstacles[i].size != b.obstacles[i].size)
            return false;
    for (size_t i = 0; i < a.enemies.size(); ++i)
        if (a.enemies[i].x != b.enemies[i].x || a.enemies[i].z != b.enemies[i].z
            || a.enemies[i].heading != b.enemies[i].heading || a.enemies[i].fireTimer != b.enemies[i].fireTimer)
            return false;
    return samePoints (a.flags, b.flags) && samePoints (a.crates, b.crates);
}
} // namespace

TEST (WraithRandom, DrawsTheLowSixteenBitsOfAnXorshiftStep)
{
    // 1 -> 1 ^ (1 << 13) = 8193 -> 8193 ^ (8193 >> 17) = 8193 -> 8193 ^ (8193 << 5) = 270369;
    // 270369 & 0xffff = 8225.
    WraithRandom one (1u);
    // The draw divides the low sixteen bits by 65536, so any draw lies in [0, 65535/65536].
    EXPECT_FLOAT_EQ (one.draw(), 8225.0f / 65536.0f);

    // 0 would never leave 0; it draws as seed 1.
    WraithRandom zero (0u), alsoOne (1u);
    // Five draws in lockstep show that the zero seed matches seed 1 over a run, not just on the
    // first value.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (zero.draw(), alsoOne.draw());
}

TEST (WraithLevel, SectorOneIsTheLayoutWorkedOutFromItsSeed)
{
    WraithGameAudio audio;
    // The constructor already builds sector 1; no generateLevel call comes before these checks.
    const WraithGameRules game (audio);
    EXPECT_EQ (game.sector, 1);

    ASSERT_EQ (game.obstacles.size(), std::size (sectorOneObstacles));
    for (size_t i = 0; i < game.obstacles.size(); ++i)
    {
        SCOPED_TRACE (i);
        const auto& o = game.obstacles[i];
        EXPECT_NEAR (o.x, sectorOneObstacles[i].x, tolerance);
        EXPECT_NEAR (o.z, sectorOneObstacles[i].z, tolerance);
        EXPECT_NEAR (o.angle, sectorOneObstacles[i].angle, tolerance);
        EXPECT_NEAR (o.size, sectorOneObstacles[i].size, tolerance);
        // Every obstacle of the sector sits at height 0.
        EXPECT_EQ (o.y, 0.0f);
    }

    // The generic lambda takes expected arrays of any length. Its ASSERT_EQ returns only from the
    // lambda, so the test body carries on after a count mismatch.
    auto expectPoints = [] (const std::vector<WraithPickup>& got, const auto& want) {
        ASSERT_EQ (got.size(), std::size (want));
        for (size_t i = 0; i < got.size(); ++i)
        {
            SCOPED_TRACE (i);
            EXPECT_NEAR (got[i].x, want[i].x, tolerance);
            EXPECT_NEAR (got[i].z, want[i].z, tolerance);
            EXPECT_FALSE (got[i].taken);
        }
    };
    expectPoints (game.flags, sectorOneFlags);
    expectPoints (game.crates, sectorOneCrates);

    ASSERT_EQ (game.enemies.size(), std::size (sectorOneEnemies));
    for (size_t i = 0; i < game.enemies.size(); ++i)
    {
        SCOPED_TRACE (i);
        const auto& e = game.enemies[i];
        EXPECT_NEAR (e.x, sectorOneEnemies[i].x, tolerance);
        EXPECT_NEAR (e.z, sectorOneEnemies[i].z, tolerance);
        EXPECT_NEAR (e.heading, sectorOneEnemies[i].heading, tolerance);
        EXPECT_EQ (e.fireTimer, sectorOneEnemies[i].fireTimer);
        // A freshly placed enemy is alive, has no respawn wait and starts at phase 0.
        EXPECT_TRUE (e.alive);
        EXPECT_EQ (e.respawnTimer, 0);
        EXPECT_EQ (e.phase, 0.0f);
    }
}

TEST (WraithLevel, LaterSectorsPlaceTheirEnemiesLast)
{
    // Enemies are drawn after every other placement, so they move when any try before them
    // is judged differently: with a pillar clearance of 1.9 instead of 1.8 sector 4 would
    // differ, with 1.7 sector 23. A heading drawn above pi is kept as the same direction
    // 2 pi lower.
    struct Row
    {
        int sector;
        std::vector<EnemyRow> enemies;
    };
    // Wrapped headings are written as the drawn value minus two pi. For example, 3.88661 is
    // expected as about -2.39658.
    constexpr float twoPi = 6.2831853f;
    const Row rows[] = {
        { 4,
          { { -24.39212f, -19.66086f, 3.88661f - twoPi, 64 },
            { 25.97415f, -9.47324f, 3.72861f - twoPi, 45 },
            { 12.50464f, 10.96298f, 4.43739f - twoPi, 75 },
            { -14.21933f, 20.11981f, 4.34046f - twoPi, 84 },
            { 25.16583f, -21.27255f, 1.38610f, 86 } } },
        { 23,
          { { 0.30157f, 22.79279f, 1.93995f, 61 },
            { -19.91794f, -13.87244f, 3.19212f - twoPi, 85 },
            { 8.79016f, 6.47067f, 5.44557f - twoPi, 61 },
            { -21.61615f, -14.39236f, 5.20531f - twoPi, 76 },
            { 13.76202f, 23.78568f, 3.27380f - twoPi, 46 },
            { -17.90085f, -26.26007f, 5.12910f - twoPi, 86 } } },
    };
    WraithGameAudio audio;
    // One rules object serves every row, since generateLevel replaces the whole layout.
    WraithGameRules game (audio);
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.sector);
        game.generateLevel (row.sector);
        ASSERT_EQ (game.enemies.size(), row.enemies.size());
        for (size_t i = 0; i < row.enemies.size(); ++i)
        {
            SCOPED_TRACE (i);
            EXPECT_NEAR (game.enemies[i].x, row.enemies[i].x, tolerance);
            EXPECT_NEAR (game.enemies[i].z, row.enemies[i].z, tolerance);
            EXPECT_NEAR (game.enemies[i].heading, row.enemies[i].heading, tolerance);
            EXPECT_EQ (game.enemies[i].fireTimer, row.enemies[i].fireTimer);
        }
    }
}

TEST (WraithLevel, CountsGrowWithTheSector)
{
    struct Row
    {
        int sector;
        size_t obstacles, flags, enemies; // obstacles as worked out by wraith_reference.py
    };
    // The expected flag counts fit 4 + sector / 2 in integer division: sector 5 gives 4 + 2 = 6,
    // sector 20 gives 14. Enemy counts stop at six.
    const Row rows[] = {
        { 1, 15, 4, 2 },   // 16 attempts
        { 2, 16, 5, 3 },   // 18 attempts
        { 5, 23, 6, 6 },   // 24 attempts; six enemies from sector 5 on
        { 10, 31, 9, 6 },  // 34 attempts
        { 20, 34, 14, 6 }, // 54 attempts stop at the limit of 34
    };
    WraithGameAudio audio;
    WraithGameRules game (audio);
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.sector);
        game.generateLevel (row.sector);
        EXPECT_EQ (game.obstacles.size(), row.obstacles);
        EXPECT_EQ (game.flags.size(), row.flags);
        // Every sector tested here has exactly two crates.
        EXPECT_EQ (game.crates.size(), 2u);
        EXPECT_EQ (game.enemies.size(), row.enemies);
    }
}

TEST (WraithLevel, ASectorAlwaysLooksTheSameAndStartsAfresh)
{
    WraithGameAudio audio;
    // Both rules objects share one audio object. The reference is built straight at sector 7 and
    // never touched.
    WraithGameRules reference (audio), game (audio);
    reference.generateLevel (7);

    // The game is first moved to another sector and its state altered, including a taken flag that
    // sameLayout would catch. Regenerating sector 7 must wipe all of it.
    game.generateLevel (3);
    game.playerX = 5.0f;
    game.playerZ = 9.0f;
    game.playerHeading = 1.0f;
    game.fireCooldown = 4;
    game.bonus = 17;
    game.shots.push_back ({});
    game.particles.push_back ({});
    game.flags[0].taken = true;
    game.generateLevel (7);

    EXPECT_TRUE (sameLayout (game, reference));
    EXPECT_EQ (game.playerX, WraithGameRules::startX);
    EXPECT_EQ (game.playerZ, WraithGameRules::startZ);
    EXPECT_EQ (game.playerHeading, 0.0f);
    EXPECT_EQ (game.fireCooldown, 0);
    // A new sector starts with a bonus of 500, not the 17 set above.
    EXPECT_EQ (game.bonus, 500);
    EXPECT_TRUE (game.shots.empty());
    EXPECT_TRUE (game.particles.empty());
}

TEST (WraithLevel, PillarsStayClearOfTheStartAndHeadingsAreWrapped)
{
    WraithGameAudio audio;
    WraithGameRules game (audio);
    for (int sector = 1; sector <= 12; ++sector)
    {
        SCOPED_TRACE (sector);
        game.generateLevel (sector);
        // Checks the squared distance from the start at (0, -18) against 8 squared, so no pillar
        // lies within 8 units of the start.
        for (const auto& o : game.obstacles)
            EXPECT_GE (o.x * o.x + (o.z + 18.0f) * (o.z + 18.0f), 64.0f);
        // Drawn in [0, 6.283), kept as the same direction in (-pi, pi].
        for (const auto& e : game.enemies)
        {
            // The bounds exclude -pi and include pi, matching the (-pi, pi] range in the comment
            // above.
            EXPECT_GT (e.heading, -3.14159265f);
            EXPECT_LE (e.heading, 3.14159265f);
        }
    }
}

TEST (WraithLevel, LargeSectorsWrapTheSeedInsteadOfOverflowing)
{
    // 100000 x 24263 is beyond the range of a signed 32-bit integer; the seed wraps.
    WraithGameAudio audio;
    WraithGameRules game (audio);
    // 100000 x 24263 = 2,426,300,000, which is more than 2,147,483,647. The obstacle count hits
    // its cap, the flags reach 4 + 50000, and the enemies stay at six.
    game.generateLevel (100000);
    EXPECT_EQ (game.obstacles.size(), size_t (WraithGameRules::maxObstacles));
    EXPECT_EQ (game.flags.size(), 50004u);
    EXPECT_EQ (game.enemies.size(), 6u);
}
