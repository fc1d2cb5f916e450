/*
 * Runs the game's simulation on the message thread. step applies the tick's key presses, then
 * advances whichever state the game is in, and each state changes the public fields the drawing
 * reads. Layouts, enemy respawns, the title's wandering and explosions each take a WraithRandom
 * seeded from the sector number or the tick, so the same sector or tick gives the same result.
 * Pillars are circles tested by insideObstacle, which gates the moves of the player, the enemies
 * and the shots. Sound is requested through the atomics of the WraithGameAudio reference.
 */
#include "editor/game/WraithGameRules.h"

#include "engine/WraithGameAudio.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
constexpr float pi = 3.14159265f;
constexpr float twoPi = 6.2831855f;

constexpr float turnStep = 0.055f;     // heading change per tick with an arrow held
constexpr float driveStep = 0.28f;     // distance per tick at full throttle
constexpr float reverseThrottle = -0.6f;
constexpr float wanderThrottle = 0.55f;
constexpr float playerWall = 28.8f;    // the player stays strictly inside this square
constexpr float playerMargin = 1.3f;   // the player's clearance around a pillar
// 4.84 is 2.2 squared, so a pickup is taken within 2.2 units.
constexpr float pickupReach2 = 4.84f;  // squared distance at which a pickup is taken
constexpr int pickupFlashTicks = 12;
constexpr int crackTicks = 40;
constexpr int signalLostTicks = 45;
constexpr int startBonus = 500;
constexpr int bonusTicks = 30;         // the bonus drops by 1 every this many ticks

constexpr float gunReach = 1.2f;       // shots leave the guns this far ahead
constexpr int shotLife = 70;
constexpr float playerShotSpeed = 1.15f;
constexpr float enemyShotSpeed = 0.92f;
constexpr int playerFireCooldown = 9;
constexpr float shotMargin = 0.3f;
// 5.29 is 2.3 squared, so a player shot within 2.3 units destroys an enemy.
constexpr float enemyHit2 = 5.29f;     // a player shot this close (squared) destroys an enemy
// 3.61 is 1.9 squared, so an enemy shot within 1.9 units hits the player.
constexpr float playerHit2 = 3.61f;    // an enemy shot this close (squared) hits the player
constexpr int hitInterference = 25;
constexpr int crateRelief = 40;

constexpr float enemyTurnLimit = 0.044f;
constexpr float enemySpeed = 0.154f;
constexpr float enemyMargin = 1.4f;
constexpr float enemyWall = 28.5f;
constexpr float enemyKeepsAway = 9.0f;
constexpr float enemyEvade = 0.11f;
constexpr float enemyRange = 30.0f;
constexpr float enemyAim = 0.3f;
constexpr int enemyRespawnTicks = 70;

constexpr int particlesPerExplosion = 12;

/** Brings a heading into (-pi, pi]: the same direction, and a value whose precision does not
    wear away however long the game turns one way. */
float wrapHeading (float h) noexcept
{
    // Only out-of-range values pay for fmod. For example, 3.3 stays 3.3 after fmod, which is above
    // pi, so it becomes -2.983; -7 becomes -0.717, which is already in range.
    if (h > pi || h <= -pi)
    {
        h = std::fmod (h, twoPi);
        if (h > pi)
            h -= twoPi;
        else if (h <= -pi)
            h += twoPi;
    }
    return h;
}

float distance2 (float ax, float az, float bx, float bz) noexcept
{
    const float dx = ax - bx, dz = az - bz;
    return dx * dx + dz * dz;
}

template <typename Item, typename Predicate>
void removeIf (std::vector<Item>& items, Predicate predicate)
{
    items.erase (std::remove_if (items.begin(), items.end(), predicate), items.end());
}

