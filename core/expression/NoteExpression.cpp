#include "core/expression/NoteExpression.h"

namespace vl::expression
{
namespace
{
juce::MPEZoneLayout mpeZoneLayout()
{
    return juce::MPEZoneLayout (juce::MPEZone (juce::MPEZone::Type::lower, 15, 48, 2));
}
} // namespace

float pitchBendSemitones (const juce::MPENote& note, bool overrideOn, int overrideRange) noexcept
{
    if (! overrideOn)
        return (float) note.totalPitchbendInSemitones;

    const int v = note.pitchbend.as14BitInt();
    const auto range = (float) overrideRange;

    // The two halves scale differently (8192 steps below the centre, 8191 above) so that
    // both ends of the 14-bit range reach the full bend.
    if (v < 8192)
        return ((float) v / 8192.0f - 1.0f) * range;

    return ((float) (v - 8192) / 8191.0f) * range;
}

void setMpeMode (MpeNoteTracker& instrument, bool mpeMode)
{
    if (mpeMode)
    {
        const auto layout = mpeZoneLayout();

        if (instrument.isLegacyModeEnabled() || instrument.getZoneLayout() != layout)
            instrument.setZoneLayout (layout);
    }
    else
    {
        instrument.enableLegacyMode (2, juce::Range<int> (1, 17));
    }
}
} // namespace vl::expression
