#pragma once

#include <juce_graphics/juce_graphics.h>

/** The panel's three lamps: their colours and the rules that light them. */

/** `paletteRed` with its brightness scaled by `factor` (capped at 1), alpha kept. */
juce::Colour lampColour (float brightnessFactor);

/** The LFO lamp for an LFO value in -1..1: 0.35 of the red's brightness at -1, all of it at 1. */
juce::Colour lfoLampColour (float lfoValue);

/** The MIDI and MTS lamps: full brightness when lit, 0.3 when not. */
juce::Colour indicatorLampColour (bool lit);

/** The LFO lamp is repainted only when the value moved by more than 0.01 from the one shown. */
bool lfoLampNeedsRepaint (float shown, float now) noexcept;

/** The MIDI lamp: a block with MIDI lights it for the tick that sees it and the four after. */
class MidiLampCountdown
{
public:
    static constexpr int ticksLit = 5;

    /** One timer tick; `activity` is whether MIDI arrived since the last one. Returns whether
        the lamp is lit for this tick. */
    bool tick (bool activity) noexcept;

private:
    int countdown = 0;
};
