/*
 * Turns lamp states into shades of the palette red by scaling its HSB brightness, and counts timer
 * ticks so the MIDI lamp stays lit after activity.
 */
#include "editor/PanelLamps.h"

#include "editor/look/Palette.h"

#include <cmath>

juce::Colour lampColour (float brightnessFactor)
{
    const auto& red = paletteRed();
    float hue = 0.0f, saturation = 0.0f, brightness = 0.0f;
    red.getHSB (hue, saturation, brightness);
    return juce::Colour (hue, saturation, std::min (1.0f, brightness * brightnessFactor), red.getAlpha());
}

// At an LFO value of 0 the factor is 0.5 * 0.65 + 0.35 = 0.675.
juce::Colour lfoLampColour (float lfoValue) { return lampColour ((lfoValue + 1.0f) * 0.5f * 0.65f + 0.35f); }

juce::Colour indicatorLampColour (bool lit) { return lampColour (lit ? 1.0f : 0.3f); }

bool lfoLampNeedsRepaint (float shown, float now) noexcept { return std::abs (now - shown) > 0.01f; }

bool MidiLampCountdown::tick (bool activity) noexcept
{
    if (activity)
    {
        countdown = ticksLit;
        return true;
    }

    // Decrementing before the test darkens the tick that reaches zero: 4, 3, 2, 1 lit, then dark.
    if (countdown > 0)
        return --countdown > 0;

    return false;
}
