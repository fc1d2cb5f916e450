#pragma once

#include <juce_core/juce_core.h>

namespace vl
{
/** The eighteen tempo divisions of a synced LFO rate, longest first, built once when the
    library is loaded and shared by every parameter. The names keep their trailing blanks
    ("2/1  ", "1/16T"), so they line up in a fixed-width display. */
extern const juce::StringArray syncDivisionNames;

/** LFO cycles per quarter note of each division, in the order of `syncDivisionNames`
    (the reciprocal of the division's length in quarter notes). */
extern const juce::Array<float> syncDivisionMultipliers;
} // namespace vl