/** The seeds of the per-event generators: 32-bit products that wrap, as the layouts expect. */
std::uint32_t tickSeed (int tick, std::uint32_t multiplier, std::uint32_t salt) noexcept
{
    // Multiplication binds before XOR, so this is (tick * multiplier) ^ salt, and the unsigned
    // product wraps modulo 2^32.
    return static_cast<std::uint32_t> (tick) * multiplier ^ salt;
}
} // namespace

WraithGameRules::WraithGameRules (WraithGameAudio& soundRequests) : sound (soundRequests)
{
    generateLevel (1);
}

void WraithGameRules::step (const WraithKeys& keys)
{
    // Space is handled before Escape. On the title, both in one tick start a game and return
    // straight to the title, and the state tick then sees the title.
    if (keys.spacePressed)
        pressSpace();
    if (keys.escapePressed)
        pressEscape();

    switch (gameState)
    {
        case statePlaying:    playTick (keys.arrows); break;
        case stateSignalLost: signalLostTick(); break;
        default:              titleTick(); break;
    }
    // The tick count grows after the state tick, so the bonus test and the seeds of this tick use
    // the old value.
    ++tick;
}

void WraithGameRules::pressSpace()
{
    if (gameState == stateTitle || gameState == stateGameOver)
        startGame();
    else if (gameState == statePlaying)
        playerFire();
}

void WraithGameRules::pressEscape()
{
    if (isRunning())
        returnToTitle();
}

bool WraithGameRules::consumesKey (WraithKey key) const noexcept
{
    switch (key)
    {
        // Space is taken in every state because it starts a game from the title and game-over
        // screens as well as firing.
        case WraithKey::space:  return true;
        case WraithKey::escape:
        case WraithKey::arrow:  return isRunning();
        case WraithKey::other:  break;
    }
    return false;
}

void WraithGameRules::startGame()
{
    // generateLevel(1) below also resets the player, shots, particles, cooldown and bonus. tick
    // and crackTimer carry over.
    sound.active.store (true);
    sector = 1;
    score = 0;
    lives = 3;
    interference = 0;
    pickupFlash = 0;
    generateLevel (1);
    gameState = statePlaying;
}

void WraithGameRules::returnToTitle()
{
    gameState = stateTitle;
    sound.active.store (false);
    // sector is kept, so the title shows the layout of the sector the game reached; only startGame
    // sets it back to 1.
    generateLevel (sector);
    clearLatches();
}

void WraithGameRules::showingChanged (bool showing)
{
    if (showing)
    {
        // The title and game-over screens stay silent when the game shows again.
        if (gameState == statePlaying || gameState == stateSignalLost)
            sound.active.store (true);
        return;
    }
    sound.active.store (false);
    // Only hiding sets resetRequested; showing again never clears it here.
    sound.resetRequested.store (true);
}

void WraithGameRules::generateLevel (int n)
{
    // The seed depends only on n, so every visit to sector n builds the same layout.
    WraithRandom random (static_cast<std::uint32_t> (n) * 24263u + 40503u);

    obstacles.clear();
    flags.clear();
    crates.clear();
    enemies.clear();
    shots.clear();
    particles.clear();
    playerToStart();
    fireCooldown = 0;
    bonus = startBonus;

    // Sector 1 tries 16 pillars and sector 10 tries 34. A try within 8 units of the start is
    // dropped, and maxObstacles caps the count at 34.
    const int attempts = n * 2 + 14;
    for (int i = 0; i < attempts && static_cast<int> (obstacles.size()) < maxObstacles; ++i)
    {
        WraithObstacle o;
        o.x = random.draw() * 52.0f - 26.0f;
        o.z = random.draw() * 52.0f - 26.0f;
        if (distance2 (o.x, o.z, startX, startZ) < 64.0f)
            continue;
        o.angle = random.draw() * 6.283f;
        o.size = random.draw() * 1.2f + 1.1f;
        obstacles.push_back (o);
    }

    // Sectors 1 and 2 get 4 flags and sector 3 gets 5. A bound of 64 keeps them farther than 8
    // units from the start.
    flags.resize (static_cast<size_t> (n / 2 + 4));
    for (auto& flag : flags)
        placePoint (random, 64.0f, flag.x, flag.z);

    // A bound of 36 keeps crates farther than 6 units from the start.
    crates.resize (2);
    for (auto& crate : crates)
        placePoint (random, 36.0f, crate.x, crate.z);

    // Sector 1 has two enemies, one more per sector, up to 6 from sector 5 on.
    enemies.resize (static_cast<size_t> (std::min (n + 1, 6)));
    for (auto& enemy : enemies)
        spawnEnemy (enemy, random);
}

