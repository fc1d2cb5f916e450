// The cockpit camera: view transform, near-plane clipping, projection, model placement, and
// the scene the game's paint strokes.
#include "editor/game/WraithCamera.h"
#include "editor/game/WraithGameRules.h"
#include "editor/game/WraithModels.h"
#include "editor/game/WraithScene.h"

#include "engine/WraithGameAudio.h"

#include "tests/support/Pi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

// Compares each coordinate within 1e-5.
void expectPoint (WraithPoint3 got, WraithPoint3 want)
{
    EXPECT_NEAR (got.x, want.x, 1.0e-5f);
    EXPECT_NEAR (got.y, want.y, 1.0e-5f);
    EXPECT_NEAR (got.z, want.z, 1.0e-5f);
}

// The clipped rows put the near plane at view z 0.45.
constexpr float ahead = 1.45f, behind = -0.55f; // 1 unit either side of the near plane
} // namespace

TEST (WraithCamera, NearPlaneClipping)
{
    struct Row
    {
        const char* name;
        std::vector<WraithPoint3> in, out;
    };
    // The points form a closed loop, so the edge from the last point back to the first is clipped
    // too. For the line from (0, 0, 0) to (2, 1, 0.9), z reaches 0.45 halfway, giving (1, 0.5,
    // 0.45) on the way out and again on the way back. A point lying on the plane counts as ahead:
    // its edges add no crossing, and the edge from (1, 0, -1) to (2, 0, 2) crosses at t = 1.45 /
    // 3.
    const Row rows[] = {
        { "wholly ahead: unchanged",
          { { 0, 0, 1 }, { 1, 0, 2 }, { -1, 0, 3 } },
          { { 0, 0, 1 }, { 1, 0, 2 }, { -1, 0, 3 } } },
        { "wholly behind: nothing", { { 0, 0, -1 }, { 1, 0, 0.2f } }, {} },
        { "a line from behind: cut where it crosses, once per direction",
          { { 0, 0, 0 }, { 2, 1, 0.9f } },
          { { 1, 0.5f, 0.45f }, { 2, 1, 0.9f }, { 1, 0.5f, 0.45f } } },
        { "a face straddling the eye's plane",
          { { -1, 0, behind }, { 1, 0, behind }, { 1, 2, ahead }, { -1, 2, ahead } },
          { { 1, 1, 0.45f }, { 1, 2, ahead }, { -1, 2, ahead }, { -1, 1, 0.45f } } },
        { "a point on the plane is kept and its edges do not cross",
          { { 0, 0, 0.45f }, { 1, 0, -1 }, { 2, 0, 2 } },
          { { 0, 0, 0.45f }, { 1 + 1.45f / 3, 0, 0.45f }, { 2, 0, 2 } } },
        { "the walk stops once 9 points are made",
          { { 0, 0, ahead }, { 1, 0, behind }, { 2, 0, ahead }, { 3, 0, behind }, { 4, 0, ahead },
            { 5, 0, behind }, { 6, 0, ahead }, { 7, 0, behind }, { 8, 0, ahead }, { 9, 0, behind } },
          { { 0, 0, ahead }, { 0.5f, 0, 0.45f }, { 1.5f, 0, 0.45f }, { 2, 0, ahead }, { 2.5f, 0, 0.45f },
            { 3.5f, 0, 0.45f }, { 4, 0, ahead }, { 4.5f, 0, 0.45f }, { 5.5f, 0, 0.45f } } },
        { "a turn that starts at 8 points may end at 10",
          { { 0, 0, ahead }, { 1, 0, ahead }, { 2, 0, behind }, { 3, 0, ahead }, { 4, 0, behind },
            { 5, 0, ahead }, { 6, 0, ahead }, { 7, 0, behind } },
          { { 0, 0, ahead }, { 1, 0, ahead }, { 1.5f, 0, 0.45f }, { 2.5f, 0, 0.45f }, { 3, 0, ahead },
            { 3.5f, 0, 0.45f }, { 4.5f, 0, 0.45f }, { 5, 0, ahead }, { 6, 0, ahead }, { 6.5f, 0, 0.45f } } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // out holds maxPoints entries and the last row writes ten of them.
        WraithPoint3 out[WraithScreenPolygon::maxPoints];
        // clipToNearPlane writes the clipped loop into out and returns how many points it wrote.
        const int n = WraithCamera::clipToNearPlane (row.in.data(), int (row.in.size()), out);
        ASSERT_EQ (n, int (row.out.size()));
        for (int i = 0; i < n; ++i)
        {
            SCOPED_TRACE (i);
            expectPoint (out[i], row.out[size_t (i)]);
        }
    }
}

TEST (WraithCamera, ViewFollowsThePlayersPositionAndHeading)
{
    struct Row
    {
        const char* name;
        float heading;
        WraithPoint3 world, view;
    };
    // The player stands at (2, -18).
    const Row rows[] = {
        { "facing +z, ahead", 0.0f, { 2, 0, -13 }, { 0, -1.55f, 5 } },
        { "facing +z, to the right", 0.0f, { 5, 1.55f, -18 }, { 3, 0, 0 } },
        { "facing +x, ahead", pi / 2, { 7, 0, -18 }, { 0, -1.55f, 5 } },
        { "facing +x, -z is to the right", pi / 2, { 2, 0, -21 }, { 3, -1.55f, 0 } },
        { "facing -z, +z is behind", pi, { 2, 3, -10 }, { 0, 1.45f, -8 } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // View y is world y minus the eye height 1.55 and view z is the distance ahead along the
        // heading; a quarter turn faces +x, so (7, 0, -18), 5 along +x from the player, comes out
        // 5 ahead, and facing -z puts (2, 3, -10) 8 behind at view y 1.45.
        expectPoint (WraithCamera (2.0f, -18.0f, row.heading).toView (row.world), row.view);
    }
}

TEST (WraithCamera, ProjectionAndWhatIsDropped)
{
    const WraithCamera camera (0.0f, -18.0f, 0.0f);
    WraithScreenPolygon polygon;

    // 3 ahead, 1.5 right, at eye height: 150 x 1.5 / 3 + 128 = 203 on the horizon.
    const WraithPoint3 line[2] = { { 1.5f, 1.55f, -15 }, { 0, 0, -12 } };
    ASSERT_TRUE (camera.project (line, 2, polygon));
    ASSERT_EQ (polygon.size, 2);
    EXPECT_NEAR (polygon.points[0].x, 203.0f, 1.0e-4f);
    EXPECT_NEAR (polygon.points[0].y, 108.0f, 1.0e-4f);
    EXPECT_NEAR (polygon.points[1].x, 128.0f, 1.0e-4f);
    // The ground point is 6 ahead and 1.55 below the eye, so it lands 150 x 1.55 / 6 below the
    // horizon at 108; screen y grows downward.
    EXPECT_NEAR (polygon.points[1].y, 108.0f + 150.0f * 1.55f / 6.0f, 1.0e-4f);

    struct Row
    {
        const char* name;
        std::vector<WraithPoint3> world;
        bool drawn;
    };
    // Seen from the origin facing +z, so that world z is view z.
    const WraithCamera origin (0.0f, 0.0f, 0.0f);
    // A row is drawn only if its points reach past the near plane, partly within 62 ahead, with
    // two to ten points; a line that just touches the plane is dropped.
    const Row rows[] = {
        { "behind the eye", { { 0, 0, -1 }, { 1, 0, 0.4f } }, false },
        { "only touching the near plane", { { 0, 0, -1 }, { 1, 0, 0.45f } }, false },
        { "reaching past the near plane", { { 0, 0, -1 }, { 1, 0, 0.5f } }, true },
        { "one point is no line", { { 0, 0, 8 } }, false },
        { "no points", {}, false },
        { "wholly beyond 62", { { 0, 0, 62.5f }, { 1, 0, 78 } }, false },
        { "partly within 62", { { 0, 0, 61.5f }, { 1, 0, 78 } }, true },
        { "ten points", std::vector<WraithPoint3> (10, WraithPoint3 { 0, 0, 8 }), true },
        { "eleven points", std::vector<WraithPoint3> (11, WraithPoint3 { 0, 0, 8 }), false },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        EXPECT_EQ (origin.project (row.world.data(), int (row.world.size()), polygon), row.drawn);
        // For each row, polygon.size must be left at 0 exactly when project returns false.
        EXPECT_EQ (polygon.size > 0, row.drawn);
    }
}

TEST (WraithModels, PlacementTurnsAndScalesAroundTheObject)
{
    struct Row
    {
        const char* name;
        WraithPoint3 vertex;
        float angle, scale;
        WraithPoint3 world;
    };
    const WraithPoint3 at { 10, 1, 20 };
    // A vertex is turned about the vertical axis, with +z going to +x at a quarter turn, then
    // scaled and moved to at: the pillar corner (1, 0, -1) turns to (-1, 0, -1), doubles to (-2,
    // 0, -2) and lands at (8, 1, 18).
    const Row rows[] = {
        { "unturned", { 1, 2, -1 }, 0.0f, 1.0f, { 11, 3, 19 } },
        { "scaled", { 1, 2, -1 }, 0.0f, 2.0f, { 12, 5, 18 } },
        { "front turned to +x", { 0, 0, 1 }, pi / 2, 1.0f, { 11, 1, 20 } },
        { "pillar corner turned a quarter, doubled", { 1, 0, -1 }, pi / 2, 2.0f, { 8, 1, 18 } },
        { "front turned to -z", { 0, 0, 1.75f }, pi, 1.0f, { 10, 1, 18.25f } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        expectPoint (WraithModel::place (row.vertex, at, row.angle, row.scale), row.world);
    }

    EXPECT_EQ (WraithModel::pillar().faceCount, 4);
    EXPECT_EQ (WraithModel::crate().faceCount, 3);
    EXPECT_EQ (WraithModel::dart().faceCount, 3);
}

TEST (WraithModels, AnEnemyFlyingTowardThePlayerShowsItsNoseFirst)
{
    // An enemy 10 ahead, facing the player: its tip is the nearest vertex.
    const WraithCamera camera (0.0f, -18.0f, 0.0f);
    const auto& dart = WraithModel::dart();
    int nearest = -1;
    float nearestZ = 1.0e9f;
    for (int i = 0; i < dart.vertexCount; ++i)
    {
        // The dart at z -8 is 10 ahead of the camera; turned by pi, its tip at model z 1.75 points
        // back toward the player, 1.75 nearer.
        const float z = camera.toView (WraithModel::place (dart.vertices[i], { 0, 0, -8 }, pi, 1.0f)).z;
        if (z < nearestZ)
        {
            nearestZ = z;
            nearest = i;
        }
    }
    EXPECT_EQ (nearest, 0);
    EXPECT_NEAR (nearestZ, 10.0f - 1.75f, 1.0e-4f);
}

TEST (WraithScene, SortsWhatIsVisibleIntoGreenAndRed)
{
    WraithGameAudio audio;
    WraithGameRules game (audio);
    // Emptying every list leaves only the arena's walls in the first build.
    game.obstacles.clear();
    game.flags.clear();
    game.crates.clear();
    game.enemies.clear();
    WraithScene scene;

    // From the start facing +z: the far wall's 10 segments, and 8 of each side wall's (those
    // from z = -30 to -18 lie behind the eye); the near wall lies behind.
    scene.build (game);
    const size_t border = scene.green.size();
    EXPECT_EQ (border, 10u + 2u * 8u);
    EXPECT_TRUE (scene.red.empty());

    game.obstacles.push_back ({ 0, 0, -8, 0.3f, 1.5f });
    game.crates.push_back ({ 3, 0, -10, false });
    game.crates.push_back ({ -3, 0, -10, true });
    game.flags.push_back ({ -3, 0, -5, false });
    game.flags.push_back ({ 3, 0, -5, true });
    WraithEnemy enemy;
    enemy.z = -5.0f;
    enemy.heading = pi;
    game.enemies.push_back (enemy);
    enemy.alive = false;
    game.enemies.push_back (enemy);
    WraithShot shot;
    shot.z = -12.0f;
    shot.vz = 1.15f;
    shot.fromPlayer = true;
    game.shots.push_back (shot);
    shot.fromPlayer = false;
    game.shots.push_back (shot);
    WraithParticle particle;
    particle.z = -6.0f;
    particle.y = 0.5f;
    particle.length = 1.0f;
    game.particles.push_back (particle);

    scene.build (game);
    // Of the two crates and two flags, each pair differing only in its last field, only one
    // crate's faces and one flag's pole and pennant are added.
    EXPECT_EQ (scene.green.size(), border + 4 + 3 + 2 + 1) << "pillar faces, crate faces, pole and pennant, shot";
    // Of the two enemies, which differ only in alive, just one adds its three dart faces; the
    // enemy shot and the debris particle go to red.
    EXPECT_EQ (scene.red.size(), 3u + 1u + 1u) << "dart faces, debris, enemy shot";

    // A player shot's streak runs back along its flight.
    const auto& streak = scene.green.back();
    ASSERT_EQ (streak.size, 2);
    // A y greater than 108 places the streak's head below the horizon.
    EXPECT_GT (streak.points[0].y, 108.0f);
    EXPECT_LT (streak.points[0].y, streak.points[1].y) << "the tail is nearer, so lower on the screen";

    // Facing the near wall from 2 away: its 10 segments, and the side walls' first segments,
    // which run past the eye and are cut at its near plane.
    game.playerZ = -28.0f;
    game.playerHeading = pi;
    game.obstacles.clear();
    game.crates.clear();
    game.flags.clear();
    game.enemies.clear();
    game.shots.clear();
    game.particles.clear();
    scene.build (game);
    ASSERT_EQ (scene.green.size(), 12u);
    // The side walls' first segments pass the eye and are cut at the near plane; every projected
    // point must still be finite.
    for (const auto& polygon : scene.green)
        for (int i = 0; i < polygon.size; ++i)
            EXPECT_TRUE (std::isfinite (polygon.points[size_t (i)].x) && std::isfinite (polygon.points[size_t (i)].y));
}
