#pragma once

#include "editor/game/WraithKeys.h"
#include "editor/game/WraithRandom.h"
#include "editor/game/WraithWorld.h"

#include <vector>

class WraithGameAudio;

/** The rules of the hidden arcade game, without a window or a timer: the player steers a
    vehicle over a square arena, collects flags, picks up crates that clear interference, shoots
    enemy craft and avoids their shots.

    The game component owns one, calls step on each 33 ms tick with the keys of that tick, and
    draws from the public state; the About page reads gameState. Sounds are requested on the
    processor's game sound generator: `active` while a game runs, `resetRequested` when the game
    is hidden, one increment of `shotCount` per player shot and of `explosionCount` per explosion.
    Message thread only. */
class WraithGameRules
{
public:
    static constexpr int stateTitle = 0;
    static constexpr int statePlaying = 1;
    static constexpr int stateSignalLost = 2;
    static constexpr int stateGameOver = 3;

    static constexpr float arenaEdge = 30.0f; // the arena spans -30..30 in x and z
    static constexpr float startX = 0.0f;
    static constexpr float startZ = -18.0f;
    static constexpr int maxObstacles = 34;

    /** On the title screen with the layout of sector 1. */
    explicit WraithGameRules (WraithGameAudio& soundRequests);

    /** One timer tick: first the key presses (Space, then Escape), then the tick of the current
        state (the title's wandering camera, play, or the signal-lost countdown), then `tick` + 1. */
    void step (const WraithKeys& keys);

    /** Space: starts a game on the title and game-over screens, fires while playing. */
    void pressSpace();

    /** Escape: back to the title from a running game. */
    void pressEscape();

    /** Whether the focused game takes a key press in the current state, so the host does not
        see it: Space always, Escape and the arrows while a game runs. */
    bool consumesKey (WraithKey key) const noexcept;

    void startGame();

    /** Back to the title with the current sector's layout, the game's sound off. */
    void returnToTitle();

    /** The layout of sector n: obstacles, flags, crates and enemies, from a generator seeded by
        the sector number, so a sector always looks the same; the player back at the start. */
    void generateLevel (int n);

    /** Fires from the player's guns unless the cooldown runs or the last shot still flies. */
    void playerFire();

    /** Moves the player by (dx, dz) an axis at a time, each only when it stays inside the
        walls and clear of the pillars, so the player slides along them. */
    void movePlayer (float dx, float dz);

    /** The game was hidden (false) or shown again (true). Hidden: the drone stops and the sound
        generator is asked to silence everything; shown again while a game runs: the drone
        comes back. The component also stops and restarts its timer, which pauses the game. */
    void showingChanged (bool showing);

    /** Whether the game is in a running state (playing, signal lost or game over). */
    bool isRunning() const noexcept { return gameState != stateTitle; }

    // The state of the game, read by the drawing and set up by tests.
    int gameState = stateTitle;
    float playerX = startX;
    float playerZ = startZ;
    float playerHeading = 0.0f; // always in (-pi, pi]
    std::vector<WraithObstacle> obstacles;
    std::vector<WraithPickup> flags;
    std::vector<WraithPickup> crates;
    std::vector<WraithEnemy> enemies;
    std::vector<WraithShot> shots;
    std::vector<WraithParticle> particles;
    int sector = 1;
    int score = 0;
    int bonus = 500;
    int lives = 3;
    int interference = 0; // 0..100; 100 loses the signal
    int tick = 0;
    int fireCooldown = 0;
    int deathCountdown = 0;
    int pickupFlash = 0;
    int crackTimer = 0;
    int wanderTimer = 0;
    float wanderTurn = 0.0f;
    bool upHeld = false, downHeld = false, leftHeld = false, rightHeld = false;
    // Extra arrow flags OR-ed into the arrow state; cleared on returning to the title and at
    // game over, set by nothing in the game itself.
    bool upLatch = false, downLatch = false, leftLatch = false, rightLatch = false;

private:
    void titleTick();
    void playTick (const WraithArrows& arrows);
    void signalLostTick();

    void updateEnemies();
    void updateShots();
    void updateParticles();
    void collectPickups();

    void respawnEnemy (WraithEnemy& enemy);
    void spawnEnemy (WraithEnemy& enemy, WraithRandom& random) const;
    void explode (float x, float z);
    void enemyShotHitsPlayer();

    /** A free point for a pickup or an enemy: farther than sqrt (bound) from the player's
        start and clear of the pillars; after 24 tries the last one tried. */
    void placePoint (WraithRandom& random, float bound, float& x, float& z) const;
    bool insideObstacle (float x, float z, float margin) const noexcept;
    bool playerShotFlying() const noexcept;
    void clearLatches() noexcept;
    void playerToStart() noexcept;

    WraithGameAudio& sound;
};
