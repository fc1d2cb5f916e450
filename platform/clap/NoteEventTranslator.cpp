/*
 * Translates CLAP core note, note-expression and MIDI events into short MIDI messages at a sample
 * offset. It tracks which keys sound so that note-offs and expressions with -1 selectors can find
 * their notes. soundingKeys holds two 64-bit words per channel (128 keys), soundingChannels holds
 * one bit per channel with any key down, and noteIds holds the id each key was started with. track
 * keeps all three in step.
 */
#include "platform/clap/NoteEventTranslator.h"

#include <algorithm>
#include <cmath>

namespace vl::clap
{
namespace
{
    template <typename Event>
    const Event* as (const clap_event_header_t& header)
    {
        // An event whose header size is shorter than Event gives null, and translate then skips
        // it.
        return header.size >= sizeof (Event) ? reinterpret_cast<const Event*> (&header) : nullptr;
    }

    bool validChannel (int channel) { return channel >= 0 && channel < 16; }
    bool validKey (int key) { return key >= 0 && key < 128; }

    // Our one note port has index 0; -1 addresses every port.
    bool ourPort (int portIndex) { return portIndex == 0 || portIndex == -1; }

    // Clamps to 0..1, scales and rounds: 0.5 gives lround(63.5) = 64, and 1.0 gives 127. Every
    // caller passes only finite values.
    uint8_t toSevenBits (double unit) { return (uint8_t) std::lround (std::clamp (unit, 0.0, 1.0) * 127.0); }

    void add (vl::midi::TimeOrderedMidi& midi, int offset, uint8_t status, uint8_t data1, uint8_t data2)
    {
        const uint8_t bytes[] = { status, data1, data2 };
        // The status byte sets the length, so channel pressure (0xd0) sends two bytes and drops
        // the padding data2.
        midi.add (bytes, juce::MidiMessage::getMessageLengthFromFirstByte (status), offset);
    }

    // Whether a started note (its id, channel and key) is named by selectors where -1 means any.
    bool selects (int32_t noteId, int channel, int key, int32_t heldId, int heldChannel, int heldKey)
    {
        return (noteId == -1 || noteId == heldId) && (channel == -1 || channel == heldChannel)
               && (key == -1 || key == heldKey);
    }

