/*
 * Holds three fixed wireframe models as constexpr vertex and face tables. It places any model
 * vertex in the world by turning it about y, scaling it, then moving it to the object's position.
 */
#include "editor/game/WraithModels.h"

#include <cmath>

namespace
{
constexpr WraithPoint3 pillarVertices[] = {
    { -1, 0, -1 }, { 1, 0, -1 }, { 1, 0, 1 }, { -1, 0, 1 },
    { -1, 2, -1 }, { 1, 2, -1 }, { 1, 2, 1 }, { -1, 2, 1 },
};
// Four faces: the top, the bottom, and the sides at z = -1 and z = +1.
constexpr WraithModel::Face pillarFaces[] = {
    { 4, { 4, 5, 6, 7 } }, { 4, { 0, 1, 2, 3 } }, { 4, { 0, 1, 5, 4 } }, { 4, { 2, 3, 7, 6 } },
};

constexpr WraithPoint3 crateVertices[] = {
    { -0.7f, 0, -0.7f }, { 0.7f, 0, -0.7f }, { 0.7f, 0, 0.7f }, { -0.7f, 0, 0.7f },
    { -0.7f, 0.7f, -0.7f }, { 0.7f, 0.7f, -0.7f }, { 0.7f, 0.7f, 0.7f }, { -0.7f, 0.7f, 0.7f },
};
constexpr WraithModel::Face crateFaces[] = {
    { 4, { 4, 5, 6, 7 } }, { 4, { 0, 1, 5, 4 } }, { 4, { 2, 3, 7, 6 } },
};

// The nose at z 1.75 marks the model's front along +z, and vertex 3 is the raised spine.
constexpr WraithPoint3 dartVertices[] = {
    { 0, 0.1f, 1.75f }, { -1.2f, 0.1f, -1 }, { 1.2f, 0.1f, -1 }, { 0, 0.7f, -0.2f },
};
constexpr WraithModel::Face dartFaces[] = {
    { 3, { 0, 1, 2 } }, { 3, { 0, 3, 1 } }, { 3, { 0, 2, 3 } },
};

// Takes both counts from the array types, so they always match the tables.
template <size_t vertexCount, size_t faceCount>
constexpr WraithModel model (const WraithPoint3 (&vertices)[vertexCount], const WraithModel::Face (&faces)[faceCount])
{
    return { vertices, int (vertexCount), faces, int (faceCount) };
}
} // namespace

WraithPoint3 WraithModel::place (WraithPoint3 v, WraithPoint3 position, float angle, float scale) noexcept
{
    // Turns the vertex about the y axis. With angle π/2, c = 0 and s = 1, so the front (0, 0, 1)
    // goes to (1, 0, 0), along (sin angle, cos angle).
    const float c = std::cos (angle), s = std::sin (angle);
    return { position.x + (v.x * c + v.z * s) * scale,
             position.y + v.y * scale,
             position.z + (v.z * c - v.x * s) * scale };
}

const WraithModel& WraithModel::pillar()
{
    // Built at compile time and pointing into this file's static tables, so the returned reference
    // stays valid for the program's life.
    static constexpr WraithModel m = model (pillarVertices, pillarFaces);
    return m;
}

const WraithModel& WraithModel::crate()
{
    static constexpr WraithModel m = model (crateVertices, crateFaces);
    return m;
}

const WraithModel& WraithModel::dart()
{
    static constexpr WraithModel m = model (dartVertices, dartFaces);
    return m;
}
