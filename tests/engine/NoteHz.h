#pragma once

#include <cmath>

/** The frequency of a MIDI note in twelve-tone equal temperament, A4 (69) = 440 Hz. */
inline float noteHz (int note)
{
    return 440.0f * std::pow (2.0f, float (note - 69) / 12.0f);
}
