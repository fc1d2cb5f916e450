// The game's rules tick by tick, in small hand-made arenas with fake keys.
#include "editor/game/WraithGameRules.h"

#include "engine/WraithGameAudio.h"

#include "tests/support/Pi.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

/** A game in an arena holding only what a test puts there, plus one flag far away (with no
    flags left to take, every play tick would start the next sector). */
struct Arena
{
    // Clears the layout the rules are constructed with, so each test starts from nothing but the
    // far flag.
    Arena() { emptyWorld(); }

    void emptyWorld()
    {
        game.obstacles.clear();
        game.crates.clear();
        game.enemies.clear();
        game.shots.clear();
        game.particles.clear();
        // The one flag sits at (25, 25), far from the player's start at (0, -18), so no tick takes
        // it while it keeps one flag untaken.
        game.flags.assign (1, WraithPickup { 25.0f, 0.0f, 25.0f, false });
    }

    /** A running game (state 1) in the empty arena. */
    void play()
    {
        // startGame lays out a sector, so the world is emptied after it; in the other order the
        // level would come back.
        game.startGame();
        emptyWorld();
    }

    void tick (WraithArrows arrows = {})
    {
        // Only the held arrows are set; Space and Escape stay as the key set leaves them.
        WraithKeys keys;
        keys.arrows = arrows;
        game.step (keys);
    }

    void ticks (int n, WraithArrows arrows = {})
    {
        for (int i = 0; i < n; ++i)
            tick (arrows);
    }

    void press (bool space, bool escape)
    {
        // One step with the given presses and no arrows: on the title Space starts a game, in play
        // it fires, and Escape returns to the title.
        WraithKeys keys;
        keys.spacePressed = space;
        keys.escapePressed = escape;
        game.step (keys);
    }

    /** An enemy shot that reaches the player on the next play tick. */
    void incomingShot()
    {
        WraithShot s;
        // At the player's x and 1.5 beyond in z, closing at 0.1 a tick: 1.4 away after its move,
        // inside the 1.9 reach, so the next play tick counts a hit.
        s.x = game.playerX;
        s.z = game.playerZ + 1.5f;
        s.vz = -0.1f;
        s.life = 70;
        game.shots.push_back (s);
    }

    WraithEnemy& addEnemy (float x, float z, float heading = 0.0f)
    {
        WraithEnemy e;
        e.x = x;
        e.z = z;
        e.heading = heading;
        // Far off, so the enemy does not fire during a test unless the test lowers it.
        e.fireTimer = 1000;
        game.enemies.push_back (e);
        // A reference into enemies, used by the tests before anything else is added to the vector.
        return game.enemies.back();
    }

    int playerShots() const
    {
        // Enemy shots share the vector and are told apart only by fromPlayer.
        int n = 0;
        for (const auto& s : game.shots)
            n += s.fromPlayer ? 1 : 0;
        return n;
    }

    // Declared before game: members are built in declaration order, and the rules are constructed
    // with this audio.
    WraithGameAudio audio;
    WraithGameRules game { audio };
};

constexpr WraithArrows up { true, false, false, false };
constexpr WraithArrows down { false, true, false, false };
constexpr WraithArrows left { false, false, true, false };
constexpr WraithArrows right { false, false, false, true };
} // namespace

TEST (WraithStates, SpaceStartsEscapeReturnsAndTheSoundFollows)
{
    Arena a;
    // A fresh game waits on the title with the drone off.
    EXPECT_EQ (a.game.gameState, WraithGameRules::stateTitle);
    EXPECT_FALSE (a.audio.active.load());

    a.press (false, true); // Escape on the title does nothing
    EXPECT_EQ (a.game.gameState, WraithGameRules::stateTitle);

    a.press (true, false);
    EXPECT_EQ (a.game.gameState, WraithGameRules::statePlaying);
    EXPECT_TRUE (a.audio.active.load());
    EXPECT_EQ (a.audio.shotCount.load(), 0) << "Space that starts a game does not fire";

    // A later sector and two latches, so that Escape back to the title can be seen clearing the
    // latches and laying out sector 4 rather than sector 1.
    a.game.sector = 4;
    a.game.upLatch = a.game.rightLatch = true;
    a.press (false, true);
    EXPECT_EQ (a.game.gameState, WraithGameRules::stateTitle);
    EXPECT_FALSE (a.audio.active.load());
    EXPECT_FALSE (a.game.upLatch || a.game.rightLatch);
    // A second rules object laying out sector 4 gives the reference: a sector's layout comes out
    // the same each time, so the flag count and the first pillar match.
    WraithGameRules sectorFour (a.audio);
    sectorFour.generateLevel (4);
    EXPECT_EQ (a.game.flags.size(), sectorFour.flags.size()) << "the title shows the current sector";
    EXPECT_EQ (a.game.obstacles[0].x, sectorFour.obstacles[0].x);
}

