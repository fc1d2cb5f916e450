#pragma once

#include "platform/system/DesktopKeys.h"

/** The arrow keys held at one poll of the key state. */
using WraithArrows = vl::system::HeldArrows;

/** What one timer tick of the game gets from the keyboard: the arrows held at that moment
    (steering works whatever holds the keyboard focus), and whether Space or Escape was pressed
    on the focused game since the previous tick. */
struct WraithKeys
{
    WraithArrows arrows;
    bool spacePressed = false;
    bool escapePressed = false;
};

/** The kinds of key press the game tells apart when it decides whether to consume one. */
enum class WraithKey
{
    space,
    escape,
    arrow,
    other
};
