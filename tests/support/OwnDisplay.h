#pragma once

#include <string>

namespace ombrex::test
{
/** Points JUCE at an X server of the test's own, with the atoms a desktop has, for what needs
    real windows (keyboard focus, events through a window). False, with the reason, when there
    is none. Call before the first window is made. */
bool useOwnDisplay (std::string& problem);
} // namespace ombrex::test
