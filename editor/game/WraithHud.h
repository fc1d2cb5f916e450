#pragma once

#include "editor/game/WraithCamera.h"

#include <array>
#include <cstdint>

/** The arithmetic of the game's head-up display and overlays: the radar, the counters' cells,
    the blinking texts and the fading flashes and cracks. */
namespace WraithHud
{
constexpr float radarX = 128.0f, radarY = 24.0f, radarRadius = 19.0f;
constexpr float radarHalfCone = 0.62f;

/** The point on the radar's rim in direction a (radians clockwise from straight up). */
WraithScreenPoint radarRim (float a) noexcept;

/** The sweep line's direction on a tick: one turn every 90 ticks. */
float radarSweep (int tick) noexcept;

/** An object at (x, z) on the radar around the player (19 units of radar per 30 of arena);
    false when it lies beyond the rim. */
bool radarBlip (const WraithCamera& camera, float x, float z, WraithScreenPoint& blip) noexcept;

/** Flags blink on the radar, shown while (tick / 8) is even. */
bool flagBlipsShown (int tick) noexcept;

/** The apex of the i-th lives triangle, from the right: (244 - 9 i, 5). */
float lifeTriangleX (int i) noexcept;

/** The i-th of the five interference cells (at x = 204 + 8 i) is lit above 20 i. */
constexpr int interferenceCells = 5;
bool interferenceCellLit (int interference, int i) noexcept;

/** The start box's alpha: bright and dim in turns of 15 ticks. */
std::uint8_t startBoxAlpha (int tick) noexcept;

/** The green flash of a pickup: 0.025 of full opacity per tick left (77 as it starts). */
std::uint8_t pickupFlashAlpha (int pickupFlash) noexcept;

/** The screen cracks after a hit, 3/4 opaque at 40 ticks and fading to nothing. */
std::uint8_t crackAlpha (int crackTimer) noexcept;

/** The screen cracks: 9 polylines from the centre of view, the same pattern every time. */
struct CrackLine
{
    std::array<WraithScreenPoint, 8> points {};
    int size = 0;
};
using Cracks = std::array<CrackLine, 9>;
const Cracks& cracks();
}
