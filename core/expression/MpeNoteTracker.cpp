/*
 * Turns a stream of MIDI messages into note events for a fixed set of juce::MPEInstrument
 * listeners. Each message first goes to the zone layout, then processNextMidiEvent routes it to
 * note-on/off, controller, pedal, reset or expression handling. Notes live in a fixed array in
 * start order; removing one shifts the later ones down, which is why every loop that can remove
 * notes walks from the end. Each Dimension pairs a pointer to an MPENote field with the last value
 * received on each channel, so pressure, timbre and pitch bend share one update path. A mode
 * change releases every note before the new mode takes effect.
 */
#include "core/expression/MpeNoteTracker.h"

#include <algorithm>

namespace vl::expression
{
namespace
{
// A note-on of velocity 0, and the notes a mode change or a reset ends, carry this
// note-off velocity, as MPE asks.
const juce::MPEValue defaultOffVelocity = juce::MPEValue::from7BitInt (64);

// Counts a key that is physically down, pedal or not; notes held only by the pedal (sustained) are
// not counted, so lastNotePlayed skips them.
bool isHeld (const juce::MPENote& note) noexcept
{
    return note.keyState == juce::MPENote::keyDown || note.keyState == juce::MPENote::keyDownAndSustained;
}
} // namespace

MpeNoteTracker::MpeNoteTracker() noexcept
{
    // Binding each Dimension to its MPENote field lets updateDimensionOfNote and
    // updateDimensionOfZone read and write the right field without knowing which dimension they
    // have.
    pitchbend.value = &juce::MPENote::pitchbend;
    pressure.value = &juce::MPENote::pressure;
    timbre.value = &juce::MPENote::timbre;

    // Channels are 1-based, 1 to 16: pressure starts at its minimum, bend and timbre at the
    // centre.
    for (int channel = 1; channel <= 16; ++channel)
        resetLastReceivedValues (channel);

    // 0xff cannot be a controller value (0 to 127), so it marks a channel with no low bits
    // received yet.
    pressureLowBits.fill (noLowBits);
    timbreLowBits.fill (noLowBits);
}

void MpeNoteTracker::resetLastReceivedValues (int channel) noexcept
{
    // Callers pass MIDI channels 1 to 16, which become indices 0 to 15.
    const auto i = (size_t) channel - 1;
    pressure.lastReceivedOnChannel[i] = juce::MPEValue::minValue();
    pitchbend.lastReceivedOnChannel[i] = juce::MPEValue::centreValue();
    timbre.lastReceivedOnChannel[i] = juce::MPEValue::centreValue();
}

//==============================================================================
void MpeNoteTracker::setZoneLayout (const juce::MPEZoneLayout& newLayout)
{
    // The old notes are released before the layout changes, so listeners hear of them before
    // zoneLayoutChanged. Legacy mode is left even when the layout is unchanged, but listeners are
    // told only when the layout differs.
    releaseAllNotes();
    legacy.enabled = false;

    if (zoneLayout != newLayout)
    {
        zoneLayout = newLayout;

        tell ([] (Listener& l) { l.zoneLayoutChanged(); });
    }
}

void MpeNoteTracker::enableLegacyMode (int pitchbendRange, juce::Range<int> channelRange)
{
    // While legacy mode is on, a further call with another range or channel set is ignored.
    if (legacy.enabled)
        return;

    releaseAllNotes();
    legacy.enabled = true;
    legacy.pitchbendRange = pitchbendRange;
    legacy.channelRange = channelRange;
    zoneLayout.clearAllZones();

    tell ([] (Listener& l) { l.zoneLayoutChanged(); });
}

void MpeNoteTracker::addListener (Listener* listenerToAdd) noexcept
{
    // Listeners fill the first numListeners slots in add order; null or repeated ones are ignored,
    // and beyond the four slots one trips jassert in debug builds and is dropped otherwise.
    const auto end = listeners.begin() + numListeners;

    if (listenerToAdd == nullptr || std::find (listeners.begin(), end, listenerToAdd) != end)
        return;

    jassert (numListeners < (int) listeners.size());

    if (numListeners < (int) listeners.size())
        listeners[(size_t) numListeners++] = listenerToAdd;
}

void MpeNoteTracker::removeListener (Listener* listenerToRemove) noexcept
{
    const auto end = listeners.begin() + numListeners;
    const auto found = std::find (listeners.begin(), end, listenerToRemove);

    if (found != end)
    {
        // Closing the gap keeps the remaining listeners in their add order.
        std::move (found + 1, end, found);
        --numListeners;
    }
}

juce::MPENote MpeNoteTracker::getNote (int index) const noexcept
{
    // An out-of-range index yields a default-constructed note rather than reading stale storage.
    return juce::isPositiveAndBelow (index, numNotes) ? notes[(size_t) index] : juce::MPENote();
}

//==============================================================================
void MpeNoteTracker::processNextMidiEvent (const juce::MidiMessage& message)
{
    // The layout sees every message first, so zone RPNs take effect before the message is
    // interpreted; such a change bypasses setZoneLayout and releases no notes.
    zoneLayout.processNextMidiEvent (message);
    const auto channel = message.getChannel();

    // isNoteOn(true) also matches velocity 0, which ends the note with velocity 64;
    // isNoteOff(false) then skips those, so no message is handled twice.
    if (message.isNoteOn (true))
    {
        if (message.getVelocity() == 0)
            noteOff (channel, message.getNoteNumber(), defaultOffVelocity);
        else
            noteOn (channel, message.getNoteNumber(), juce::MPEValue::from7BitInt (message.getVelocity()));
    }
    else if (message.isNoteOff (false))
    {
        noteOff (channel, message.getNoteNumber(), juce::MPEValue::from7BitInt (message.getVelocity()));
    }
    else if (message.isResetAllControllers() || message.isAllNotesOff())
    {
        // Both messages take the same path, which acts only on a legacy channel or an MPE master
        // channel.
        resetAllControllers (channel);
    }
    else if (message.isPitchWheel())
    {
        updateDimension (channel, pitchbend, juce::MPEValue::from14BitInt (message.getPitchWheelValue()));
    }
    else if (message.isChannelPressure())
    {
        updateDimension (channel, pressure, juce::MPEValue::from7BitInt (message.getChannelPressureValue()));
    }
    else if (message.isController())
    {
        controller (channel, message.getControllerNumber(), message.getControllerValue());
    }
    else if (message.isAftertouch() && isMasterChannel (channel))
    {
        // Only notes started on the master channel itself with the same key are changed; notes on
        // member channels are not.
        polyAftertouch (channel, message.getNoteNumber(), juce::MPEValue::from7BitInt (message.getAfterTouchValue()));
    }
}

void MpeNoteTracker::controller (int channel, int number, int value)
{
    const auto i = (size_t) channel - 1;
    // The low bits are combined as value * 128 + low bits: CC 102 = 5 then CC 70 = 100 gives 12805
    // out of 16383. The stored low bits are not cleared after use, so a later CC 70 without a new
    // CC 102 reuses them.
    const auto withLowBits = [value] (juce::uint8 lowBits)
    {
        return lowBits == noLowBits ? juce::MPEValue::from7BitInt (value)
                                    : juce::MPEValue::from14BitInt (lowBits + (value << 7));
    };

    switch (number)
    {
        // Values 64 to 127 count as pedal down, 0 to 63 as up.
        case 64:  pedal (channel, value >= 64, false); break;
        case 66:  pedal (channel, value >= 64, true); break;
        case 70:  updateDimension (channel, pressure, withLowBits (pressureLowBits[i])); break;
        case 74:  updateDimension (channel, timbre, withLowBits (timbreLowBits[i])); break;
        case 102: pressureLowBits[i] = (juce::uint8) value; break;
        case 106: timbreLowBits[i] = (juce::uint8) value; break;
        default:  break;
    }
}

//==============================================================================
void MpeNoteTracker::noteOn (int channel, int key, juce::MPEValue velocity)
{
    if (! isUsingChannel (channel))
        return;

    // A note starting while its channel's sustain is down begins as keyDownAndSustained, so the
    // pedal holds it on release.
    juce::MPENote note (channel, key, velocity,
                        initialValue (channel, pitchbend), initialValue (channel, pressure), initialValue (channel, timbre),
                        sustainedChannel[(size_t) channel - 1] ? juce::MPENote::keyDownAndSustained
                                                               : juce::MPENote::keyDown);

    // The framework's note leaves the total uninitialised, and a note on a channel of no
    // active zone (the master channel of an empty one) would keep whatever was there.
    note.totalPitchbendInSemitones = 0.0;
    // The total is zeroed first so updateTotalPitchbend has a defined value to keep when the note
    // lies outside both zones.
    updateTotalPitchbend (note);

    // A second note-on for a sounding key ends the first note and starts it again.
    if (const auto playing = indexOf (channel, key); playing >= 0)
        release (playing, defaultOffVelocity);

    // Because a repeated channel and key is released just above, at most one note per channel and
    // key is stored, so numNotes stays within maxNotes (16 * 128).
    notes[(size_t) numNotes++] = note;

    tell ([&] (Listener& l) { l.noteAdded (note); });
}

void MpeNoteTracker::noteOff (int channel, int key, juce::MPEValue velocity)
{
    // An empty list, or a channel outside the current mode, has nothing to end.
    if (numNotes == 0 || ! isUsingChannel (channel))
        return;

    const auto index = indexOf (channel, key);

    if (index < 0)
        return;

    auto& note = notes[(size_t) index];
    // A pedal-held note becomes sustained and stays in the list; any other note goes off.
    note.keyState = note.keyState == juce::MPENote::keyDownAndSustained ? juce::MPENote::sustained : juce::MPENote::off;
    note.noteOffVelocity = velocity;

    // In MPE a channel that plays no more notes starts its next note from neutral values.
    if (! legacy.enabled && lastNotePlayed (channel) < 0)
        resetLastReceivedValues (channel);

    if (note.keyState == juce::MPENote::off)
    {
        tell ([&] (Listener& l) { l.noteReleased (note); });

        // Listeners hear noteReleased while the note is still in storage; only afterwards is it
        // removed.
        remove (index);
    }
    else
    {
        tell ([&] (Listener& l) { l.noteKeyStateChanged (note); });
    }
}

void MpeNoteTracker::resetAllControllers (int channel)
{
    // Per channel in legacy mode; per zone, on its master channel, in MPE.
    if (legacy.enabled && legacy.channelRange.contains (channel))
    {
        // Walking from the end is needed because release removes the note and shifts later entries
        // down; indices not yet visited stay valid.
        for (int i = numNotes; --i >= 0;)
            if (notes[(size_t) i].midiChannel == channel)
                release (i, defaultOffVelocity);
    }
    else if (isMasterChannel (channel))
    {
        // Channel 1 is the lower zone's master; the other master channel can only belong to the
        // upper zone.
        const auto zone = channel == 1 ? zoneLayout.getLowerZone() : zoneLayout.getUpperZone();

        for (int i = numNotes; --i >= 0;)
            if (zone.isUsing (notes[(size_t) i].midiChannel))
                release (i, defaultOffVelocity);
    }
}

void MpeNoteTracker::polyAftertouch (int channel, int key, juce::MPEValue value)
{
    for (int i = numNotes; --i >= 0;)
    {
        auto& note = notes[(size_t) i];

        // Unchanged values are skipped so listeners get no redundant pressure events.
        if (note.midiChannel == channel && note.initialNote == key && note.pressure != value)
        {
            note.pressure = value;
            tellDimensionChanged (note, pressure);
        }
    }
}

void MpeNoteTracker::pedal (int channel, bool isDown, bool isSostenuto)
{
    // Per channel in legacy mode; per zone, on its master channel, in MPE.
    if (legacy.enabled ? ! legacy.channelRange.contains (channel) : ! isMasterChannel (channel))
        return;

    const auto zone = channel == 1 ? zoneLayout.getLowerZone() : zoneLayout.getUpperZone();

    for (int i = numNotes; --i >= 0;)
    {
        auto& note = notes[(size_t) i];

        if (! (legacy.enabled ? note.midiChannel == channel : zone.isUsing (note.midiChannel)))
            continue;

        // Transitions: key down + pedal down gives keyDownAndSustained; sustained + pedal up gives
        // off; keyDownAndSustained + pedal up gives keyDown. Every matching note that stays is
        // told noteKeyStateChanged, changed or not.
        if (note.keyState == juce::MPENote::keyDown && isDown)
            note.keyState = juce::MPENote::keyDownAndSustained;
        else if (note.keyState == juce::MPENote::sustained && ! isDown)
            note.keyState = juce::MPENote::off;
        else if (note.keyState == juce::MPENote::keyDownAndSustained && ! isDown)
            note.keyState = juce::MPENote::keyDown;

        if (note.keyState == juce::MPENote::off)
        {
            tell ([&] (Listener& l) { l.noteReleased (note); });

            remove (i);
        }
        else
        {
            tell ([&] (Listener& l) { l.noteKeyStateChanged (note); });
        }
    }

    // The sustain pedal also holds the notes its channels start while it is down; the
    // sostenuto pedal holds only those sounding when it went down.
    if (isSostenuto)
        return;

    // The pedal channel remembers its state so that noteOn starts its new notes sustained.
    sustainedChannel[(size_t) channel - 1] = isDown;

    if (legacy.enabled || ! zone.isActive())
        return;

    // Lower-zone members count up from the master, upper-zone members count down. For a lower zone
    // of 15 members, the members are 2 to 16 and the loop stops at 17; for an upper zone of 3,
    // they are 15, 14, 13 and it stops at 12.
    const auto step = zone.isLowerZone() ? 1 : -1;

    for (int member = zone.getFirstMemberChannel(); member != zone.getLastMemberChannel() + step; member += step)
        sustainedChannel[(size_t) member - 1] = isDown;
}

void MpeNoteTracker::releaseAllNotes()
{
    // Listeners hear the notes newest first; the count is cleared only after all are told, so a
    // listener can still read the list.
    for (int i = numNotes; --i >= 0;)
    {
        auto& note = notes[(size_t) i];
        note.keyState = juce::MPENote::off;
        note.noteOffVelocity = defaultOffVelocity;

        tell ([&] (Listener& l) { l.noteReleased (note); });
    }

    numNotes = 0;
}

//==============================================================================
void MpeNoteTracker::updateDimension (int channel, Dimension& dimension, juce::MPEValue value)
{
    // The value is stored even with no notes sounding, so a later note on this channel can start
    // from it through initialValue.
    dimension.lastReceivedOnChannel[(size_t) channel - 1] = value;

    if (numNotes == 0)
        return;

    if (isMemberChannel (channel))
    {
        // On a member channel only the newest held note follows the value; pedal-only notes keep
        // theirs.
        if (const auto index = lastNotePlayed (channel); index >= 0)
            updateDimensionOfNote (notes[(size_t) index], dimension, value);
    }
    else if (isMasterChannel (channel))
    {
        updateDimensionOfZone (channel == 1, dimension, value);
    }
}

void MpeNoteTracker::updateDimensionOfZone (bool isLowerZone, Dimension& dimension, juce::MPEValue value)
{
    const auto zone = isLowerZone ? zoneLayout.getLowerZone() : zoneLayout.getUpperZone();

    if (! zone.isActive())
        return;

    for (int i = numNotes; --i >= 0;)
    {
        auto& note = notes[(size_t) i];

        if (! zone.isUsing (note.midiChannel))
            continue;

        // The master bend leaves each note's own bend alone and changes its total.
        if (&dimension == &pitchbend)
        {
            updateTotalPitchbend (note);

            tell ([&] (Listener& l) { l.notePitchbendChanged (note); });
        }
        else if (note.*dimension.value != value)
        {
            note.*dimension.value = value;
            tellDimensionChanged (note, dimension);
        }
    }
}

void MpeNoteTracker::updateDimensionOfNote (juce::MPENote& note, Dimension& dimension, juce::MPEValue value)
{
    // An unchanged value is skipped, so listeners get no event for it.
    if (note.*dimension.value == value)
        return;

    note.*dimension.value = value;

    if (&dimension == &pitchbend)
        updateTotalPitchbend (note);

    tellDimensionChanged (note, dimension);
}

void MpeNoteTracker::tellDimensionChanged (const juce::MPENote& note, const Dimension& dimension)
{
    if (&dimension == &pressure)
        tell ([&] (Listener& l) { l.notePressureChanged (note); });
    else if (&dimension == &timbre)
        tell ([&] (Listener& l) { l.noteTimbreChanged (note); });
    else
        tell ([&] (Listener& l) { l.notePitchbendChanged (note); });
}

void MpeNoteTracker::updateTotalPitchbend (juce::MPENote& note) const noexcept
{
    if (legacy.enabled)
    {
        // In legacy mode the note's own bend alone sets the total: a signed bend of 0.5 with a
        // range of 2 gives 1 semitone.
        note.totalPitchbendInSemitones = note.pitchbend.asSignedFloat() * (float) legacy.pitchbendRange;
        return;
    }

    // The lower zone is tried first, then the upper.
    auto zone = zoneLayout.getLowerZone();

    if (! zone.isActive() || ! zone.isUsing (note.midiChannel))
    {
        zone = zoneLayout.getUpperZone();

        // A note outside both zones keeps the total it has.
        if (! zone.isActive() || ! zone.isUsing (note.midiChannel))
            return;
    }

    // A note on the master channel gets only the master bend. Example: a member bend of +0.25 with
    // a per-note range of 48 gives 12, a master bend of +0.5 with a master range of 2 adds 1, so
    // the total is 13.
    const auto own = zone.isUsingChannelAsMemberChannel (note.midiChannel)
                         ? note.pitchbend.asSignedFloat() * (float) zone.perNotePitchbendRange
                         : 0.0f;
    const auto master = pitchbend.lastReceivedOnChannel[(size_t) zone.getMasterChannel() - 1].asSignedFloat()
                        * (float) zone.masterPitchbendRange;

    note.totalPitchbendInSemitones = own + master;
}

juce::MPEValue MpeNoteTracker::initialValue (int channel, const Dimension& dimension) const noexcept
{
    // In MPE a second note on a channel starts from neutral values rather than from the
    // channel's last one, which belongs to the note already sounding.
    if (! legacy.enabled && lastNotePlayed (channel) >= 0)
        return &dimension == &pressure ? juce::MPEValue::minValue() : juce::MPEValue::centreValue();

    return dimension.lastReceivedOnChannel[(size_t) channel - 1];
}

//==============================================================================
void MpeNoteTracker::release (int index, juce::MPEValue offVelocity)
{
    auto& note = notes[(size_t) index];
    note.keyState = juce::MPENote::off;
    note.noteOffVelocity = offVelocity;

    tell ([&] (Listener& l) { l.noteReleased (note); });

    remove (index);
}

void MpeNoteTracker::remove (int index) noexcept
{
    // Later notes move down one slot, keeping start order; their indices each drop by one.
    std::move (notes.begin() + index + 1, notes.begin() + numNotes, notes.begin() + index);
    --numNotes;
}

int MpeNoteTracker::indexOf (int channel, int key) const noexcept
{
    // The scan starts from the oldest, and noteOn keeps at most one note per channel and key.
    for (int i = 0; i < numNotes; ++i)
        if (notes[(size_t) i].midiChannel == channel && notes[(size_t) i].initialNote == key)
            return i;

    return -1;
}

int MpeNoteTracker::lastNotePlayed (int channel) const noexcept
{
    // Scanning from the end finds the newest held note first.
    for (int i = numNotes; --i >= 0;)
        if (notes[(size_t) i].midiChannel == channel && isHeld (notes[(size_t) i]))
            return i;

    return -1;
}

bool MpeNoteTracker::isMemberChannel (int channel) const noexcept
{
    // In legacy mode every channel in range counts as a member, so no channel is a master.
    if (legacy.enabled)
        return legacy.channelRange.contains (channel);

    return zoneLayout.getLowerZone().isUsingChannelAsMemberChannel (channel)
           || zoneLayout.getUpperZone().isUsingChannelAsMemberChannel (channel);
}

bool MpeNoteTracker::isMasterChannel (int channel) const noexcept
{
    if (legacy.enabled)
        return false;

    const auto lower = zoneLayout.getLowerZone();
    const auto upper = zoneLayout.getUpperZone();
    // A zone that is not active has no master channel.
    return (lower.isActive() && channel == lower.getMasterChannel())
           || (upper.isActive() && channel == upper.getMasterChannel());
}

bool MpeNoteTracker::isUsingChannel (int channel) const noexcept
{
    if (legacy.enabled)
        return legacy.channelRange.contains (channel);

    return zoneLayout.getLowerZone().isUsing (channel) || zoneLayout.getUpperZone().isUsing (channel);
}
} // namespace vl::expression
