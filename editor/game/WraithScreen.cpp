/*
 * Places the 256 x 200 logical screen in a component, and maps component points back onto it for
 * clicks.
 */
#include "editor/game/WraithScreen.h"

#include <algorithm>

WraithScreen WraithScreen::fit (float componentWidth, float componentHeight) noexcept
{
    WraithScreen s;
    // For example, 512 x 300 gives min(2, 1.5) = 1.5. The screen becomes 384 x 300, with 64-unit
    // bands on the left and right.
    s.scale = std::min (componentWidth / width, componentHeight / height);
    s.offsetX = (componentWidth - width * s.scale) / 2.0f;
    s.offsetY = (componentHeight - height * s.scale) / 2.0f;
    return s;
}

WraithScreenPoint WraithScreen::toLogical (float x, float y) const noexcept
{
    // Avoids dividing by a zero scale.
    if (! isDrawable())
        return {};
    return { (x - offsetX) / scale, (y - offsetY) / scale };
}

bool WraithScreen::inStartBox (WraithScreenPoint p) noexcept
{
    // The box is half-open: a point at x 190 or y 184 lies outside.
    return p.x >= startBoxX && p.x < startBoxX + startBoxWidth && p.y >= startBoxY && p.y < startBoxY + startBoxHeight;
}