TEST (WraithStates, WhichKeyPressesTheGameConsumes)
{
    struct Row
    {
        int state;
        bool space, escape, arrow, other;
    };
    // Off the title every state takes Space, Escape and arrows; the title takes only Space; no
    // state takes any other key.
    const Row rows[] = {
        { WraithGameRules::stateTitle, true, false, false, false },
        { WraithGameRules::statePlaying, true, true, true, false },
        { WraithGameRules::stateSignalLost, true, true, true, false },
        { WraithGameRules::stateGameOver, true, true, true, false },
    };
    // One arena reused, with the state set directly, so consumesKey is asked with no step between
    // rows.
    Arena a;
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.state);
        a.game.gameState = row.state;
        EXPECT_EQ (a.game.consumesKey (WraithKey::space), row.space);
        EXPECT_EQ (a.game.consumesKey (WraithKey::escape), row.escape);
        EXPECT_EQ (a.game.consumesKey (WraithKey::arrow), row.arrow);
        EXPECT_EQ (a.game.consumesKey (WraithKey::other), row.other);
    }
}

TEST (WraithStates, HidingSilencesAndShowingAgainResumesTheDrone)
{
    Arena a;
    a.game.showingChanged (false);
    EXPECT_FALSE (a.audio.active.load());
    // exchange both reads and clears the request, so the hide during play below must raise it
    // again for its check to pass.
    EXPECT_TRUE (a.audio.resetRequested.exchange (false));
    a.game.showingChanged (true);
    EXPECT_FALSE (a.audio.active.load()) << "no drone on the title";

    // In play the drone was on, so hiding must turn it off and showing must bring it back.
    a.play();
    a.game.showingChanged (false);
    EXPECT_FALSE (a.audio.active.load());
    EXPECT_TRUE (a.audio.resetRequested.exchange (false));
    a.game.showingChanged (true);
    EXPECT_TRUE (a.audio.active.load());
    EXPECT_FALSE (a.audio.resetRequested.load());
}

TEST (WraithSteering, ArrowsTurnAndDriveTheVehicle)
{
    struct Row
    {
        const char* name;
        WraithArrows arrows;
        float turn, forward;
    };
    // Per tick: 0.055 of turn for a side arrow (right positive), 0.28 forward on Up, 0.168 back on
    // Down (0.6 of forward); Up wins over Down and opposite side arrows cancel.
    const Row rows[] = {
        { "nothing", {}, 0.0f, 0.0f },
        { "up", up, 0.0f, 0.28f },
        { "down", down, 0.0f, -0.168f },
        { "up and down drive forward", { true, true, false, false }, 0.0f, 0.28f },
        { "left", left, -0.055f, 0.0f },
        { "right", right, 0.055f, 0.0f },
        { "left and right do not turn", { false, false, true, true }, 0.0f, 0.0f },
        { "right while driving: the new heading drives", { true, false, false, true }, 0.055f, 0.28f },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // A fresh arena per row, so each starts at heading 0 at (0, -18).
        Arena a;
        a.play();
        a.tick (row.arrows);
        EXPECT_NEAR (a.game.playerHeading, row.turn, 1.0e-6f);
        // Heading 0 faces +z: x moves by the sine and z by the cosine of the heading after the
        // turn; for the last row x = sin (0.055) * 0.28 = 0.0154 and z = -18 + 0.2796 = -17.7204.
        EXPECT_NEAR (a.game.playerX, std::sin (row.turn) * row.forward, 1.0e-5f);
        EXPECT_NEAR (a.game.playerZ, -18.0f + std::cos (row.turn) * row.forward, 1.0e-5f);
    }
}

TEST (WraithSteering, ArrowsOnlySteerWhilePlaying)
{
    Arena a;
    a.play();
    a.game.gameState = WraithGameRules::stateSignalLost;
    // A countdown well above one, so this tick stays inside the signal-lost state.
    a.game.deathCountdown = 10;
    a.tick (up);
    EXPECT_EQ (a.game.playerZ, -18.0f);
    EXPECT_EQ (a.game.playerHeading, 0.0f);
}

