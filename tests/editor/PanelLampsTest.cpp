/*
 * Checks three lamp behaviours through free functions. The LFO lamp's colour is Palette red with
 * its brightness scaled by the LFO value, and its alpha is kept. A repaint is needed only once the
 * value has moved more than 0.01 from the value last shown. A MIDI countdown holds the lamp lit
 * for a fixed number of ticks after activity.
 */
#include "editor/PanelLamps.h"

#include "editor/look/Palette.h"

#include <gtest/gtest.h>

namespace
{
// Reads only the HSB brightness, so each expectation compares lamp colours by how bright they are,
// whatever their hue.
float brightnessOf (juce::Colour c)
{
    float h, s, b;
    c.getHSB (h, s, b);
    return b;
}
} // namespace

TEST (PanelLamps, TheLfoLampFollowsTheLfoFromAThirdOfItsBrightnessToAll)
{
    const auto full = brightnessOf (paletteRed());
    // The shares fall on one straight line: 0.35 at -1, 0.675 at 0 and 1.0 at 1. At 3 the share is
    // 1/full, so the expected brightness is exactly 1.0, the top of the HSB range where std::min
    // clips.
    const struct
    {
        float lfo, share;
    } table[] { { -1.0f, 0.35f }, { 0.0f, 0.675f }, { 1.0f, 1.0f }, { 3.0f, 1.0f / full } };

    for (const auto& c : table)
        EXPECT_NEAR (brightnessOf (lfoLampColour (c.lfo)), std::min (1.0f, full * c.share), 0.005f) << c.lfo;

    EXPECT_EQ (lfoLampColour (0.5f).getAlpha(), paletteRed().getAlpha());
    // The unlit indicator keeps 0.3 of red's brightness, and the lit one is Palette red itself.
    EXPECT_NEAR (brightnessOf (indicatorLampColour (false)), 0.3f * full, 0.005f);
    EXPECT_EQ (indicatorLampColour (true), paletteRed());
}

TEST (PanelLamps, SmallLfoStepsAddUpBeforeTheLampIsRepainted)
{
    float shown = 0.0f;
    int repaints = 0;

    for (int tick = 1; tick <= 10; ++tick)
    {
        const auto now = 0.005f * (float) tick;
        if (lfoLampNeedsRepaint (shown, now))
        {
            shown = now;
            ++repaints;
        }
    }

    // 0.015 is the first value more than 0.01 from 0, then 0.03, 0.045.
    EXPECT_EQ (repaints, 3);
}

TEST (PanelLamps, MidiLightsTheLampForTheTickThatSeesItAndFourMore)
{
    MidiLampCountdown lamp;
    // Activity on tick 1 lights ticks 1 to 5, and tick 6 is dark. New activity on tick 10, while
    // the lamp is still lit from tick 8, restarts the count, so ticks 10 to 14 are lit and tick 15
    // is dark.
    const struct
    {
        bool activity, lit;
    } ticks[] {
        { false, false }, { true, true }, { false, true }, { false, true }, { false, true }, { false, true },
        { false, false }, { false, false }, { true, true }, { false, true }, { true, true }, { false, true },
        { false, true }, { false, true }, { false, true }, { false, false },
    };

    for (size_t i = 0; i < std::size (ticks); ++i)
        EXPECT_EQ (lamp.tick (ticks[i].activity), ticks[i].lit) << "tick " << i;
}
