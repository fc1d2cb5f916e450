#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <limits>

namespace vl::midi
{
/** The room a block's MIDI buffer reserves before processing: 16,384 three-byte messages
    (every key on every channel eight times over), so that a host's panic or a flood of
    note-offs allocates nothing on the audio thread. */
constexpr size_t reservedBlockBytes = 16384 * (sizeof (juce::int32) + sizeof (juce::uint16) + 3);

/** Adds events to a MIDI buffer whose events mostly come in time order, as a block's do.
    juce::MidiBuffer::addEvent searches the buffer from its start for every event it adds, so
    a block of N events costs N squared; here an event that is not earlier than the last one
    added goes straight to the end, and only an earlier one is searched for its place. The
    buffer holds the same events in the same order as addEvent would leave it. Nothing
    allocates while the buffer's reserved space lasts; the audio thread may use it. */
class TimeOrderedMidi
{
public:
    /** Appends to `buffer` from here on; the events it already holds are walked once. */
    explicit TimeOrderedMidi (juce::MidiBuffer& buffer) noexcept;

    /** As juce::MidiBuffer::addEvent. */
    void add (const juce::uint8* data, int maxBytes, int samplePosition);

private:
    juce::MidiBuffer& midi;
    int lastTime = std::numeric_limits<int>::min();
};
} // namespace vl::midi