TEST (WraithSteering, LatchesHoldTheirArrow)
{
    Arena a;
    a.play();
    // Latches stand in for held arrows: the tick copies them into upHeld and leftHeld, then turns
    // and drives as if the arrows were down.
    a.game.upLatch = true;
    a.game.leftLatch = true;
    a.tick();
    EXPECT_TRUE (a.game.upHeld && a.game.leftHeld);
    EXPECT_NEAR (a.game.playerHeading, -0.055f, 1.0e-6f);
    EXPECT_GT (a.game.playerZ, -18.0f);
}

TEST (WraithSteering, HeadingsStayWithinMinusPiToPi)
{
    Arena a;
    a.play();
    a.game.playerHeading = 3.13f;
    a.tick (right);
    // 3.13 + 0.055 = 3.185 passes pi, so 2 pi is taken off: -3.098.
    EXPECT_NEAR (a.game.playerHeading, 3.13f + 0.055f - 2.0f * pi, 1.0e-5f);

    a.game.playerHeading = -3.13f;
    a.tick (left);
    // -3.185 falls below -pi, so 2 pi is added: 3.098.
    EXPECT_NEAR (a.game.playerHeading, -3.13f - 0.055f + 2.0f * pi, 1.0e-5f);

    // A long spin in one direction keeps its precision: after 10000 turns of 0.055 the
    // heading is where 550 radians of turning lead.
    a.game.playerHeading = 0.0f;
    for (int i = 0; i < 10000; ++i)
    {
        a.tick (right);
        ASSERT_GT (a.game.playerHeading, -pi);
        ASSERT_LE (a.game.playerHeading, pi);
    }
    // std::remainder, in double, folds 550 into [-pi, pi]: 550 - 88 * 2 pi is about -2.920.
    EXPECT_NEAR (a.game.playerHeading, std::remainder (10000.0 * 0.055, 2.0 * M_PI), 2.0e-3);
}

TEST (WraithSteering, TheTitleCameraWandersAroundThePillars)
{
    Arena a;
    // Sector 1 again in place of the arena's empty world, so the wandering camera has pillars to
    // avoid.
    a.game.generateLevel (1);
    for (int i = 0; i < 3000; ++i)
    {
        a.tick();
        ASSERT_GT (a.game.playerHeading, -pi);
        ASSERT_LE (a.game.playerHeading, pi);
        // Checked on every tick, not only at the end, so a camera that crosses a pillar or a wall
        // and comes back still fails.
        ASSERT_LT (std::abs (a.game.playerX), 28.8f);
        ASSERT_LT (std::abs (a.game.playerZ), 28.8f);
        for (const auto& o : a.game.obstacles)
        {
            const float dx = a.game.playerX - o.x, dz = a.game.playerZ - o.z;
            ASSERT_GE (dx * dx + dz * dz, (o.size + 1.3f) * (o.size + 1.3f));
        }
    }
    EXPECT_GT (a.game.wanderTimer, 0);
    // A fresh rules object starts with the same sector 1 layout, so its first enemy gives the
    // unmoved position.
    EXPECT_EQ (a.game.enemies[0].x, WraithGameRules (a.audio).enemies[0].x) << "enemies hold still on the title";
    // On the title enemies only advance their phase, 0.05 a tick: 3000 * 0.05 = 150.
    EXPECT_NEAR (a.game.enemies[0].phase, 3000 * 0.05f, 0.05f);
}

TEST (WraithMovement, ThePlayerSlidesAlongAPillar)
{
    // A pillar of size 1 keeps the player 2.3 from its centre. Driving east-north-east into
    // it from its west side, the x step is blocked and the z step is taken, tick after tick,
    // until the player has slid far enough north for the x step to clear it.
    Arena a;
    a.play();
    a.game.obstacles.push_back ({ 0.0f, 0.0f, 0.0f, 0.0f, 1.0f });
    a.game.playerX = -2.4f;
    a.game.playerZ = 0.0f;
    // 0.3 short of due east (pi / 2): per tick dx = 0.2675 and dz = 0.0827.
    const float heading = pi / 2.0f - 0.3f;
    a.game.playerHeading = heading;
    const float dx = std::sin (heading) * 0.28f, dz = std::cos (heading) * 0.28f;

    struct Row
    {
        int tick;
        float x, z;
    };
    // The x step is blocked while (-2.4 + dx)^2 + z^2 < 2.3^2, that is while z < 0.8616:
    // for the first 11 ticks (z = 10 dz = 0.827 before the 11th, 11 dz = 0.910 before the 12th).
    const Row rows[] = {
        { 1, -2.4f, dz },
        { 2, -2.4f, 2 * dz },
        { 11, -2.4f, 11 * dz },
        { 12, -2.4f + dx, 12 * dz },
    };
    // Ticks taken so far; rows are in tick order, and each adds only the ticks up to its own.
    int done = 0;
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.tick);
        for (; done < row.tick; ++done)
            a.tick (up);
        EXPECT_NEAR (a.game.playerX, row.x, 1.0e-4f);
        EXPECT_NEAR (a.game.playerZ, row.z, 1.0e-4f);
    }
}

