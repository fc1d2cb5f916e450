#pragma once

#include "editor/game/WraithCamera.h"

/** A fixed wireframe model: vertices around its own origin, front along +z, and faces of up
    to four vertex indices, each drawn as one polygon. */
struct WraithModel
{
    struct Face
    {
        int count;
        int index[4];
    };

    const WraithPoint3* vertices;
    int vertexCount;
    const Face* faces;
    int faceCount;

    /** A model vertex of an object at `position` turned by `angle` (so its front points along
        (sin angle, cos angle), where it moves and fires) and scaled by `scale`. */
    static WraithPoint3 place (WraithPoint3 vertex, WraithPoint3 position, float angle, float scale) noexcept;

    static const WraithModel& pillar();
    static const WraithModel& crate();
    static const WraithModel& dart();
};