void WraithGameRules::spawnEnemy (WraithEnemy& enemy, WraithRandom& random) const
{
    // A bound of 324 keeps enemies farther than 18 units from the start.
    placePoint (random, 324.0f, enemy.x, enemy.z);
    enemy.heading = wrapHeading (random.draw() * 6.283f);
    // The first shot window comes after 40 to 99 ticks.
    enemy.fireTimer = 40 + static_cast<int> (random.draw() * 60.0f);
    enemy.alive = true;
    enemy.respawnTimer = 0;
    enemy.phase = 0.0f;
}

void WraithGameRules::placePoint (WraithRandom& random, float bound, float& x, float& z) const
{
    for (int i = 0; i < 24; ++i)
    {
        x = random.draw() * 54.0f - 27.0f;
        z = random.draw() * 54.0f - 27.0f;
        // A margin of 1.8 keeps points off the pillars' edges. If all 24 tries fail, x and z keep
        // the last try.
        if (distance2 (x, z, startX, startZ) > bound && ! insideObstacle (x, z, 1.8f))
            return;
    }
}

bool WraithGameRules::insideObstacle (float x, float z, float margin) const noexcept
{
    for (const auto& o : obstacles)
    {
        const float r = o.size + margin;
        // Each pillar is a circle of radius size + margin; a point exactly on that circle counts
        // as outside.
        if (distance2 (x, z, o.x, o.z) < r * r)
            return true;
    }
    return false;
}

void WraithGameRules::playerToStart() noexcept
{
    playerX = startX;
    playerZ = startZ;
    playerHeading = 0.0f;
}

void WraithGameRules::clearLatches() noexcept
{
    upLatch = downLatch = leftLatch = rightLatch = false;
}

void WraithGameRules::movePlayer (float dx, float dz)
{
    const float x = playerX + dx;
    // The axes are tested separately, and the z test uses the playerX that was just updated.
    if (std::abs (x) < playerWall && ! insideObstacle (x, playerZ, playerMargin))
        playerX = x;
    const float z = playerZ + dz;
    if (std::abs (z) < playerWall && ! insideObstacle (playerX, z, playerMargin))
        playerZ = z;
}

void WraithGameRules::titleTick()
{
    // wanderTimer starts at 0, so the first title tick picks a turn. Each pick turns by up to 0.9
    // of turnStep either way and holds for 30 to 89 ticks.
    if (--wanderTimer <= 0)
    {
        WraithRandom random (tickSeed (tick, 2654435761u, 0xA5A5u));
        wanderTurn = (random.draw() * 1.8f - 0.9f) * turnStep;
        wanderTimer = 30 + static_cast<int> (random.draw() * 60.0f);
    }

    const float aheadX = playerX + 4.0f * std::sin (playerHeading);
    const float aheadZ = playerZ + 4.0f * std::cos (playerHeading);
    // The test point is 4 units ahead. While it lies within 2 units of a pillar's edge or beyond
    // 28 units, the camera turns 0.088 per tick instead of wandering.
    const bool blocked = insideObstacle (aheadX, aheadZ, 2.0f) || std::abs (aheadX) > 28.0f || std::abs (aheadZ) > 28.0f;
    playerHeading = wrapHeading (playerHeading + (blocked ? 0.088f : wanderTurn));

    // With a throttle of 0.55, the camera moves 0.154 units per tick.
    movePlayer (std::sin (playerHeading) * driveStep * wanderThrottle,
                std::cos (playerHeading) * driveStep * wanderThrottle);

    // On the title, enemies only advance their animation phase; they neither move nor fire.
    for (auto& enemy : enemies)
        enemy.phase += 0.05f;
    updateParticles();
}