TEST (WraithMovement, WallsStopEachAxisOnItsOwn)
{
    struct Row
    {
        const char* name;
        float x, z, dx, dz, wantX, wantZ;
    };
    // A step is refused for its own axis alone: 28.7 + 0.2 = 28.9 stays at 28.7, while 28.5 + 0.29
    // reaches 28.79, and the other axis still moves.
    const Row rows[] = {
        { "free", 0.0f, 0.0f, 0.2f, -0.2f, 0.2f, -0.2f },
        { "east wall stops x, z slides", 28.7f, 0.0f, 0.2f, 0.2f, 28.7f, 0.2f },
        { "north wall stops z, x slides", 0.0f, 28.7f, -0.2f, 0.2f, -0.2f, 28.7f },
        { "corner stops both", -28.7f, -28.7f, -0.2f, -0.2f, -28.7f, -28.7f },
        { "up to just inside", 28.5f, 0.0f, 0.29f, 0.0f, 28.79f, 0.0f },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // movePlayer is called directly, on a fresh arena still on the title.
        Arena a;
        a.game.playerX = row.x;
        a.game.playerZ = row.z;
        a.game.movePlayer (row.dx, row.dz);
        EXPECT_NEAR (a.game.playerX, row.wantX, 1.0e-5f);
        EXPECT_NEAR (a.game.playerZ, row.wantZ, 1.0e-5f);
    }
}

TEST (WraithShots, OnePlayerShotFliesAtATime)
{
    Arena a;
    a.play();
    a.press (true, false);
    ASSERT_EQ (a.playerShots(), 1);
    EXPECT_EQ (a.audio.shotCount.load(), 1);
    const auto& shot = a.game.shots[0];
    EXPECT_NEAR (shot.z, -18.0f + 1.2f + 1.15f, 1.0e-5f) << "fired 1.2 ahead, then one tick of flight";
    EXPECT_EQ (shot.y, 0.9f);
    EXPECT_EQ (shot.life, 69);
    // The cooldown, set in the firing tick, counts down once a tick: 8 now, 0 after eight more.
    EXPECT_EQ (a.game.fireCooldown, 8);

    // Cooldown over after 9 ticks, but the shot still flies: Space does nothing.
    a.ticks (8);
    EXPECT_EQ (a.game.fireCooldown, 0);
    a.press (true, false);
    EXPECT_EQ (a.playerShots(), 1);
    EXPECT_EQ (a.audio.shotCount.load(), 1);

    // From z = -16.8 at 1.15 a tick, the shot leaves the arena (z > 30) on its 41st tick.
    a.ticks (41 - 10);
    EXPECT_EQ (a.playerShots(), 0);
    // With no player shot left, Space fires again and the shot sound count reaches 2.
    a.press (true, false);
    EXPECT_EQ (a.playerShots(), 1);
    EXPECT_EQ (a.audio.shotCount.load(), 2);
}

TEST (WraithShots, PillarsStopShots)
{
    Arena a;
    a.play();
    a.game.obstacles.push_back ({ 0.0f, 0.0f, -12.0f, 0.0f, 1.0f }); // stops shots within 1.3
    a.press (true, false);   // z = -15.65
    a.tick();                // -14.5
    a.tick();                // -13.35
    EXPECT_EQ (a.playerShots(), 1);
    a.tick();                // -12.2: inside
    EXPECT_EQ (a.playerShots(), 0);
    // A shot stopped by a pillar makes no explosion.
    EXPECT_EQ (a.audio.explosionCount.load(), 0);
}

