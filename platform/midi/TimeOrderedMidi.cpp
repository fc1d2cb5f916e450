#include "platform/midi/TimeOrderedMidi.h"

#include <cstring>

namespace vl::midi
{
TimeOrderedMidi::TimeOrderedMidi (juce::MidiBuffer& buffer) noexcept : midi (buffer)
{
    if (! midi.isEmpty())
        lastTime = midi.getLastEventTime();
}

void TimeOrderedMidi::add (const juce::uint8* data, int maxBytes, int samplePosition)
{
    const auto status = maxBytes > 0 ? data[0] : 0;

    // Channel messages only: the buffer's own rules measure system and meta messages.
    if (samplePosition < lastTime || status < 0x80 || status >= 0xf0)
    {
        midi.addEvent (data, maxBytes, samplePosition);

        if (! midi.isEmpty())
            lastTime = std::max (lastTime, samplePosition);
        return;
    }

    const auto length = std::min (maxBytes, juce::MidiMessage::getMessageLengthFromFirstByte (status));
    const auto time = (juce::int32) samplePosition;
    const auto size = (juce::uint16) length;

    // The buffer's layout, as addEvent writes it: the time, the size, then the bytes.
    auto& bytes = midi.data;
    const auto at = bytes.size();
    bytes.resize (at + (int) (sizeof (time) + sizeof (size)) + length);

    auto* d = bytes.begin() + at;
    std::memcpy (d, &time, sizeof (time));
    std::memcpy (d + sizeof (time), &size, sizeof (size));
    std::memcpy (d + sizeof (time) + sizeof (size), data, (size_t) length);
    lastTime = samplePosition;
}
} // namespace vl::midi
