#pragma once

#include <array>

/** A point in world or view space. View space: x to the right of the eye, y up from the eye,
    z ahead of it. */
struct WraithPoint3
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

/** A point on the game's logical screen of 256 x 200 units, origin top left, y down. */
struct WraithScreenPoint
{
    float x = 0.0f, y = 0.0f;
};

/** A projected polygon, drawn as one closed sub-path; a line projects to one too. */
struct WraithScreenPolygon
{
    static constexpr int maxPoints = 10;
    std::array<WraithScreenPoint, maxPoints> points {};
    int size = 0;
};

/** The cockpit camera: the eye 1.55 above the ground at the player's position, looking along
    the player's heading, projecting onto the logical screen with the horizon at y = 108. */
class WraithCamera
{
public:
    static constexpr float eyeHeight = 1.55f;
    static constexpr float nearPlane = 0.45f;
    static constexpr float farPlane = 62.0f;
    static constexpr float focal = 150.0f;
    static constexpr float centreX = 128.0f;
    static constexpr float horizonY = 108.0f;

    WraithCamera (float playerX, float playerZ, float playerHeading) noexcept;

    /** Where a world point lies relative to the eye. */
    WraithPoint3 toView (WraithPoint3 world) const noexcept;

    /** Projects a world polygon of 1 to 10 points: dropped (false) when it lies wholly behind
        the near plane, keeps fewer than 2 points after clipping, or lies wholly beyond the far
        plane; otherwise `out` holds its screen points. */
    bool project (const WraithPoint3* world, int count, WraithScreenPolygon& out) const noexcept;

    /** Clips a view-space polygon against the near plane: each point is kept when it lies on or
        ahead of the plane, and each edge that crosses the plane (the last point joins the first)
        adds its crossing point. At most 10 points result; returns how many are in `out`. */
    static int clipToNearPlane (const WraithPoint3* view, int count, WraithPoint3* out) noexcept;

private:
    float x, z, cosH, sinH;
};