TEST (WraithShots, AShotDestroysTheFirstEnemyItReachesWhichRespawnsLater)
{
    Arena a;
    a.play();
    // Two enemies 8 from the player (closer than 9: they hold their place) in the line of fire.
    a.addEnemy (0.0f, -10.0f);
    a.addEnemy (0.5f, -10.0f);
    a.press (true, false); // shot at z = -15.65
    a.ticks (2);           // -13.35
    EXPECT_TRUE (a.game.enemies[0].alive);
    a.tick();              // -12.2: within 2.3 of both; the first one in order is hit
    EXPECT_FALSE (a.game.enemies[0].alive);
    EXPECT_TRUE (a.game.enemies[1].alive);
    // A kill starts the respawn timer at 70 and adds 100 to the score.
    EXPECT_EQ (a.game.enemies[0].respawnTimer, 70);
    EXPECT_EQ (a.game.score, 100);
    EXPECT_EQ (a.audio.explosionCount.load(), 1);
    EXPECT_EQ (a.playerShots(), 0);

    // The explosion's debris, already moved once in the tick of the hit.
    ASSERT_EQ (a.game.particles.size(), 12u);
    int longest = 0;
    for (const auto& p : a.game.particles)
    {
        EXPECT_GE (p.life, 45);
        EXPECT_LE (p.life, 70);
        longest = std::max (longest, p.life);
        EXPECT_GE (p.y, 0.05f);
    }

    // Each piece lives 46 to 71 ticks, counting the tick of the hit; the enemy comes back on
    // the 70th enemy update after it, 18 or more from the start.
    for (int n = 1; n <= 70; ++n)
    {
        SCOPED_TRACE (n);
        a.tick();
        // After the hit's move every piece has at least 45 ticks of life, so none can end within
        // 44 more ticks.
        if (n == 44)
        {
            EXPECT_EQ (a.game.particles.size(), 12u);
        }
        // A piece goes on the tick its life runs out, so the longest-lived one, the last left,
        // goes after exactly that many ticks.
        if (n == longest - 1)
        {
            EXPECT_FALSE (a.game.particles.empty());
        }
        if (n == longest)
        {
            EXPECT_TRUE (a.game.particles.empty());
        }
        // The respawn timer runs down one a tick: 70 - 69 = 1, so the enemy is still down here and
        // returns on the next tick.
        if (n == 69)
        {
            EXPECT_FALSE (a.game.enemies[0].alive);
            EXPECT_EQ (a.game.enemies[0].respawnTimer, 1);
        }
    }
    const auto& back = a.game.enemies[0];
    EXPECT_TRUE (back.alive);
    EXPECT_EQ (back.respawnTimer, 0);
    EXPECT_EQ (back.phase, 0.0f);
    EXPECT_GE (back.fireTimer, 40);
    EXPECT_LT (back.fireTimer, 100);
    // The player has not moved from (0, -18); the respawned enemy comes back more than 18 from
    // there (18 squared is 324).
    EXPECT_GT (back.x * back.x + (back.z + 18.0f) * (back.z + 18.0f), 324.0f);
}

TEST (WraithShots, ExplosionDebrisFallsAndSettles)
{
    Arena a;
    a.play();
    WraithParticle p;
    // Just above the ground and falling 0.1: the move takes it to y 0, below the 0.05 ground
    // level.
    p.y = 0.1f;
    p.vx = 0.2f;
    p.vy = -0.1f;
    p.yawSpin = 0.3f;
    p.life = 5;
    a.game.particles.push_back (p);
    a.tick();
    const auto& q = a.game.particles[0];
    EXPECT_NEAR (q.x, 0.2f, 1.0e-6f);
    EXPECT_EQ (q.y, 0.05f) << "lands on the ground";
    EXPECT_EQ (q.vy, 0.0f);
    // The 0.985 applied after every move and 0.86 for a landed piece: 0.2 * 0.985 * 0.86 = 0.1694.
    EXPECT_NEAR (q.vx, 0.2f * 0.985f * 0.86f, 1.0e-6f);
    // yaw gains the spin before it is slowed; only then is the spin cut by 0.86.
    EXPECT_NEAR (q.yaw, 0.3f, 1.0e-6f);
    EXPECT_NEAR (q.yawSpin, 0.3f * 0.86f, 1.0e-6f);
    EXPECT_EQ (q.life, 4);
}

