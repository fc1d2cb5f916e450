// Every test process starts with HOME and XDG_DATA_HOME pointed at a fresh temporary
// folder, so that no test ever reads or writes the real user's presets or settings.
//
// It also starts with DISPLAY naming a display that no X server serves. JUCE connects to the
// display as soon as a test touches the desktop (a mouse event, the animator), and an empty
// DISPLAY means ":0", where the user's own display or another test process's private X
// server (gone a moment later, taking the test with it) may be listening. A test that wants
// real windows asks for an X server of its own (support/PrivateXServer.h).
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    ombrex::test::tempHome();
    setenv ("DISPLAY", ":7391", 1);
    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
