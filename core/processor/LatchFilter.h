#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <utility>
#include <vector>

/** The (MIDI channel 1-16, note 0-127) pairs that LATCH holds, oldest first. */
using LatchedNoteList = std::vector<std::pair<int, int>>;

/** The MIDI pre-pass of the block function: copies the host's events into `out`, applying
    the channel filter and LATCH.

    - With latch off, every listed note first gets a note-off at sample 0 and the list empties.
    - All notes off (CC 123) and all sound off (CC 120) empty the list and pass.
    - With latch on, a note-on for a listed pair removes it and becomes a note-off at the same
      position; a note-on for an unlisted pair is listed and passes. A release (note-off or
      note-on with velocity 0) of a listed pair is dropped, so the note keeps sounding; a release
      of an unlisted pair passes, so keys held before LATCH was switched on end normally.
    - A channel filter above 0 drops channel messages of every other channel.

    `out` is not cleared first. Nothing allocates while `latched` and `out` stay within their
    capacity, and events in time order cost no search of `out`. */
void filterHostMidi (const juce::MidiBuffer& in,
                     juce::MidiBuffer& out,
                     LatchedNoteList& latched,
                     bool latchOn,
                     int channelFilter);

/** True for all notes off (controller 123) or all sound off (controller 120) on any channel. */
bool isAllNotesOrSoundOff (const juce::uint8* data, int numBytes) noexcept;
