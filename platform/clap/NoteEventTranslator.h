#pragma once

#include "platform/clap/abi/Events.h"
#include "platform/midi/TimeOrderedMidi.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace vl::clap
{
/** Turns the host's note, note-expression and MIDI events into MIDI messages. It keeps the
    notes it has started, so that a note-off or choke with wildcards (note id, key or channel
    -1) ends every note it matches, and a note expression without a channel reaches the
    channels of the notes it names. Pressure becomes channel pressure, tuning becomes
    the channel's pitch bend (over +-48 semitones, the MPE note range). Audio thread;
    never allocates beyond the buffer's reserved space, and the host's events, which come in
    time order, cost no search of the buffer. */
class NoteEventTranslator
{
public:
    /** Adds the MIDI form of one event at the sample offset; events of other kinds, on other
        ports or with out-of-range keys, channels or non-finite values add nothing. */
    void translate (const clap_event_header_t& event, int sampleOffset, vl::midi::TimeOrderedMidi& midi);

    /** Forgets every started note (on activation and reset). */
    void reset();

    static constexpr double tuningBendRangeSemitones = 48.0;

private:
    void noteOn (const clap_event_note_t& note, int offset, vl::midi::TimeOrderedMidi& midi);
    void noteOff (const clap_event_note_t& note, uint8_t velocity, int offset, vl::midi::TimeOrderedMidi& midi);
    void noteExpression (const clap_event_note_expression_t& expression, int offset, vl::midi::TimeOrderedMidi& midi);
    void midiMessage (const clap_event_midi_t& event, int offset, vl::midi::TimeOrderedMidi& midi);
    void track (int channel, int key, bool on, int32_t noteId);

    /** Channels (bit per channel) of the started notes matching the three selectors. */
    uint16_t matchingChannels (int32_t noteId, int channel, int key) const;

    /** Calls visit (channel, key) for every started note that the selectors (-1: any) match,
        by channel and then key. It visits only the sounding notes, so that a wildcard costs
        little however many arrive in a block; visit may end the note it is given. */
    template <typename Visit>
    void forEachMatchingNote (int32_t noteId, int channel, int key, Visit&& visit) const;

    // The started notes: one bit per key (two words per channel), one bit per channel that
    // has any, and each started note's id (-1 for none).
    std::array<std::array<uint64_t, 2>, 16> soundingKeys {};
    uint16_t soundingChannels = 0;
    std::array<std::array<int32_t, 128>, 16> noteIds {};
};
} // namespace vl::clap