void WraithGameRules::playTick (const WraithArrows& arrows)
{
    upHeld = arrows.up || upLatch;
    downHeld = arrows.down || downLatch;
    leftHeld = arrows.left || leftLatch;
    rightHeld = arrows.right || rightLatch;

    // Holding both arrows cancels the turn.
    if (leftHeld)
        playerHeading -= turnStep;
    if (rightHeld)
        playerHeading += turnStep;
    playerHeading = wrapHeading (playerHeading);

    if (upHeld || downHeld)
    {
        // Up wins over down. Reverse moves 0.168 units per tick.
        const float throttle = upHeld ? 1.0f : reverseThrottle;
        movePlayer (std::sin (playerHeading) * driveStep * throttle, std::cos (playerHeading) * driveStep * throttle);
    }

    // Each countdown stops at zero instead of going negative.
    for (int* countdown : { &fireCooldown, &crackTimer, &pickupFlash })
        if (*countdown > 0)
            --*countdown;
    // From 500, the bonus drops by one every 30 ticks of play, reaching 0 after 15000 ticks.
    if (bonus > 0 && tick % bonusTicks == 0)
        --bonus;

    // Enemies move and fire first, then shots move and hit, then particles move, and pickups come
    // last, after the player has moved.
    updateEnemies();
    updateShots();
    updateParticles();
    collectPickups();
}

void WraithGameRules::collectPickups()
{
    for (auto& flag : flags)
    {
        if (! flag.taken && distance2 (flag.x, flag.z, playerX, playerZ) < pickupReach2)
        {
            flag.taken = true;
            score += 50;
            pickupFlash = pickupFlashTicks;
        }
    }

    for (auto& crate : crates)
    {
        if (! crate.taken && distance2 (crate.x, crate.z, playerX, playerZ) < pickupReach2)
        {
            crate.taken = true;
            pickupFlash = pickupFlashTicks;
            score += 25;
            // A crate removes 40 interference, never going below 0; for example, 75 becomes 35.
            interference = std::max (interference - crateRelief, 0);
        }
    }

    // When every flag is taken, the next sector replaces this layout, untaken crates included.
    // With a bonus of 480, the score gains 730.
    if (std::all_of (flags.begin(), flags.end(), [] (const WraithPickup& f) { return f.taken; }))
    {
        ++sector;
        score += bonus + 250;
        generateLevel (sector);
    }
}

void WraithGameRules::signalLostTick()
{
    updateParticles();
    // The hit sets deathCountdown to 45. It is decremented before the test, so the state ends on
    // the 45th tick.
    if (--deathCountdown > 0)
        return;

    // lives was already lowered at the hit, so the lost signal that takes the last life leads to
    // game over. A respawn keeps the enemies and particles where they are.
    if (lives > 0)
    {
        interference = 0;
        playerToStart();
        shots.clear();
        gameState = statePlaying;
        return;
    }

    gameState = stateGameOver;
    sound.active.store (false);
    // The layout of the reached sector is rebuilt, which also puts the player back at the start.
    generateLevel (sector);
    clearLatches();
}