TEST (WraithEnemies, TurnTowardThePlayerApproachAndFireWhenAimed)
{
    Arena a;
    a.play();
    // 20 north of the player, facing away from him (heading 0 faces +z): the enemy turns by
    // at most 0.044 a tick, and drives on while farther than 9.
    auto& e = a.addEnemy (0.0f, 2.0f, 0.5f);
    e.fireTimer = 1;
    // From the enemy, the player at (0, -18) lies at heading pi; from 0.5 the shorter way there is
    // upward, so the heading grows by the 0.044 limit before the 0.154 step is taken along it.
    a.tick();
    const auto& enemy = a.game.enemies[0];
    EXPECT_NEAR (enemy.heading, 0.544f, 1.0e-5f) << "the shorter way to pi is to the right";
    EXPECT_NEAR (enemy.x, std::sin (0.544f) * 0.154f, 1.0e-5f);
    EXPECT_NEAR (enemy.z, 2.0f + std::cos (0.544f) * 0.154f, 1.0e-5f);
    EXPECT_NEAR (enemy.phase, 0.08f, 1.0e-6f);
    EXPECT_TRUE (a.game.shots.empty()) << "not aimed: no shot";
    // fireTimer ran out this tick but the enemy was not aimed, so it is reloaded from the phase:
    // 55 + int (|sin 0.08| * 40) = 55 + 3 = 58.
    EXPECT_EQ (enemy.fireTimer, 55 + int (std::abs (std::sin (0.08f)) * 40.0f));

    // Aimed (within 0.3) and in range (below 30): it fires 1.2 ahead at 0.92 a tick.
    a.game.enemies.clear();
    // Heading 3.0 is within 0.3 of pi, and a distance of 20 is under 30.
    a.addEnemy (0.0f, 2.0f, 3.0f).fireTimer = 1;
    a.tick();
    ASSERT_EQ (a.game.shots.size(), 1u);
    const auto& heading = a.game.enemies[0].heading;
    const auto& shot = a.game.shots[0];
    EXPECT_FALSE (shot.fromPlayer);
    EXPECT_EQ (shot.life, 69) << "fired, then one tick of flight in the same update";
    // The shot starts from the enemy's position and heading after this tick's turn and move
    // (heading 3.044).
    EXPECT_NEAR (shot.x, a.game.enemies[0].x + 1.2f * std::sin (heading) + 0.92f * std::sin (heading), 1.0e-4f);
    EXPECT_EQ (a.audio.shotCount.load(), 0) << "only the player's shots ask for the shot sound";
}

TEST (WraithEnemies, APillarAheadTurnsTheEnemyAside)
{
    Arena a;
    a.play();
    a.addEnemy (0.0f, 10.0f, pi);
    a.game.obstacles.push_back ({ 0.0f, 0.0f, 8.0f, 0.0f, 1.0f }); // blocks within 2.4
    // With the pillar 2 ahead, inside its 2.4 reach, the enemy holds its place and turns 0.11
    // rather than its usual 0.044.
    a.tick();
    const auto& e = a.game.enemies[0];
    EXPECT_EQ (e.x, 0.0f);
    EXPECT_EQ (e.z, 10.0f);
    EXPECT_NEAR (e.heading, -pi + 0.11f, 1.0e-5f) << "pi + 0.11, wrapped";
}

TEST (WraithHits, FourHitsLoseTheSignalAndALife)
{
    // One arena for all rows, so interference builds up hit by hit.
    Arena a;
    a.play();
    struct Row
    {
        int interference, lives, state;
    };
    // 25 a hit; reaching 100 takes a life and loses the signal, and each hit restarts the 40-tick
    // cracks.
    const Row rows[] = {
        { 25, 3, WraithGameRules::statePlaying },
        { 50, 3, WraithGameRules::statePlaying },
        { 75, 3, WraithGameRules::statePlaying },
        { 100, 2, WraithGameRules::stateSignalLost },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.interference);
        a.incomingShot();
        a.tick();
        EXPECT_EQ (a.game.interference, row.interference);
        EXPECT_EQ (a.game.lives, row.lives);
        EXPECT_EQ (a.game.gameState, row.state);
        EXPECT_EQ (a.game.crackTimer, 40);
        EXPECT_TRUE (a.game.shots.empty());
    }
    EXPECT_EQ (a.game.deathCountdown, 45);
    // Four hits have been taken, but only the losing one made an explosion.
    EXPECT_EQ (a.audio.explosionCount.load(), 1);
    ASSERT_EQ (a.game.particles.size(), 12u);
    // Moved once since the explosion 2 ahead of the player, slowed by 0.985 after the move.
    const auto& p = a.game.particles[0];
    // The debris started at (0, -16), 2 ahead of a player at heading 0; one move added its first
    // velocity, which was then scaled by 0.985, so dividing that back out recovers the start.
    EXPECT_NEAR (p.x - p.vx / 0.985f, 0.0f, 1.0e-5f);
    EXPECT_NEAR (p.z - p.vz / 0.985f, -16.0f, 1.0e-5f);
}