    // Length of a complete short MIDI message; 0 for system exclusive and stray data bytes.
    int shortMessageLength (uint8_t status)
    {
        // Bytes below 0x80 are data, not status, and 0xf0 and 0xf7 frame system exclusive, which
        // is no short message.
        if (status < 0x80 || status == 0xf0 || status == 0xf7)
            return 0;

        return juce::MidiMessage::getMessageLengthFromFirstByte (status);
    }
} // namespace

void NoteEventTranslator::reset()
{
    // Only the sounding bits are cleared: each stale noteIds entry is overwritten when its key
    // next starts.
    for (auto& channel : soundingKeys)
        channel.fill (0);

    soundingChannels = 0;
}

template <typename Visit>
void NoteEventTranslator::forEachMatchingNote (int32_t noteId, int channel, int key, Visit&& visit) const
{
    // Copies of the bits, so that a visit that ends its note leaves the walk as it was.
    for (auto channels = (uint32_t) soundingChannels; channels != 0; channels &= channels - 1)
    {
        // Lowest channel still set; for example, soundingChannels 0b1010 visits channel 1, then
        // channel 3.
        const auto c = __builtin_ctz (channels);
        const auto keyWords = soundingKeys[(size_t) c];

        for (size_t word = 0; word < keyWords.size(); ++word)
        {
            for (auto keys = keyWords[word]; keys != 0; keys &= keys - 1)
            {
                // Word 1, bit 5 gives key 69.
                const auto k = (int) word * 64 + __builtin_ctzll (keys);

                // Keys started by raw MIDI carry id -1, so a selector naming a specific id never
                // matches them, while a -1 selector matches any note.
                if (selects (noteId, channel, key, noteIds[(size_t) c][(size_t) k], c, k))
                    visit (c, k);
            }
        }
    }
}

void NoteEventTranslator::translate (const clap_event_header_t& event, int offset, vl::midi::TimeOrderedMidi& midi)
{
    // Events outside the core space are ignored.
    if (event.space_id != CLAP_CORE_EVENT_SPACE_ID)
        return;

    switch (event.type)
    {
        case CLAP_EVENT_NOTE_ON:
            if (auto* note = as<clap_event_note_t> (event))
                noteOn (*note, offset, midi);
            break;

        case CLAP_EVENT_NOTE_OFF:
            if (auto* note = as<clap_event_note_t> (event))
                noteOff (*note, std::isfinite (note->velocity) ? toSevenBits (note->velocity) : 0, offset, midi);
            break;

        case CLAP_EVENT_NOTE_CHOKE:
            // A choke ends notes through the note-off path with velocity 0.
            if (auto* note = as<clap_event_note_t> (event))
                noteOff (*note, 0, offset, midi);
            break;

        case CLAP_EVENT_NOTE_EXPRESSION:
            if (auto* expression = as<clap_event_note_expression_t> (event))
                noteExpression (*expression, offset, midi);
            break;

        case CLAP_EVENT_MIDI:
            if (auto* message = as<clap_event_midi_t> (event))
                midiMessage (*message, offset, midi);
            break;

        default:
            break;
    }
}

void NoteEventTranslator::noteOn (const clap_event_note_t& note, int offset, vl::midi::TimeOrderedMidi& midi)
{
    // A note-on takes no wildcards: port, channel and key must be exact.
    if (! ourPort (note.port_index) || ! validChannel (note.channel) || ! validKey (note.key)
        || ! std::isfinite (note.velocity))
        return;

    // A velocity of 0 would read as a note-off.
    const auto velocity = std::max<uint8_t> (1, toSevenBits (note.velocity));
    add (midi, offset, (uint8_t) (0x90 | note.channel), (uint8_t) note.key, velocity);
    // Recording the id lets later note-offs and expressions address this note by id.
    track (note.channel, note.key, true, note.note_id);
}

void NoteEventTranslator::noteOff (const clap_event_note_t& note, uint8_t velocity, int offset,
                                   vl::midi::TimeOrderedMidi& midi)
{
    if (! ourPort (note.port_index))
        return;

    // An exact channel and key end that key directly, whether or not it is tracked as sounding and
    // whatever note_id says.
    if (validChannel (note.channel) && validKey (note.key))
    {
        add (midi, offset, (uint8_t) (0x80 | note.channel), (uint8_t) note.key, velocity);
        track (note.channel, note.key, false, -1);
        return;
    }

    // Otherwise each selector must be -1 or in range. For example, channel -1 with key 60 ends key
    // 60 on every channel where it sounds and its id matches.
    if ((note.channel != -1 && ! validChannel (note.channel)) || (note.key != -1 && ! validKey (note.key)))
        return;

    // Each match gets its own note-off at the same offset.
    forEachMatchingNote (note.note_id, note.channel, note.key, [&] (int channel, int key)
    {
        add (midi, offset, (uint8_t) (0x80 | channel), (uint8_t) key, velocity);
        track (channel, key, false, -1);
    });
}

void NoteEventTranslator::noteExpression (const clap_event_note_expression_t& expression, int offset,
                                          vl::midi::TimeOrderedMidi& midi)
{
    if (! ourPort (expression.port_index) || ! std::isfinite (expression.value))
        return;

    // A valid channel alone decides the target, ignoring key and id. Otherwise each channel with a
    // matching sounding note gets the message once, and an out-of-range channel other than -1
    // matches none.
    const auto channels = validChannel (expression.channel)
                              ? (uint16_t) (1u << expression.channel)
                              : matchingChannels (expression.note_id, expression.channel, expression.key);

    for (int channel = 0; channel < 16; ++channel)
    {
        if ((channels & (1u << channel)) == 0)
            continue;

        // Pressure becomes channel pressure with one data byte, tuning becomes pitch bend, and any
        // other expression id sends nothing.
        if (expression.expression_id == CLAP_NOTE_EXPRESSION_PRESSURE)
        {
            add (midi, offset, (uint8_t) (0xd0 | channel), toSevenBits (expression.value), 0);
        }
        else if (expression.expression_id == CLAP_NOTE_EXPRESSION_TUNING)
        {
            // If the range were 2 semitones, a value of +1 gives unit 0.5 and bend lround(12288),
            // sent as LSB 0 and MSB 96. A value of +2 gives 16384, which is clamped to 16383.
            const auto unit = std::clamp (expression.value / tuningBendRangeSemitones, -1.0, 1.0);
            const auto bend = (int) std::clamp (std::lround (8192.0 + unit * 8192.0), 0L, 16383L);
            add (midi, offset, (uint8_t) (0xe0 | channel), (uint8_t) (bend & 0x7f), (uint8_t) (bend >> 7));
        }
    }
}

void NoteEventTranslator::midiMessage (const clap_event_midi_t& event, int offset, vl::midi::TimeOrderedMidi& midi)
{
    // Raw MIDI is taken from port 0 only; the -1 wildcard that note events accept is not honoured
    // here.
    if (event.port_index != 0)
        return;

    const auto status = event.data[0];
    const auto length = shortMessageLength (status);

    if (length == 0)
        return;

    // A data byte with its top bit set marks the message malformed, and the whole message is
    // dropped.
    for (int i = 1; i < length; ++i)
        if (event.data[i] >= 0x80)
            return;

    midi.add (event.data, length, offset);

    const auto kind = status & 0xf0;
    // A note-on with velocity 0 counts as an off, and raw MIDI notes are tracked with id -1.
    if (kind == 0x90 || kind == 0x80)
        track (status & 0x0f, event.data[1], kind == 0x90 && event.data[2] > 0, -1);
}

void NoteEventTranslator::track (int channel, int key, bool on, int32_t noteId)
{
    // An ended key's id becomes -1.
    noteIds[(size_t) channel][(size_t) key] = on ? noteId : -1;

    auto& keys = soundingKeys[(size_t) channel];
    // Key 69 lands in word 1 at bit 5.
    const auto bit = uint64_t (1) << (key % 64);

    if (on)
        keys[(size_t) key / 64] |= bit;
    else
        keys[(size_t) key / 64] &= ~bit;

    // The channel's bit follows whether either word still has a key down.
    if (keys[0] != 0 || keys[1] != 0)
        soundingChannels = (uint16_t) (soundingChannels | (1u << channel));
    else
        soundingChannels = (uint16_t) (soundingChannels & ~(1u << channel));
}

uint16_t NoteEventTranslator::matchingChannels (int32_t noteId, int channel, int key) const
{
    uint16_t channels = 0;
    // One bit is set per channel that has at least one matching note.
    forEachMatchingNote (noteId, channel, key, [&] (int c, int) { channels = (uint16_t) (channels | (1u << c)); });
    return channels;
}
} // namespace vl::clap
