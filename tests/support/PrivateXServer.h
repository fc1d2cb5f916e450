#pragma once

#include <string>

namespace ombrex::test
{
/** An X display of this test process's own, for tests of real windows: an Xvfb server
    (2560 x 1600, 24-bit) started on first use on a display number it picks itself, and
    stopped when the process ends. DISPLAY points at it from then on, so JUCE inside the
    process and every program the test starts use it. Never the user's own display. */
struct PrivateXServer
{
    std::string display; // ":N", empty when there is none
    std::string problem; // why there is none

    explicit operator bool() const { return ! display.empty(); }
};

const PrivateXServer& privateXServer();
} // namespace ombrex::test