TEST (WraithHits, OnlyTheFirstOfTwoShotsInTheLosingTickCounts)
{
    Arena a;
    a.play();
    a.game.interference = 75;
    a.incomingShot();
    a.incomingShot();
    // 75 + 25 reaches 100 on the first shot; the second shot in the same tick adds nothing.
    a.tick();
    EXPECT_EQ (a.game.gameState, WraithGameRules::stateSignalLost);
    EXPECT_EQ (a.game.interference, 100);
    EXPECT_EQ (a.game.lives, 2);
    EXPECT_EQ (a.audio.explosionCount.load(), 1);
    EXPECT_TRUE (a.game.shots.empty()) << "the second shot still ends";
}

TEST (WraithHits, TheSignalLostCountdownResumesPlayOrEndsTheGame)
{
    Arena a;
    a.play();
    a.game.interference = 75;
    a.addEnemy (10.0f, 10.0f);
    a.game.crates.push_back ({ 20.0f, 0.0f, 20.0f, false });
    // Moved and turned away from the start, so the reset at the end of the countdown can be seen.
    a.game.playerX = 3.0f;
    a.game.playerHeading = 1.0f;
    a.incomingShot();
    a.tick();
    ASSERT_EQ (a.game.gameState, WraithGameRules::stateSignalLost);
    // game.tick keeps counting during the countdown; play resumes 45 ticks after the loss.
    const int tickOfLoss = a.game.tick;

    // A click fires even now; shots hold still until play resumes, and are then removed.
    a.game.playerFire();
    EXPECT_EQ (a.audio.shotCount.load(), 1);
    const float shotZ = a.game.shots[0].z;

    a.ticks (44);
    EXPECT_EQ (a.game.gameState, WraithGameRules::stateSignalLost);
    EXPECT_EQ (a.game.shots[0].z, shotZ);
    EXPECT_EQ (a.game.crackTimer, 40) << "the cracks hold through the countdown";
    EXPECT_EQ (a.game.particles.size(), 12u);

    // The 45th tick after the loss ends the countdown: interference is cleared, the player is back
    // at the start and shots are removed, but lives, the world and the debris stay.
    a.tick();
    EXPECT_EQ (a.game.tick, tickOfLoss + 45);
    EXPECT_EQ (a.game.gameState, WraithGameRules::statePlaying);
    EXPECT_EQ (a.game.interference, 0);
    EXPECT_EQ (a.game.lives, 2);
    EXPECT_EQ (a.game.playerX, 0.0f);
    EXPECT_EQ (a.game.playerZ, -18.0f);
    EXPECT_EQ (a.game.playerHeading, 0.0f);
    EXPECT_TRUE (a.game.shots.empty());
    EXPECT_EQ (a.game.enemies.size(), 1u) << "the world stays";
    EXPECT_EQ (a.game.crates.size(), 1u);
    EXPECT_FALSE (a.game.particles.empty());
    EXPECT_TRUE (a.audio.active.load());

    // The last life.
    a.game.lives = 1;
    a.game.score = 1234;
    a.game.interference = 75;
    a.game.upLatch = true;
    a.incomingShot();
    a.tick();
    EXPECT_EQ (a.game.lives, 0);
    // The same 45-tick countdown as above, ending in game over since no life is left.
    a.ticks (45);
    EXPECT_EQ (a.game.gameState, WraithGameRules::stateGameOver);
    EXPECT_FALSE (a.audio.active.load());
    EXPECT_FALSE (a.game.upLatch);
    EXPECT_EQ (a.game.score, 1234);
    EXPECT_EQ (a.game.obstacles.size(), WraithGameRules (a.audio).obstacles.size()) << "sector 1 laid out again";
    EXPECT_EQ (a.game.crackTimer, 40);

    // The title's wandering camera takes over; the cracks keep their value off play.
    a.ticks (5);
    EXPECT_NE (a.game.playerZ, -18.0f);
    EXPECT_EQ (a.game.crackTimer, 40);

    // A new game resets the flash but lets the cracks fade over its first 40 ticks.
    a.game.pickupFlash = 7;
    // The starting press runs a play tick, so the cracks go from 40 to 39 in it.
    a.press (true, false);
    EXPECT_EQ (a.game.gameState, WraithGameRules::statePlaying);
    EXPECT_EQ (a.game.pickupFlash, 0);
    EXPECT_EQ (a.game.crackTimer, 39);
    EXPECT_EQ (a.game.lives, 3);
    EXPECT_EQ (a.game.score, 0);
}

TEST (WraithHits, EnemyShotsOnlyHitWithinTheirReach)
{
    Arena a;
    a.play();
    WraithShot s;
    // Level with the player in z and off only in x.
    s.x = 1.95f; // 1.9 is the reach
    s.z = -18.0f;
    s.life = 70;
    a.game.shots.push_back (s);
    a.tick();
    EXPECT_EQ (a.game.interference, 0);
    // A shot that misses stays in play.
    EXPECT_EQ (a.game.shots.size(), 1u);
    // Moved inside the reach, so this tick counts the hit.
    a.game.shots[0].x = 1.85f;
    a.tick();
    EXPECT_EQ (a.game.interference, 25);
}

