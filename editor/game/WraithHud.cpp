/*
 * Computes the head-up display's positions, blink phases and alphas as pure functions of a tick or
 * counter. It also builds one fixed crack pattern, made on first use and shared by every caller.
 */
#include "editor/game/WraithHud.h"

#include "editor/game/WraithRandom.h"

#include <algorithm>
#include <cmath>

namespace WraithHud
{
namespace
{
// Maps arena units to radar units: 30 world units reach the 19-unit rim, so an object 15 units
// ahead sits 9.5 units from the radar centre.
constexpr float radarScale = radarRadius / 30.0f;

// Clamps before scaling, so an overrun timer still gives a valid byte. For example, crackTimer 60
// gives 1.125, which is clamped to 255.
std::uint8_t alphaOf (float opacity) noexcept
{
    return static_cast<std::uint8_t> (std::lround (std::clamp (opacity, 0.0f, 1.0f) * 255.0f));
}

Cracks makeCracks()
{
    // The fixed seed gives the same nine polylines on every run.
    WraithRandom random (50604u);
    Cracks result {};
    for (auto& line : result)
    {
        float a = random.draw() * 6.283f;
        WraithScreenPoint p { WraithCamera::centreX, WraithCamera::horizonY };
        // Gives 4 to 7 segments, so with the start point a line holds at most 8 points, the
        // capacity of CrackLine::points.
        const int segments = 4 + static_cast<int> (random.draw() * 4.0f);
        line.points[0] = p;
        line.size = 1;
        for (int s = 0; s < segments; ++s)
        {
            // The direction wanders by up to half a radian per segment, which makes the lines
            // jagged.
            a += random.draw() - 0.5f;
            const float length = random.draw() * 18.0f + 8.0f;
            p = { p.x + std::cos (a) * length, p.y + std::sin (a) * length };
            line.points[size_t (line.size++)] = p;
        }
    }
    return result;
}
} // namespace

WraithScreenPoint radarRim (float a) noexcept
{
    return { radarX + radarRadius * std::sin (a), radarY - radarRadius * std::cos (a) };
}

float radarSweep (int tick) noexcept
{
    return float (tick % 90) / 90.0f * 6.2831855f;
}

bool radarBlip (const WraithCamera& camera, float x, float z, WraithScreenPoint& blip) noexcept
{
    const auto v = camera.toView ({ x, 0.0f, z });
    // Screen y grows downwards, so view z is subtracted and a larger view z draws higher on the
    // radar.
    blip = { v.x * radarScale + radarX, radarY - v.z * radarScale };
    const float dx = blip.x - radarX, dy = blip.y - radarY;
    // The rim test uses the scaled point, so it matches a 30-unit circle around the player in view
    // space.
    return dx * dx + dy * dy <= radarRadius * radarRadius;
}

bool flagBlipsShown (int tick) noexcept
{
    return (tick / 8) % 2 == 0;
}

float lifeTriangleX (int i) noexcept
{
    return 244.0f - 9.0f * float (i);
}

bool interferenceCellLit (int interference, int i) noexcept
{
    return interference > 20 * i;
}

std::uint8_t startBoxAlpha (int tick) noexcept
{
    // Ticks 0 to 14 are bright (242) and ticks 15 to 29 are dim (115), repeating.
    return (tick / 15) % 2 == 0 ? 242 : 115;
}

std::uint8_t pickupFlashAlpha (int pickupFlash) noexcept
{
    // A pickupFlash of 40 or more saturates at full alpha. A value of 10 gives 0.25, which becomes
    // alpha 64.
    return alphaOf (std::min (1.0f, float (pickupFlash) * 0.025f));
}

std::uint8_t crackAlpha (int crackTimer) noexcept
{
    return alphaOf (float (crackTimer) / 40.0f * 0.75f);
}

const Cracks& cracks()
{
    // Built once, on the first call, and then returned by reference.
    static const Cracks pattern = makeCracks();
    return pattern;
}
} // namespace WraithHud
