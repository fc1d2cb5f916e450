/*
 * Projects world polygons onto the logical screen for one eye pose. The constructor stores the
 * heading's cosine and sine, and `toView` uses them to move points into view space.
 * `clipToNearPlane` cuts the polygon where it crosses the near plane. `project` chains these
 * steps, drops polygons that lie wholly behind, collapse below two points or lie wholly too far
 * away, and divides by depth to reach screen units.
 */
#include "editor/game/WraithCamera.h"

#include <algorithm>
#include <cmath>

WraithCamera::WraithCamera (float playerX, float playerZ, float playerHeading) noexcept
    : x (playerX), z (playerZ), cosH (std::cos (playerHeading)), sinH (std::sin (playerHeading))
{
}

WraithPoint3 WraithCamera::toView (WraithPoint3 world) const noexcept
{
    const float dx = world.x - x, dz = world.z - z;
    // This rotates the offset by the heading. At heading 0, view x is dx and depth is dz. At
    // heading π/2 the cosine is 0 and the sine is 1, so a point 1 unit along world +x lies 1 unit
    // straight ahead.
    return { dx * cosH - dz * sinH, world.y - eyeHeight, dz * cosH + dx * sinH };
}

int WraithCamera::clipToNearPlane (const WraithPoint3* view, int count, WraithPoint3* out) noexcept
{
    int produced = 0;
    // The loop stops once 9 points are out, and one pass adds at most two, so `out` never holds
    // more than maxPoints.
    for (int i = 0; i < count && produced < WraithScreenPolygon::maxPoints - 1; ++i)
    {
        const auto& a = view[i];
        const auto& b = view[(i + 1) % count];
        if (a.z >= nearPlane)
            out[produced++] = a;
        // The strict comparisons mean an edge that ends exactly on the plane adds no crossing
        // point; that end was already kept by the test above.
        if ((a.z < nearPlane && b.z > nearPlane) || (a.z > nearPlane && b.z < nearPlane))
        {
            // For a at z 0.25 and b at z 0.65, t = 0.2 / 0.4 = 0.5, so the crossing lies halfway
            // along the edge, at z = nearPlane.
            const float t = (nearPlane - a.z) / (b.z - a.z);
            out[produced++] = { a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, nearPlane };
        }
    }
    return produced;
}

bool WraithCamera::project (const WraithPoint3* world, int count, WraithScreenPolygon& out) const noexcept
{
    out.size = 0;
    if (count <= 0 || count > WraithScreenPolygon::maxPoints)
        return false;

    std::array<WraithPoint3, WraithScreenPolygon::maxPoints> view;
    // Only the farthest depth decides the early reject: if even that point is in front of the near
    // plane, the whole polygon is behind the eye.
    float farthest = -INFINITY;
    for (int i = 0; i < count; ++i)
    {
        view[size_t (i)] = toView (world[i]);
        farthest = std::max (farthest, view[size_t (i)].z);
    }
    if (farthest < nearPlane)
        return false;

    std::array<WraithPoint3, WraithScreenPolygon::maxPoints> clipped;
    const int n = clipToNearPlane (view.data(), count, clipped.data());
    if (n < 2)
        return false;

    float nearest = INFINITY;
    for (int i = 0; i < n; ++i)
        nearest = std::min (nearest, clipped[size_t (i)].z);
    // The nearest clipped point is tested, so a polygon is dropped only when every one of its
    // points lies past the far plane.
    if (nearest > farPlane)
        return false;

    for (int i = 0; i < n; ++i)
    {
        const auto& p = clipped[size_t (i)];
        // A view point (1, 0, 10) lands at x = 150 · 1/10 + 128 = 143, y = 108. The y term is
        // subtracted because screen y grows downward while view y grows up.
        out.points[size_t (i)] = { focal * p.x / p.z + centreX, horizonY - focal * p.y / p.z };
    }
    out.size = n;
    return true;
}
