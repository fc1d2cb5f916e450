/*
 * Copies a block of host MIDI into the processing buffer, applying the channel filter and LATCH by
 * reading raw status bytes. Output goes through TimeOrderedMidi. Latched pairs are kept in a plain
 * vector and searched linearly; since each pair can be listed only once, the list holds at most 16
 * × 128 entries.
 */
#include "core/processor/LatchFilter.h"

#include "platform/midi/TimeOrderedMidi.h"

#include <algorithm>

namespace
{
bool isChannelMessage (const juce::uint8* data, int numBytes) noexcept
{
    // Status bytes 0xF0 to 0xFF (system messages) carry no channel, so the channel filter lets
    // them through.
    return numBytes > 0 && (data[0] & 0xF0) != 0xF0;
}

// The low nibble 0-15 maps to channels 1-16, the numbering used in LatchedNoteList and by the
// channel filter.
int channelOf (const juce::uint8* data) noexcept { return (data[0] & 0x0F) + 1; }

bool isNoteOn (const juce::uint8* data, int numBytes) noexcept
{
    // A note-on with velocity 0 is a release, not a note-on; isNoteRelease takes that case.
    return numBytes >= 3 && (data[0] & 0xF0) == 0x90 && data[2] > 0;
}

bool isNoteRelease (const juce::uint8* data, int numBytes) noexcept
{
    if (numBytes < 3)
        return false;

    const auto status = data[0] & 0xF0;
    return status == 0x80 || (status == 0x90 && data[2] == 0);
}

void addNoteOff (vl::midi::TimeOrderedMidi& out, int channel, int note, int position)
{
    // The channel is clamped to the 0-15 nibble, so channel 3 and note 60 give the bytes 0x82, 60,
    // 0.
    const juce::uint8 noteOff[3] { (juce::uint8) (0x80 | juce::jlimit (0, 15, channel - 1)),
                                   (juce::uint8) (note & 0x7F),
                                   0 };
    out.add (noteOff, 3, position);
}
} // namespace

bool isAllNotesOrSoundOff (const juce::uint8* data, int numBytes) noexcept
{
    return numBytes >= 2 && (data[0] & 0xF0) == 0xB0 && (data[1] == 123 || data[1] == 120);
}

void filterHostMidi (const juce::MidiBuffer& in,
                     juce::MidiBuffer& outBuffer,
                     LatchedNoteList& latched,
                     bool latchOn,
                     int channelFilter)
{
    vl::midi::TimeOrderedMidi out (outBuffer);

    // Turning latch off releases every held note at sample 0, ahead of any of this block's host
    // events.
    if (! latchOn && ! latched.empty())
    {
        for (const auto& [channel, note] : latched)
            addNoteOff (out, channel, note, 0);

        latched.clear();
    }

    for (const auto event : in)
    {
        const auto* data = event.data;
        const auto size = event.numBytes;
        const auto position = event.samplePosition;

        if (channelFilter > 0 && isChannelMessage (data, size) && channelOf (data) != channelFilter)
            continue;

        // All-notes-off is checked before the latch step, so it empties the list even while latch
        // is on.
        if (isAllNotesOrSoundOff (data, size))
        {
            latched.clear();
            out.add (data, size, position);
            continue;
        }

        if (latchOn && (isNoteOn (data, size) || isNoteRelease (data, size)))
        {
            const std::pair<int, int> key { channelOf (data), data[1] & 0x7F };
            const auto listed = std::find (latched.begin(), latched.end(), key);

            if (isNoteOn (data, size))
            {
                if (listed != latched.end())
                {
                    // Pressing a latched key again toggles it off. Its note-on is replaced by a
                    // note-off at the same position.
                    latched.erase (listed);
                    addNoteOff (out, key.first, key.second, position);
                    continue;
                }

                latched.push_back (key);
            }
            else if (listed != latched.end())
            {
                // Dropping the release of a latched pair keeps that note sounding.
                continue;
            }
        }

        out.add (data, size, position);
    }
}
