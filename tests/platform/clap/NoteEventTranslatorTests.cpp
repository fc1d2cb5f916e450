/*
 * Tests the translator that turns CLAP note, note-expression and MIDI events into JUCE MIDI. Each
 * test feeds event headers through translate into a TimeOrderedMidi over a MidiBuffer, then
 * compares a text rendering of that buffer with an expected string. The translator remembers which
 * notes are held, so later wildcard offs end only what is still sounding and never end a note
 * twice.
 */
#include "platform/clap/NoteEventTranslator.h"
#include "tests/platform/clap/ClapFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using vl::clap::NoteEventTranslator;

namespace
{
// Builds a note event at time 0. With the defaults, note id is -1 and velocity 0.5, which appears
// as 64 in the expected strings.
clap_event_note_t note (uint16_t type, int16_t channel, int16_t key, int32_t noteId = -1, double velocity = 0.5)
{
    return ombrex::test::makeNote (type, 0, key, velocity, channel, noteId);
}

// Note id is -1, so the translator must find the note by channel and key, or by key alone when the
// channel is -1.
clap_event_note_expression_t expression (int32_t id, int16_t channel, int16_t key, double value)
{
    clap_event_note_expression_t e {};
    e.header = { sizeof (e), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_NOTE_EXPRESSION, 0 };
    e.expression_id = id;
    e.note_id = -1;
    e.port_index = 0;
    e.channel = channel;
    e.key = key;
    e.value = value;
    return e;
}

// The buffer as "note-on 0 60 64, note-off 1 62 0, ..." (channel 0-based).
std::string describe (const juce::MidiBuffer& midi)
{
    // Channels print 0-based by subtracting 1 from JUCE's 1-based channel. Any other message kind
    // prints "other", so a stray message still fails the comparison.
    std::string text;
    for (const auto metadata : midi)
    {
        const auto m = metadata.getMessage();
        if (! text.empty())
            text += ", ";
        if (m.isNoteOn())
            text += "on " + std::to_string (m.getChannel() - 1) + " " + std::to_string (m.getNoteNumber()) + " "
                    + std::to_string (m.getVelocity());
        else if (m.isNoteOff())
            text += "off " + std::to_string (m.getChannel() - 1) + " " + std::to_string (m.getNoteNumber());
        else if (m.isChannelPressure())
            text += "pressure " + std::to_string (m.getChannel() - 1) + " " + std::to_string (m.getChannelPressureValue());
        else if (m.isPitchWheel())
            text += "bend " + std::to_string (m.getChannel() - 1) + " " + std::to_string (m.getPitchWheelValue());
        else
            text += "other";
    }
    return text;
}
} // namespace

