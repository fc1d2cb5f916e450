#pragma once

#include "core/expression/MpeNoteTracker.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** The rules behind the processor's note expression, as plain functions over the MPE types
    so that they can be checked without an instance. */
namespace vl::expression
{
/** The bend of a note in semitones. Without the override: the instrument's total bend (the
    note's own and its master channel's, under the zone layout or the legacy range). With the
    override: the note's own 14-bit bend alone, scaled so that 0 gives -range, 8192 gives 0
    and 16383 gives +range. */
float pitchBendSemitones (const juce::MPENote& note, bool overrideOn, int overrideRange) noexcept;

/** Puts the instrument into MPE mode (a lower zone of 15 member channels, a per-note bend
    range of 48 and a master range of 2 semitones) or into legacy mode over channels 1-16
    with a range of 2 semitones. A change releases every note the instrument holds; when the
    instrument is in the asked-for mode already nothing happens, so no sounding note is cut. */
void setMpeMode (MpeNoteTracker& instrument, bool mpeMode);
} // namespace vl::expression
