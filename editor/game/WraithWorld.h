#pragma once

/** The things in the game's world. World coordinates: x to the right, z forward, y up, on flat
    ground at y = 0, in world units; the arena is the square from -30 to 30 in x and z. A heading
    h points along (sin h, cos h) in (x, z): 0 faces +z and a growing heading turns right. */

/** A pillar the player, enemies and shots cannot pass. */
struct WraithObstacle
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float angle = 0.0f;
    float size = 0.0f;
};

/** A flag to collect or a crate that lowers the interference. */
struct WraithPickup
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    bool taken = false;
};

/** An enemy craft; while not alive it waits respawnTimer ticks before it appears again. */
struct WraithEnemy
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float heading = 0.0f;
    bool alive = true;
    int fireTimer = 0;
    int respawnTimer = 0;
    float phase = 0.0f;
};

/** A shot of the player or of an enemy, flying at the height of the guns. */
struct WraithShot
{
    float x = 0.0f, y = 0.9f, z = 0.0f;
    float vx = 0.0f, vz = 0.0f;
    int life = 0;
    bool fromPlayer = false;
};

/** A spinning line of explosion debris. */
struct WraithParticle
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float vx = 0.0f, vy = 0.0f, vz = 0.0f;
    float yaw = 0.0f, pitch = 0.0f;
    float yawSpin = 0.0f, pitchSpin = 0.0f;
    float length = 0.0f;
    int life = 0;
};
