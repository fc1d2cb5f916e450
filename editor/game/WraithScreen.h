#pragma once

#include "editor/game/WraithCamera.h"

/** How the game's logical screen of 256 x 200 units sits in a component: scaled by the largest
    factor that fits, centred, with empty bands on the longer side. */
struct WraithScreen
{
    static constexpr float width = 256.0f;
    static constexpr float height = 200.0f;

    float scale = 0.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;

    static WraithScreen fit (float componentWidth, float componentHeight) noexcept;

    /** Nothing is drawn (and every click maps to (0, 0)) when the component has no area. */
    bool isDrawable() const noexcept { return scale > 0.0f; }

    /** A point of the component on the logical screen. */
    WraithScreenPoint toLogical (float x, float y) const noexcept;

    /** The CLICK TO START box of the title and game-over screens, (66, 166, 124, 18). */
    static constexpr float startBoxX = 66.0f, startBoxY = 166.0f, startBoxWidth = 124.0f, startBoxHeight = 18.0f;
    static bool inStartBox (WraithScreenPoint p) noexcept;
};
