/*
 * Checks that TimeOrderedMidi, an appender over a juce::MidiBuffer, leaves exactly the bytes that
 * MidiBuffer::addEvent would leave for the same calls. It also checks that a long run of events
 * fits in space reserved beforehand. expectSameAsAddEvent feeds every event both to a plain buffer
 * and to one behind the appender, starting from the same contents, then compares the raw data. The
 * cases cover out-of-order times, trimmed lengths, messages of other sizes and buffers that
 * already hold events.
 */
#include "platform/midi/TimeOrderedMidi.h"

#include <gtest/gtest.h>

#include <vector>

using vl::midi::TimeOrderedMidi;

namespace
{
struct Event
{
    std::vector<juce::uint8> bytes;
    // The byte count the buffer may read. It can be more or fewer than the message's own length.
    int maxBytes;
    int time;
};

// What MidiBuffer::addEvent leaves, byte for byte, against what the appender leaves.
void expectSameAsAddEvent (const std::vector<Event>& events, const juce::MidiBuffer& start = {})
{
    // Both buffers start as copies of start, so any events it holds count on both sides.
    juce::MidiBuffer expected (start), actual (start);
    TimeOrderedMidi appender (actual);

    for (const auto& e : events)
    {
        expected.addEvent (e.bytes.data(), e.maxBytes, e.time);
        appender.add (e.bytes.data(), e.maxBytes, e.time);
    }

    // Comparing sizes first keeps std::equal from reading past the end of the shorter buffer.
    ASSERT_EQ (actual.data.size(), expected.data.size());
    EXPECT_TRUE (std::equal (actual.data.begin(), actual.data.end(), expected.data.begin()));
}
} // namespace

TEST (TimeOrderedMidi, LeavesWhatAddEventLeaves)
{
    // noteOff has status 0x81, so it sits on another channel than noteOn. pressure is a two-byte
    // message, so the cases mix lengths.
    const std::vector<juce::uint8> noteOn { 0x90, 60, 100 }, noteOff { 0x81, 60, 0 }, pressure { 0xd0, 30 };
    const std::vector<juce::uint8> sysex { 0xf0, 1, 2, 0xf7, 9 }, meta { 0xff, 0x2f, 0 }, clock { 0xf8 };

    const struct
    {
        const char* name;
        std::vector<Event> events;
    } cases[] = {
        { "rising times", { { noteOn, 3, 0 }, { pressure, 2, 5 }, { noteOff, 3, 9 } } },
        { "equal times keep their order", { { noteOn, 3, 4 }, { noteOff, 3, 4 }, { pressure, 2, 4 } } },
        { "an earlier event goes before later ones",
          { { noteOn, 3, 10 }, { noteOff, 3, 20 }, { pressure, 2, 15 }, { noteOn, 3, 0 }, { noteOff, 3, 20 } } },
        { "after an earlier one, later events append again", { { noteOn, 3, 10 }, { noteOff, 3, 2 }, { pressure, 2, 11 } } },
        { "room for more bytes than the message has", { { noteOn, 16, 1 }, { pressure, 16, 2 } } },
        { "fewer bytes than the message has", { { noteOn, 2, 1 }, { noteOff, 1, 2 } } },
        { "system exclusive, meta and real-time messages",
          { { noteOn, 3, 1 }, { sysex, 5, 2 }, { meta, 3, 3 }, { clock, 1, 3 } } },
        { "an event after a later one that went the slow way", { { noteOn, 3, 1 }, { sysex, 5, 10 }, { noteOff, 3, 5 } } },
        { "a stray data byte or nothing adds nothing", { { { 0x40, 1, 2 }, 3, 1 }, { noteOn, 0, 2 }, { noteOn, 3, 3 } } },
        { "negative times", { { noteOn, 3, -5 }, { noteOff, 3, -1 }, { pressure, 2, -3 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        expectSameAsAddEvent (c.events);
    }

    // A buffer that already holds events: the new ones go after its last, or among them.
    juce::MidiBuffer held;
    held.addEvent (noteOn.data(), 3, 7);
    held.addEvent (noteOn.data(), 3, 30);
    SCOPED_TRACE ("a buffer with events");
    // Times 30, 12 and 31 meet held events at 7 and 30. The first has a time equal to a held one,
    // the second falls between them, and the third is past the end.
    expectSameAsAddEvent ({ { noteOff, 3, 30 }, { pressure, 2, 12 }, { noteOff, 3, 31 } }, held);
}

TEST (TimeOrderedMidi, AFloodStaysInTheReservedSpace)
{
    juce::MidiBuffer midi;
    // Space is reserved up front. The storage pointer is then checked to show that the buffer
    // never reallocated.
    midi.ensureSize (vl::midi::reservedBlockBytes);
    const auto* storage = midi.data.begin();
    TimeOrderedMidi appender (midi);

    // Every key on every channel eight times over, in time order through a block.
    for (int i = 0; i < 16384; ++i)
    {
        // i / 128 picks the channel, wrapping every 16, and i % 128 picks the key. 16384 = 128
        // keys * 16 channels * 8.
        const juce::uint8 off[] { (juce::uint8) (0x80 | (i / 128) % 16), (juce::uint8) (i % 128), 0 };
        // Times rise by one every 64 events, so the last event, i = 16383, lands at 255 and no
        // event goes backwards.
        appender.add (off, 3, i / 64);
    }

    EXPECT_EQ (midi.getNumEvents(), 16384);
    EXPECT_EQ (midi.data.begin(), storage);
    EXPECT_EQ (midi.getLastEventTime(), 16383 / 64);
}