void WraithGameRules::updateEnemies()
{
    for (auto& enemy : enemies)
    {
        if (! enemy.alive)
        {
            // A destroyed enemy counts down from 70 and respawns on the tick it reaches 0.
            if (enemy.respawnTimer > 0 && --enemy.respawnTimer == 0)
                respawnEnemy (enemy);
            continue;
        }

        enemy.phase += 0.08f;

        // Headings are measured from +z toward +x, matching sin for x and cos for z everywhere in
        // the game.
        const float target = std::atan2 (playerX - enemy.x, playerZ - enemy.z);
        float diff = target - enemy.heading;
        // diff is brought near (-pi, pi] so the enemy turns the short way round.
        while (diff > 3.14159f)
            diff -= 6.28318f;
        while (diff < -3.14159f)
            diff += 6.28318f;
        // The turn toward the player is at most 0.044 per tick.
        enemy.heading = wrapHeading (enemy.heading + std::clamp (diff, -enemyTurnLimit, enemyTurnLimit));

        const float dist = std::sqrt (distance2 (playerX, playerZ, enemy.x, enemy.z));
        // Within 9 units an enemy stops closing in, but it still turns and fires.
        if (dist > enemyKeepsAway)
        {
            const float x = enemy.x + std::sin (enemy.heading) * enemySpeed;
            const float z = enemy.z + std::cos (enemy.heading) * enemySpeed;
            if (! insideObstacle (x, z, enemyMargin) && std::abs (x) < enemyWall && std::abs (z) < enemyWall)
            {
                enemy.x = x;
                enemy.z = z;
            }
            else
            {
                // A blocked enemy turns 0.11 instead of moving and tries again on the next tick.
                enemy.heading = wrapHeading (enemy.heading + enemyEvade);
            }
        }

        if (--enemy.fireTimer <= 0)
        {
            // The timer resets to 55 to 95 ticks at every window, whether or not the enemy fires.
            enemy.fireTimer = 55 + static_cast<int> (std::abs (std::sin (enemy.phase)) * 40.0f);
            // An enemy fires only when it faces within 0.3 of the player and is closer than 30
            // units.
            if (std::abs (diff) < enemyAim && dist < enemyRange)
            {
                WraithShot shot;
                shot.x = enemy.x + gunReach * std::sin (enemy.heading);
                shot.z = enemy.z + gunReach * std::cos (enemy.heading);
                shot.vx = enemyShotSpeed * std::sin (enemy.heading);
                shot.vz = enemyShotSpeed * std::cos (enemy.heading);
                shot.life = shotLife;
                shot.fromPlayer = false;
                shots.push_back (shot);
            }
        }
    }
}

void WraithGameRules::respawnEnemy (WraithEnemy& enemy)
{
    // The seed comes from the tick, so a respawn at a given tick always lands at the same place.
    WraithRandom random (tickSeed (tick, 22695477u, 0x1234u));
    spawnEnemy (enemy, random);
}

bool WraithGameRules::playerShotFlying() const noexcept
{
    return std::any_of (shots.begin(), shots.end(), [] (const WraithShot& s) { return s.fromPlayer && s.life > 0; });
}

void WraithGameRules::playerFire()
{
    // At most one player shot flies at a time, and a new one also waits out the 9-tick cooldown.
    if (fireCooldown > 0 || playerShotFlying())
        return;

    fireCooldown = playerFireCooldown;
    WraithShot shot;
    shot.x = playerX + gunReach * std::sin (playerHeading);
    shot.z = playerZ + gunReach * std::cos (playerHeading);
    shot.vx = playerShotSpeed * std::sin (playerHeading);
    shot.vz = playerShotSpeed * std::cos (playerHeading);
    shot.life = shotLife;
    shot.fromPlayer = true;
    shots.push_back (shot);
    sound.shotCount.fetch_add (1);
}

