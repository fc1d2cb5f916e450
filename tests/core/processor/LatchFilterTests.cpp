/*
 * Table-driven tests for filterHostMidi, which reads a host MIDI buffer into an output buffer
 * while updating a list of latched notes. Each case supplies the list before the call, the latch
 * switch, a channel filter and input events; the test runs them once and compares the output
 * events and the list afterwards. toBuffer and fromBuffer turn the case's plain byte vectors into
 * a juce::MidiBuffer and back, so the tables stay literal. Each case's name also becomes its test
 * name.
 */
#include "core/processor/LatchFilter.h"

#include <gtest/gtest.h>

#include <cctype>
#include <vector>

namespace
{
// Bytes are held as ints so the table literals stay short; they are narrowed to MIDI bytes in
// toBuffer.
struct Event
{
    std::vector<int> bytes;
    int position;

    bool operator== (const Event& other) const { return bytes == other.bytes && position == other.position; }
};

// Prints the bytes in hex for failure messages, then restores decimal output for the sample
// position.
std::ostream& operator<< (std::ostream& os, const Event& e)
{
    os << "{";
    for (auto b : e.bytes)
        os << std::hex << b << " ";
    return os << std::dec << "@" << e.position << "}";
}

struct LatchCase
{
    const char* name;
    // The table writes entries as {channel, note} with 1-based channels: a press on status 0x91
    // lists {2, 60}.
    LatchedNoteList listedBefore;
    bool latchOn;
    // The table uses 0 for no filtering; 3 keeps status 0x92 (channel 3), drops 0x91, and still
    // passes the system message 0xF8.
    int channelFilter;
    std::vector<Event> input;
    std::vector<Event> expectedOutput;
    LatchedNoteList listedAfter;
};

// Makes gtest print a case by its name rather than by its raw bytes.
void PrintTo (const LatchCase& c, std::ostream* os) { *os << c.name; }

juce::MidiBuffer toBuffer (const std::vector<Event>& events)
{
    juce::MidiBuffer buffer;
    for (const auto& e : events)
    {
        std::vector<juce::uint8> bytes (e.bytes.begin(), e.bytes.end());
        buffer.addEvent (bytes.data(), (int) bytes.size(), e.position);
    }
    return buffer;
}

std::vector<Event> fromBuffer (const juce::MidiBuffer& buffer)
{
    std::vector<Event> events;
    for (const auto m : buffer)
        events.push_back ({ std::vector<int> (m.data, m.data + m.numBytes), m.samplePosition });
    return events;
}

// Worked traces from the cases: a note-on with velocity 0 counts as a release; with latch off,
// listed channels are clamped to 1..16, so {16,61} and {17,63} both come out as 0x8F and {0,62} as
// 0x80; an all-sound-off empties the list, and the note-on at sample 9 then lists {1,60} again.
const LatchCase latchCases[] = {
    { "latch off passes notes", {}, false, 0,
      { { { 0x90, 60, 100 }, 3 }, { { 0x80, 60, 0 }, 9 } },
      { { { 0x90, 60, 100 }, 3 }, { { 0x80, 60, 0 }, 9 } }, {} },
    { "press with latch on lists the note and passes", {}, true, 0,
      { { { 0x91, 60, 100 }, 10 } },
      { { { 0x91, 60, 100 }, 10 } }, { { 2, 60 } } },
    { "release of a listed note is dropped", { { 1, 60 } }, true, 0,
      { { { 0x80, 60, 64 }, 5 }, { { 0x90, 60, 0 }, 6 } },
      {}, { { 1, 60 } } },
    { "pressing a listed note again becomes its note-off", { { 1, 60 }, { 1, 64 } }, true, 0,
      { { { 0x90, 60, 90 }, 7 } },
      { { { 0x80, 60, 0 }, 7 } }, { { 1, 64 } } },
    { "press, release, press again in one block", {}, true, 0,
      { { { 0x90, 62, 100 }, 1 }, { { 0x80, 62, 0 }, 20 }, { { 0x90, 62, 100 }, 40 } },
      { { { 0x90, 62, 100 }, 1 }, { { 0x80, 62, 0 }, 40 } }, {} },
    { "release of an unlisted note passes", { { 1, 60 } }, true, 0,
      { { { 0x80, 61, 0 }, 2 } },
      { { { 0x80, 61, 0 }, 2 } }, { { 1, 60 } } },
    { "same note on another channel is another pair", { { 1, 60 } }, true, 0,
      { { { 0x92, 60, 100 }, 0 } },
      { { { 0x92, 60, 100 }, 0 } }, { { 1, 60 }, { 3, 60 } } },
    { "latch off releases every listed note at sample 0, channel clamped",
      { { 1, 60 }, { 16, 61 }, { 0, 62 }, { 17, 63 } }, false, 0,
      { { { 0x90, 70, 100 }, 30 } },
      { { { 0x80, 60, 0 }, 0 }, { { 0x8F, 61, 0 }, 0 }, { { 0x80, 62, 0 }, 0 }, { { 0x8F, 63, 0 }, 0 },
        { { 0x90, 70, 100 }, 30 } }, {} },
    { "all notes off with latch on empties the list and passes", { { 1, 60 }, { 2, 61 } }, true, 0,
      { { { 0xB0, 123, 0 }, 4 } },
      { { { 0xB0, 123, 0 }, 4 } }, {} },
    { "all sound off with latch on empties the list and passes", { { 1, 60 } }, true, 0,
      { { { 0xB5, 120, 0 }, 8 }, { { 0x90, 60, 100 }, 9 } },
      { { { 0xB5, 120, 0 }, 8 }, { { 0x90, 60, 100 }, 9 } }, { { 1, 60 } } },
    { "other events pass with latch on", { { 1, 60 } }, true, 0,
      { { { 0xE0, 0, 64 }, 1 }, { { 0xD0, 50 }, 2 }, { { 0xB0, 1, 20 }, 3 } },
      { { { 0xE0, 0, 64 }, 1 }, { { 0xD0, 50 }, 2 }, { { 0xB0, 1, 20 }, 3 } }, { { 1, 60 } } },
    { "channel filter drops other channels' messages only", {}, false, 3,
      { { { 0x91, 60, 100 }, 0 }, { { 0x92, 61, 100 }, 1 }, { { 0xF8 }, 2 } },
      { { { 0x92, 61, 100 }, 1 }, { { 0xF8 }, 2 } }, {} },
};

class LatchFilterCases : public testing::TestWithParam<LatchCase>
{
};

TEST_P (LatchFilterCases, FiltersAndUpdatesTheList)
{
    const auto& c = GetParam();
    // A copy, because filterHostMidi updates the list in place and the case itself is const.
    auto listed = c.listedBefore;
    juce::MidiBuffer out;

    filterHostMidi (toBuffer (c.input), out, listed, c.latchOn, c.channelFilter);

    EXPECT_EQ (fromBuffer (out), c.expectedOutput);
    EXPECT_EQ (listed, c.listedAfter);
}

// gtest parameter names may hold only letters, digits and underscores, so every other character of
// a case name becomes '_'.
INSTANTIATE_TEST_SUITE_P (Latch, LatchFilterCases, testing::ValuesIn (latchCases),
                          [] (const auto& info)
                          {
                              std::string name;
                              for (const char* p = info.param.name; *p != 0; ++p)
                                  name += std::isalnum ((unsigned char) *p) ? *p : '_';
                              return name;
                          });
} // namespace