TEST (NoteEventTranslator, NotesAndWildcards)
{
    struct Case
    {
        const char* name;
        std::vector<clap_event_note_t> events;
        const char* expected;
    };

    // Velocity 0 becomes 1 because a MIDI note-on with velocity 0 would be read as a note-off.
    // Velocity 7.0 clamps to 127. In the last-but-one case, the wildcard off ends notes in
    // channel-then-key order (2 0, 2 127, 15 63, 15 64), not in the order they began. The second
    // wildcard off finds nothing left to end.
    const Case cases[] = {
        { "plain on and off", { note (CLAP_EVENT_NOTE_ON, 0, 60), note (CLAP_EVENT_NOTE_OFF, 0, 60) },
          "on 0 60 64, off 0 60" },
        { "velocity 0 still sounds", { note (CLAP_EVENT_NOTE_ON, 3, 10, -1, 0.0) }, "on 3 10 1" },
        { "velocity above 1 is clamped", { note (CLAP_EVENT_NOTE_ON, 0, 10, -1, 7.0) }, "on 0 10 127" },
        { "NaN velocity is ignored", { note (CLAP_EVENT_NOTE_ON, 0, 10, -1, std::nan ("")) }, "" },
        { "out-of-range key and channel are ignored",
          { note (CLAP_EVENT_NOTE_ON, 0, 128), note (CLAP_EVENT_NOTE_ON, 16, 1), note (CLAP_EVENT_NOTE_ON, -1, 60) }, "" },
        { "off with key -1 ends the channel's notes",
          { note (CLAP_EVENT_NOTE_ON, 0, 60), note (CLAP_EVENT_NOTE_ON, 0, 64), note (CLAP_EVENT_NOTE_ON, 1, 67),
            note (CLAP_EVENT_NOTE_OFF, 0, -1) },
          "on 0 60 64, on 0 64 64, on 1 67 64, off 0 60, off 0 64" },
        { "choke with every wildcard ends everything",
          { note (CLAP_EVENT_NOTE_ON, 0, 60), note (CLAP_EVENT_NOTE_ON, 5, 61), note (CLAP_EVENT_NOTE_CHOKE, -1, -1) },
          "on 0 60 64, on 5 61 64, off 0 60, off 5 61" },
        { "off by note id alone",
          { note (CLAP_EVENT_NOTE_ON, 0, 60, 11), note (CLAP_EVENT_NOTE_ON, 0, 62, 12),
            note (CLAP_EVENT_NOTE_OFF, -1, -1, 12) },
          "on 0 60 64, on 0 62 64, off 0 62" },
        { "a wildcard off with nothing held adds nothing", { note (CLAP_EVENT_NOTE_OFF, -1, -1) }, "" },
        { "off with channel -1 ends that key on every channel",
          { note (CLAP_EVENT_NOTE_ON, 0, 64), note (CLAP_EVENT_NOTE_ON, 9, 64), note (CLAP_EVENT_NOTE_ON, 9, 65),
            note (CLAP_EVENT_NOTE_OFF, -1, 64) },
          "on 0 64 64, on 9 64 64, on 9 65 64, off 0 64, off 9 64" },
        { "every wildcard ends keys on both sides of 64 and the last channel, by channel and key",
          { note (CLAP_EVENT_NOTE_ON, 15, 64), note (CLAP_EVENT_NOTE_ON, 15, 63), note (CLAP_EVENT_NOTE_ON, 2, 127),
            note (CLAP_EVENT_NOTE_ON, 2, 0), note (CLAP_EVENT_NOTE_OFF, -1, -1), note (CLAP_EVENT_NOTE_OFF, -1, -1) },
          "on 15 64 64, on 15 63 64, on 2 127 64, on 2 0 64, off 2 0, off 2 127, off 15 63, off 15 64" },
        { "an ended note is not ended twice",
          { note (CLAP_EVENT_NOTE_ON, 0, 60), note (CLAP_EVENT_NOTE_OFF, 0, 60), note (CLAP_EVENT_NOTE_OFF, -1, -1) },
          "on 0 60 64, off 0 60" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh translator per case keeps one case's held notes out of the next.
        NoteEventTranslator translator;
        juce::MidiBuffer midi;
        vl::midi::TimeOrderedMidi out (midi);
        for (const auto& e : c.events)
            translator.translate (e.header, 0, out);
        EXPECT_EQ (describe (midi), c.expected);
    }
}

TEST (NoteEventTranslator, ExpressionsMidiAndForeignEvents)
{
    NoteEventTranslator translator;
    juce::MidiBuffer midi;
    vl::midi::TimeOrderedMidi out (midi);
    translator.translate (note (CLAP_EVENT_NOTE_ON, 2, 60).header, 0, out);
    // Pressure 1.0 becomes channel pressure 127 on the held note's channel, 2.
    translator.translate (expression (CLAP_NOTE_EXPRESSION_PRESSURE, -1, 60, 1.0).header, 1, out); // found by key
    translator.translate (expression (CLAP_NOTE_EXPRESSION_TUNING, 2, 60, 48.0).header, 2, out);
    // Tunings far beyond the wheel's reach clamp to its ends: 48 gives 16383, and -500 gives 0.
    translator.translate (expression (CLAP_NOTE_EXPRESSION_TUNING, 2, 60, -500.0).header, 3, out);
    // NaN pressure and the brightness expression add no message.
    translator.translate (expression (CLAP_NOTE_EXPRESSION_PRESSURE, 2, 60, std::nan ("")).header, 4, out);
    translator.translate (expression (CLAP_NOTE_EXPRESSION_BRIGHTNESS, 2, 60, 0.5).header, 4, out);
    EXPECT_EQ (describe (midi), "on 2 60 64, pressure 2 127, bend 2 16383, bend 2 0");

    // The buffer is emptied, but the translator still holds the CLAP note on channel 2, key 60.
    midi.clear();
    vl::midi::TimeOrderedMidi cleared (midi);
    clap_event_midi_t m {};
    m.header = { sizeof (m), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI, 0 };
    // Status 0x91 is a note-on on channel index 1, here key 40 with velocity 100.
    m.data[0] = 0x91;
    m.data[1] = 40;
    m.data[2] = 100;
    translator.translate (m.header, 0, cleared);
    m.data[0] = 0xf0; // a system-exclusive start in a short message: dropped
    translator.translate (m.header, 0, cleared);
    m.data[0] = 0x91;
    // A MIDI event on any port but 0 is dropped.
    m.port_index = 3; // not our port
    translator.translate (m.header, 0, cleared);

    auto foreign = note (CLAP_EVENT_NOTE_ON, 0, 70);
    // An event outside the core event space is ignored.
    foreign.header.space_id = 9;
    translator.translate (foreign.header, 0, cleared);
    auto truncated = note (CLAP_EVENT_NOTE_ON, 0, 71);
    // A header smaller than a note event is dropped before its fields are read.
    truncated.header.size = 20;
    translator.translate (truncated.header, 0, cleared);

    // The MIDI note-on is held too: a wildcard off ends it with the CLAP note.
    translator.translate (note (CLAP_EVENT_NOTE_OFF, -1, -1).header, 0, cleared);
    // Only the first MIDI message got through. The wildcard off then ends it and the earlier CLAP
    // note, in channel order.
    EXPECT_EQ (describe (midi), "on 1 40 100, off 1 40, off 2 60");
}
