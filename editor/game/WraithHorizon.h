#pragma once

#include "editor/game/WraithCamera.h"

#include <array>

/** The backdrop of the cockpit view: a ring of mountains around the arena and the moon, both
    turning with the player's heading. */
namespace WraithHorizon
{
constexpr int profileSize = 56;
using MountainProfile = std::array<float, profileSize>;

/** The horizon heights, the same every time: peaks (even indices, 16..42) and valleys (odd
    indices, 2..8) alternate. */
MountainProfile makeMountainProfile();

/** The mountain ridge as seen facing `heading`: one open polyline across the screen. */
constexpr int ridgePoints = 87; // x = -2, 1, 4, ... 256
std::array<WraithScreenPoint, ridgePoints> mountainRidge (const MountainProfile& profile, float heading);

/** The moon stands at heading 2.4; it shows while the player faces within 0.9 radians of it.
    Gives its centre's screen x (the centre's y is 68). */
bool moonCentreX (float heading, float& x);

constexpr float moonY = 68.0f;
constexpr float moonRadius = 6.0f;
}
