/*
 * Builds the horizon's drawing data. A fixed-seed height profile is made once; mountainRidge
 * samples it at each ridge point's viewing angle plus the heading, and moonCentreX places the moon
 * at a fixed bearing.
 */
#include "editor/game/WraithHorizon.h"

#include "editor/game/WraithRandom.h"

#include <algorithm>
#include <cmath>

namespace WraithHorizon
{
MountainProfile makeMountainProfile()
{
    WraithRandom random (6531u);
    MountainProfile profile {};
    for (int i = 0; i < profileSize; ++i)
    {
        const float r = random.draw();
        // Even entries are peaks of 16 to 42 and odd entries are dips of 2 to 8.
        profile[size_t (i)] = (i % 2 == 0) ? 16.0f + r * 26.0f : 2.0f + r * 6.0f;
    }
    return profile;
}

std::array<WraithScreenPoint, ridgePoints> mountainRidge (const MountainProfile& profile, float heading)
{
    std::array<WraithScreenPoint, ridgePoints> ridge {};
    for (int k = 0; k < ridgePoints; ++k)
    {
        const float x = -2.0f + 3.0f * float (k);
        const float a = (std::atan2 (x - WraithCamera::centreX, WraithCamera::focal) + heading) / 6.2831855f;
        // The angle, taken as a fraction of a turn, indexes the profile. For example, p = 5.25
        // blends entries 5 and 6 at 0.25.
        const float p = (a - std::floor (a)) * float (profileSize);
        const int i = static_cast<int> (p) % profileSize;
        const float t = p - std::floor (p);
        const float h0 = profile[size_t (i)], h1 = profile[size_t ((i + 1) % profileSize)];
        ridge[size_t (k)] = { x, WraithCamera::horizonY - (h0 + t * (h1 - h0)) };
    }
    return ridge;
}

bool moonCentreX (float heading, float& x)
{
    const float b = 2.4f - heading;
    const float e = std::atan2 (std::sin (b), std::cos (b));
    // Outside 0.9 either way, the function returns false and leaves x untouched.
    if (std::abs (e) >= 0.9f)
        return false;
    x = WraithCamera::centreX + WraithCamera::focal * std::tan (std::clamp (e, -1.2f, 1.2f));
    return true;
}
} // namespace WraithHorizon