void WraithGameRules::updateShots()
{
    for (auto& shot : shots)
    {
        // Spent shots are skipped here and removed after the loop, so the vector does not change
        // while it is iterated.
        if (shot.life <= 0)
            continue;

        --shot.life;
        shot.x += shot.vx;
        shot.z += shot.vz;

        // A shot ends when it leaves the arena or comes within 0.3 units of a pillar's edge.
        if (std::abs (shot.x) > arenaEdge || std::abs (shot.z) > arenaEdge || insideObstacle (shot.x, shot.z, shotMargin))
        {
            shot.life = 0;
            continue;
        }

        if (shot.fromPlayer)
        {
            // The break means a shot destroys at most one enemy.
            for (auto& enemy : enemies)
            {
                if (enemy.alive && distance2 (shot.x, shot.z, enemy.x, enemy.z) < enemyHit2)
                {
                    enemy.alive = false;
                    enemy.respawnTimer = enemyRespawnTicks;
                    shot.life = 0;
                    score += 100;
                    explode (enemy.x, enemy.z);
                    break;
                }
            }
        }
        else if (distance2 (shot.x, shot.z, playerX, playerZ) < playerHit2)
        {
            shot.life = 0;
            // An enemy shot vanishes on contact in any state, but it harms the player only while a
            // game is playing.
            if (gameState == statePlaying)
                enemyShotHitsPlayer();
        }
    }

    removeIf (shots, [] (const WraithShot& s) { return s.life <= 0; });
}

void WraithGameRules::enemyShotHitsPlayer()
{
    // Each hit adds 25, so from 0 the fourth hit reaches 100 and loses the signal.
    interference += hitInterference;
    crackTimer = crackTicks;
    if (interference < 100)
        return;

    --lives;
    interference = 100;
    deathCountdown = signalLostTicks;
    gameState = stateSignalLost;
    // The explosion is placed 2 units ahead of the player.
    explode (playerX + 2.0f * std::sin (playerHeading), playerZ + 2.0f * std::cos (playerHeading));
}

void WraithGameRules::explode (float x, float z)
{
    // The seed mixes position and tick, so the same place and tick give the same debris.
    const auto seed = static_cast<std::uint32_t> (static_cast<std::int32_t> (z * 1289.0f))
                      ^ static_cast<std::uint32_t> (static_cast<std::int32_t> (x * 977.0f))
                      ^ 0xBEEFu
                      ^ static_cast<std::uint32_t> (tick) * 2246822519u;
    WraithRandom random (seed);

    for (int i = 0; i < particlesPerExplosion; ++i)
    {
        WraithParticle p;
        const float a = random.draw() * 6.283f;
        // Every particle starts moving upward, at 0.1 to 0.34 per tick.
        p.vy = random.draw() * 0.24f + 0.1f;
        const float w = random.draw() * 0.2f + 0.1f;
        p.y = random.draw() * 0.6f + 0.2f;
        p.yaw = random.draw() * 6.283f;
        p.pitch = random.draw() * 2.4f - 1.2f;
        p.yawSpin = random.draw() * 0.68f - 0.34f;
        p.pitchSpin = random.draw() * 0.52f - 0.26f;
        p.length = random.draw() * 0.7f + 0.45f;
        // Particles live 46 to 71 ticks.
        p.life = 46 + static_cast<int> (random.draw() * 26.0f);
        p.x = x;
        p.z = z;
        p.vx = std::cos (a) * w;
        p.vz = std::sin (a) * w;
        particles.push_back (p);
    }
    sound.explosionCount.fetch_add (1);
}

void WraithGameRules::updateParticles()
{
    for (auto& p : particles)
    {
        p.x += p.vx;
        p.z += p.vz;
        p.y += p.vy;
        // Gravity takes 0.016 per tick from the vertical speed, and horizontal speed keeps 98.5%
        // each tick.
        p.vy -= 0.016f;
        p.vx *= 0.985f;
        p.vz *= 0.985f;
        p.yaw += p.yawSpin;
        p.pitch += p.pitchSpin;
        // On the ground, a particle is held at 0.05, stops falling and loses 14% of its motion and
        // spin each tick.
        if (p.y < 0.05f)
        {
            p.y = 0.05f;
            p.vy = 0.0f;
            p.vx *= 0.86f;
            p.vz *= 0.86f;
            p.yawSpin *= 0.86f;
            p.pitchSpin *= 0.86f;
        }
        --p.life;
    }

    removeIf (particles, [] (const WraithParticle& p) { return p.life <= 0; });
}
