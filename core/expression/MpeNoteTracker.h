#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace vl::expression
{
/** Follows the notes of an MPE zone layout, or of legacy MIDI channels, by the rules of the
    framework's MPE instrument, and tells its juce::MPEInstrument::Listeners when a note starts
    or ends, or changes pressure, pitch bend, timbre or key state. It reads the same MIDI as
    the framework's instrument: note-ons and -offs, pitch wheel, channel pressure, pressure
    and timbre controllers (70, 74 with their low bits 102, 106), polyphonic aftertouch on a
    master channel, sustain and sostenuto pedals, reset all controllers and all notes off,
    and the zone layout's own RPN messages. Each dimension follows the last note played on
    its channel.

    Unlike the framework's instrument it keeps its notes in fixed storage: room for one note
    per channel and key, which is every note MIDI can hold at once (a second note-on for a
    sounding key ends the first note). So playing allocates nothing on the audio thread.

    It takes no lock: one thread at a time uses it (the processor's audio thread, which also
    makes the mode changes). */
class MpeNoteTracker
{
public:
    using Listener = juce::MPEInstrument::Listener;

    MpeNoteTracker() noexcept;

    /** Listeners are told about notes in the order they were added; a few fit (the
        processor is one). Add and remove them while no MIDI is being processed, as the
        processor does when it is made and destroyed. */
    void addListener (Listener* listenerToAdd) noexcept;
    void removeListener (Listener* listenerToRemove) noexcept;

    /** Releases every note, leaves legacy mode and takes the layout. */
    void setZoneLayout (const juce::MPEZoneLayout& newLayout);
    const juce::MPEZoneLayout& getZoneLayout() const noexcept { return zoneLayout; }

    /** Unless legacy mode is on already: releases every note and plays the given channels
        (start inclusive, end exclusive) as plain MIDI with the given bend range. */
    void enableLegacyMode (int pitchbendRange, juce::Range<int> channelRange);
    bool isLegacyModeEnabled() const noexcept { return legacy.enabled; }

    void processNextMidiEvent (const juce::MidiMessage& message);

    /** Ends every note (each with noteReleased, newest first). */
    void releaseAllNotes();

    int getNumPlayingNotes() const noexcept { return numNotes; }

    /** The note at an index, oldest first; an invalid note outside the range. */
    juce::MPENote getNote (int index) const noexcept;

private:
    struct Dimension
    {
        juce::MPEValue juce::MPENote::* value;
        std::array<juce::MPEValue, 16> lastReceivedOnChannel;
    };

    static constexpr juce::uint8 noLowBits = 0xff;
    static constexpr int maxNotes = 16 * 128;

    void noteOn (int channel, int key, juce::MPEValue velocity);
    void noteOff (int channel, int key, juce::MPEValue velocity);
    void resetAllControllers (int channel);
    void controller (int channel, int number, int value);
    void polyAftertouch (int channel, int key, juce::MPEValue value);
    void pedal (int channel, bool isDown, bool isSostenuto);

    void updateDimension (int channel, Dimension& dimension, juce::MPEValue value);
    void updateDimensionOfZone (bool isLowerZone, Dimension& dimension, juce::MPEValue value);
    void updateDimensionOfNote (juce::MPENote& note, Dimension& dimension, juce::MPEValue value);
    void tellDimensionChanged (const juce::MPENote& note, const Dimension& dimension);
    void updateTotalPitchbend (juce::MPENote& note) const noexcept;
    juce::MPEValue initialValue (int channel, const Dimension& dimension) const noexcept;
    void resetLastReceivedValues (int channel) noexcept;

    template <typename Call>
    void tell (Call&& call)
    {
        for (int i = 0; i < numListeners; ++i)
            call (*listeners[(size_t) i]);
    }

    /** Ends the note at an index: key state off, noteReleased, then out of the list. */
    void release (int index, juce::MPEValue offVelocity);
    void remove (int index) noexcept;

    int indexOf (int channel, int key) const noexcept;
    /** The index of the newest note whose key is down on the channel, or -1. */
    int lastNotePlayed (int channel) const noexcept;
    bool isMemberChannel (int channel) const noexcept;
    bool isMasterChannel (int channel) const noexcept;
    bool isUsingChannel (int channel) const noexcept;

    std::array<Listener*, 4> listeners {};
    int numListeners = 0;
    juce::MPEZoneLayout zoneLayout;

    struct
    {
        bool enabled = false;
        juce::Range<int> channelRange { 1, 17 };
        int pitchbendRange = 2;
    } legacy;

    Dimension pitchbend, pressure, timbre;
    std::array<juce::uint8, 16> pressureLowBits {}, timbreLowBits {};
    std::array<bool, 16> sustainedChannel {};

    std::array<juce::MPENote, (size_t) maxNotes> notes;
    int numNotes = 0;
};
} // namespace vl::expression
