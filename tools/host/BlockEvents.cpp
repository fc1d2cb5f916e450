/*
 * Turns one timed note or parameter change into a CLAP event at a sample offset in the block and
 * appends it. A parameter change becomes a param-value event. A note becomes a raw MIDI message
 * when asMidi is set, and a CLAP note event otherwise.
 */
#include "tools/host/BlockEvents.h"

#include <algorithm>
#include <cmath>

namespace ombrex::host
{
void BlockEvents::add (const TimedEvent& t, uint32_t offset)
{
    EventStorage s {};
    if (t.kind == TimedEvent::Kind::param)
    {
        // The -1 note id, port, channel and key are CLAP wildcards, so the value applies to the
        // parameter as a whole.
        s.param.header = { sizeof (clap_event_param_value_t), offset, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
        s.param.param_id = t.paramId;
        s.param.cookie = nullptr;
        s.param.note_id = -1;
        s.param.port_index = -1;
        s.param.channel = -1;
        s.param.key = -1;
        s.param.value = t.value;
    }
    else if (t.asMidi)
    {
        const bool on = t.kind == TimedEvent::Kind::noteOn;
        s.midi.header = { sizeof (clap_event_midi_t), offset, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI, 0 };
        s.midi.port_index = 0;
        // The status byte is note-on 0x90 or note-off 0x80 ORed with the channel in its low four
        // bits.
        s.midi.data[0] = uint8_t ((on ? 0x90 : 0x80) | t.channel);
        s.midi.data[1] = uint8_t (t.key);
        // For example, a velocity of 0.8 gives lround(101.6) = 102, and 0.0 is clamped up to 1 so
        // a note-on is never sent with velocity zero. Note-offs always carry 64.
        s.midi.data[2] = uint8_t (on ? std::clamp (int (std::lround (t.velocity * 127.0)), 1, 127) : 64);
    }
    else
    {
        const uint16_t type = t.kind == TimedEvent::Kind::noteOn ? CLAP_EVENT_NOTE_ON : CLAP_EVENT_NOTE_OFF;
        s.note.header = { sizeof (clap_event_note_t), offset, CLAP_CORE_EVENT_SPACE_ID, type, 0 };
        s.note.note_id = -1;
        s.note.port_index = 0;
        s.note.channel = int16_t (t.channel);
        s.note.key = int16_t (t.key);
        s.note.velocity = t.velocity;
    }
    events.push_back (s);
}
} // namespace ombrex::host