TEST (WraithPickups, CratesClearInterference)
{
    struct Row
    {
        int before, after;
    };
    // A crate takes 40 off, never going below 0: 75 gives 35, while 40 and 20 give 0.
    const Row rows[] = { { 75, 35 }, { 40, 0 }, { 20, 0 }, { 0, 0 } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.before);
        Arena a;
        a.play();
        a.game.interference = row.before;
        // 1.5 ahead of the player at (0, -18), within the 2.2 pickup reach.
        a.game.crates.push_back ({ 0.0f, 0.0f, -16.5f, false }); // within 2.2
        a.tick();
        EXPECT_TRUE (a.game.crates[0].taken);
        EXPECT_EQ (a.game.interference, row.after);
        EXPECT_EQ (a.game.score, 25);
        // pickupFlash starts at 12 on a pickup and counts down one a tick.
        EXPECT_EQ (a.game.pickupFlash, 12);
        a.tick();
        EXPECT_EQ (a.game.score, 25) << "taken once";
        EXPECT_EQ (a.game.pickupFlash, 11);
    }
}

TEST (WraithPickups, TheBonusDropsEveryThirtyTicks)
{
    Arena a;
    // The starting press runs play tick 0; the bonus starts at 500, as a new sector shows, and
    // drops on ticks 0, 30, 60 and so on.
    a.press (true, false); // tick 0 is a play tick
    // Emptied after the start so that no pickup or enemy disturbs the count.
    a.emptyWorld();
    EXPECT_EQ (a.game.bonus, 499);
    a.ticks (29);          // ticks 1..29
    EXPECT_EQ (a.game.bonus, 499);
    a.tick();              // tick 30
    EXPECT_EQ (a.game.bonus, 498);
    a.game.bonus = 0;
    // 31 ticks always include a multiple of 30, so a drop falls due and must stop at 0.
    a.ticks (31);
    EXPECT_EQ (a.game.bonus, 0) << "never below 0";
}

TEST (WraithPickups, TheLastFlagAddsTheBonusAndStartsTheNextSector)
{
    // Sector 1 as laid out at the start: the player is put onto each flag in turn.
    Arena a;
    a.press (true, false);
    ASSERT_EQ (a.game.flags.size(), 4u);
    // A copy, since taking the last flag replaces the flags with the next sector's.
    const auto flags = a.game.flags;
    EXPECT_EQ (a.game.bonus, 499); // tick 0 took one

    for (size_t i = 0; i < 3; ++i)
    {
        a.game.playerX = flags[i].x;
        // 1 from the flag in z, close enough to take it.
        a.game.playerZ = flags[i].z + 1.0f;
        a.tick();
        EXPECT_TRUE (a.game.flags[i].taken);
        EXPECT_EQ (a.game.score, 50 * int (i + 1));
        EXPECT_EQ (a.game.pickupFlash, 12);
    }
    EXPECT_EQ (a.game.sector, 1);

    a.game.playerX = flags[3].x;
    a.game.playerZ = flags[3].z;
    // Turned away from heading 0 so that the heading reset on the new sector can be seen.
    a.game.playerHeading = 2.0f;
    a.tick();
    EXPECT_EQ (a.game.sector, 2);
    // Four flags at 50, the bonus still at 499 (ticks 1 to 4 did not drop it) and 250 for the
    // sector: 949.
    EXPECT_EQ (a.game.score, 4 * 50 + 499 + 250);
    EXPECT_EQ (a.game.bonus, 500);
    EXPECT_EQ (a.game.playerX, 0.0f);
    EXPECT_EQ (a.game.playerZ, -18.0f);
    EXPECT_EQ (a.game.playerHeading, 0.0f);
    EXPECT_EQ (a.game.gameState, WraithGameRules::statePlaying);
    ASSERT_EQ (a.game.flags.size(), 5u);
    for (const auto& f : a.game.flags)
        EXPECT_FALSE (f.taken);
    // A fresh rules object laying out sector 2 gives the reference layout.
    WraithGameRules sectorTwo (a.audio);
    sectorTwo.generateLevel (2);
    EXPECT_EQ (a.game.flags[0].x, sectorTwo.flags[0].x);
    EXPECT_EQ (a.game.enemies.size(), 3u);
}
