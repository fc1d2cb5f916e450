/*
 * Rebuilds the two projected line lists from the game state on each build call. The border,
 * pillars, crates, flags, enemies, debris and shots are made into world-space polylines. They are
 * projected through a camera at the player's position and heading, and only the ones the camera
 * accepts are kept. Green receives the scenery and the player's shots; red receives enemies,
 * debris and the enemies' shots.
 */
#include "editor/game/WraithScene.h"

#include "editor/game/WraithGameRules.h"
#include "editor/game/WraithModels.h"

#include <cmath>

namespace
{
constexpr float arena = WraithGameRules::arenaEdge;
constexpr int borderSegments = 10;   // per side, 6 units each
constexpr float flagHeight = 3.0f;
constexpr float shotTail = 0.55f;    // a shot's streak, in ticks of its flight
} // namespace

void WraithScene::add (std::vector<WraithScreenPolygon>& into, const WraithCamera& camera, const WraithPoint3* points,
                       int count)
{
    WraithScreenPolygon polygon;
    // When project returns false the polygon is left out of the frame.
    if (camera.project (points, count, polygon))
        into.push_back (polygon);
}

void WraithScene::addModel (std::vector<WraithScreenPolygon>& into, const WraithCamera& camera, const WraithModel& model,
                            WraithPoint3 position, float angle, float scale)
{
    for (int f = 0; f < model.faceCount; ++f)
    {
        const auto& face = model.faces[f];
        // Four slots match Face::index, the most vertices a face has.
        WraithPoint3 points[4];
        for (int i = 0; i < face.count; ++i)
            points[i] = WraithModel::place (model.vertices[face.index[i]], position, angle, scale);
        add (into, camera, points, face.count);
    }
}

void WraithScene::build (const WraithGameRules& game)
{
    // Clearing keeps the vectors' capacity, so later builds reuse their storage.
    green.clear();
    red.clear();
    const WraithCamera camera (game.playerX, game.playerZ, game.playerHeading);

    // With the arena from -30 to 30, each border piece is 60 / 10 = 6 units long.
    constexpr float segment = 2.0f * arena / borderSegments;
    for (int i = 0; i < borderSegments; ++i)
    {
        const float a = -arena + segment * float (i), b = a + segment;
        const WraithPoint3 sides[4][2] = {
            { { a, 0, -arena }, { b, 0, -arena } },
            { { a, 0, arena }, { b, 0, arena } },
            { { -arena, 0, a }, { -arena, 0, b } },
            { { arena, 0, a }, { arena, 0, b } },
        };
        for (const auto& line : sides)
            add (green, camera, line, 2);
    }

    for (const auto& o : game.obstacles)
        addModel (green, camera, WraithModel::pillar(), { o.x, o.y, o.z }, o.angle, o.size);

    // Crates are drawn unrotated at unit scale, and taken crates are not drawn.
    for (const auto& c : game.crates)
        if (! c.taken)
            addModel (green, camera, WraithModel::crate(), { c.x, c.y, c.z }, 0.0f, 1.0f);

    for (const auto& f : game.flags)
    {
        if (f.taken)
            continue;
        const WraithPoint3 pole[2] = { { f.x, 0, f.z }, { f.x, flagHeight, f.z } };
        // A triangle from the pole's top, out 1.2 units in +x at height 2.6, and back to the pole
        // at 2.2.
        const WraithPoint3 pennant[3] = { { f.x, flagHeight, f.z }, { f.x + 1.2f, 2.6f, f.z }, { f.x, 2.2f, f.z } };
        add (green, camera, pole, 2);
        add (green, camera, pennant, 3);
    }

    for (const auto& e : game.enemies)
        if (e.alive)
            addModel (red, camera, WraithModel::dart(), { e.x, e.y, e.z }, e.heading, 1.0f);

    for (const auto& p : game.particles)
    {
        // Pitch lifts the line and yaw turns it in the ground plane. The horizontal part is
        // cos(pitch) times length, so the line keeps length p.length for any angles.
        const float reach = std::cos (p.pitch) * p.length;
        const WraithPoint3 line[2] = {
            { p.x, p.y, p.z },
            { p.x + std::cos (p.yaw) * reach, p.y + std::sin (p.pitch) * p.length, p.z + std::sin (p.yaw) * reach },
        };
        add (red, camera, line, 2);
    }

    for (const auto& s : game.shots)
    {
        const WraithPoint3 line[2] = { { s.x, s.y, s.z }, { s.x - shotTail * s.vx, s.y, s.z - shotTail * s.vz } };
        // The colour follows who fired the shot.
        add (s.fromPlayer ? green : red, camera, line, 2);
    }
}
