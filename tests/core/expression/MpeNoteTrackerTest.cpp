// The fixed-storage note tracker against the framework's MPE instrument: the same MIDI must
// give the same callbacks with the same notes, in every mode the processor uses.
#include "core/expression/MpeNoteTracker.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
/** Every callback, with everything a note carries. */
struct Recorder : public juce::MPEInstrument::Listener
{
    // Each note callback logs its name and the whole note, so two logs are equal only if both
    // sides fired the same callbacks, in the same order, with the same note state.
    void noteAdded (juce::MPENote n) override { add ("added", n); }
    void notePressureChanged (juce::MPENote n) override { add ("pressure", n); }
    void notePitchbendChanged (juce::MPENote n) override { add ("bend", n); }
    void noteTimbreChanged (juce::MPENote n) override { add ("timbre", n); }
    void noteKeyStateChanged (juce::MPENote n) override { add ("key state", n); }
    void noteReleased (juce::MPENote n) override { add ("released", n); }
    // A layout change carries no note, so only its name is logged.
    void zoneLayoutChanged() override { calls.push_back ("layout"); }

    void add (const char* what, const juce::MPENote& n)
    {
        // Bend, pressure and timbre are logged as 14-bit integers, so any difference in them
        // shows. The total bend is a double printed by std::to_string with six decimals, so
        // differences below a millionth of a semitone do not show.
        calls.push_back (std::string (what) + " ch " + std::to_string (n.midiChannel)
                         + " key " + std::to_string (n.initialNote)
                         + " vel " + std::to_string (n.noteOnVelocity.as14BitInt())
                         + " off " + std::to_string (n.noteOffVelocity.as14BitInt())
                         + " bend " + std::to_string (n.pitchbend.as14BitInt())
                         + " press " + std::to_string (n.pressure.as14BitInt())
                         + " timbre " + std::to_string (n.timbre.as14BitInt())
                         + " total " + std::to_string (n.totalPitchbendInSemitones)
                         + " state " + std::to_string ((int) n.keyState));
    }

    // One entry per callback, in arrival order; the tests compare these vectors entry by entry.
    std::vector<std::string> calls;
};

/** Where a stream plays, and which zone messages (RPN 6, on channel 1 or 16, with their
    member counts) it may send: every channel it plays stays in an active zone, as with the
    processor's layouts. (The framework leaves the total bend of a note outside every zone
    uninitialised, so such notes cannot be compared.) */
struct StreamShape
{
    // The channels that notes, bends and controllers are drawn from.
    std::vector<int> channels;
    // Pairs of the channel a zone message goes to and the member counts it may choose from; an
    // empty list means the stream sends no zone messages.
    std::vector<std::pair<int, std::vector<int>>> zoneMessages;
};

/** A seeded stream that keeps hitting the cases that matter: notes on few keys (so repeats
    and releases of held keys happen), bends and pressure on member and master channels,
    pedals, resets, bend ranges (RPN 0) and zone messages. */
std::vector<juce::MidiMessage> midiStream (int seed, int count, const StreamShape& shape)
{
    using M = juce::MidiMessage;
    // The same seed always gives the same stream, so a failing seed can be replayed exactly.
    juce::Random random (seed);
    std::vector<M> stream;
    const auto add = [&] (const M& m) { stream.push_back (m); };
    // A uniform pick from the list; every list passed in here is non-empty.
    const auto pick = [&] (const auto& items) { return items[(size_t) random.nextInt ((int) items.size())]; };
    const auto channel = [&] { return pick (shape.channels); };
    // Keys 60 to 65 only: with six keys, a new note-on often lands on a key that is already held,
    // and note-offs often find a held note.
    const auto key = [&] { return 60 + random.nextInt (6); };
    // Sends an RPN as the standard three controllers: 101 and 100 select the number (MSB 0, LSB
    // number), then 6 carries the value.
    const auto rpn = [&] (int ch, int number, int value)
    {
        for (const auto& m : { M::controllerEvent (ch, 101, 0), M::controllerEvent (ch, 100, number),
                               M::controllerEvent (ch, 6, value) })
            add (m);
    };

    for (int i = 0; i < count; ++i)
    {
        // Fifteen equally likely cases, 0 to 14, and 14 falls to the default. Note-ons take three
        // of the fifteen and note-offs two, so notes build up and also get released.
        switch (random.nextInt (15))
        {
            // Velocity 1 to 127 here; a velocity of zero is left to case 5, because MIDI treats a
            // zero-velocity note-on as a note-off.
            case 0: case 1: case 2: add (M::noteOn (channel(), key(), (juce::uint8) (1 + random.nextInt (127)))); break;
            // The note-off velocity covers 0 to 127, so the recorded off velocity is compared as
            // well.
            case 3: case 4: add (M::noteOff (channel(), key(), (juce::uint8) random.nextInt (128))); break;
            case 5: add (M::noteOn (channel(), key(), (juce::uint8) 0)); break;
            // Any 14-bit bend from 0 to 16383, on member and master channels alike.
            case 6: add (M::pitchWheel (channel(), random.nextInt (16384))); break;
            case 7: add (M::channelPressureChange (channel(), random.nextInt (128))); break;
            // Polyphonic aftertouch on one of the few keys, so it often meets a held note.
            case 8: add (M::aftertouchChange (channel(), key(), random.nextInt (128))); break;
            // Controllers 64 and 66 (sustain and sostenuto), switched fully on or fully off.
            case 9: add (M::controllerEvent (channel(), random.nextBool() ? 64 : 66, random.nextBool() ? 127 : 0)); break;
            // Controller 74, the MPE timbre dimension, or controller 70.
            case 10: add (M::controllerEvent (channel(), random.nextBool() ? 74 : 70, random.nextInt (128))); break;
            case 11: add (M::controllerEvent (channel(), random.nextBool() ? 102 : 106, random.nextInt (128))); break;
            // One time in four a reset of all controllers, otherwise controller 1.
            case 12: add (random.nextInt (4) == 0 ? M::allControllersOff (channel())
                                                  : M::controllerEvent (channel(), 1, random.nextInt (128))); break;
            // RPN 0 sets the pitch-bend range, here anywhere from 0 to 96, on channel 1 or channel
            // 16.
            case 13: rpn (random.nextBool() ? 1 : 16, 0, random.nextInt (97)); break;
            default:
                // Only the shape for the processor's fixed zone has no zone messages, so there
                // case 14 adds nothing.
                if (! shape.zoneMessages.empty())
                {
                    const auto& [ch, counts] = pick (shape.zoneMessages);
                    // RPN 6 is the MPE configuration message: on channel 1 it sets the lower
                    // zone's member count, on channel 16 the upper zone's, and a count of 0
                    // removes that zone.
                    rpn (ch, 6, pick (counts));
                }
                break;
        }
    }
    return stream;
}

TEST (MpeNoteTracker, AnswersAsTheFrameworksInstrumentDoes)
{
    // Each mode applies the same configuration to both sides and names the stream shape it is
    // checked with.
    struct Mode
    {
        const char* what;
        std::function<void (juce::MPEInstrument&)> framework;
        std::function<void (vl::expression::MpeNoteTracker&)> ours;
        StreamShape shape;
    };
    // One lower zone: master channel 1, 15 member channels 2 to 16, a member bend range of 48 and
    // a master range of 2.
    const juce::MPEZoneLayout lower (juce::MPEZone (juce::MPEZone::Type::lower, 15, 48, 2));
    // A lower zone with members 2 to 6 (range 24, master range 3) and an upper zone with members
    // 15 down to 10 (range 12, master range 7). The played channels 1, 2, 3, 15 and 16 each belong
    // to one of them.
    const juce::MPEZoneLayout both (juce::MPEZone (juce::MPEZone::Type::lower, 5, 24, 3),
                                    juce::MPEZone (juce::MPEZone::Type::upper, 6, 12, 7));
    // Member counts from none to all 15, sent only in the two legacy modes.
    const std::vector<int> anyCount { 0, 1, 3, 7, 14, 15 };
    // juce::Range is half-open, so { 1, 17 } covers channels 1 to 16 and { 2, 5 } covers channels
    // 2 to 4.
    const Mode modes[] = {
        { "legacy mode over every channel, range 2",
          [] (juce::MPEInstrument& i) { i.enableLegacyMode (2, { 1, 17 }); },
          [] (vl::expression::MpeNoteTracker& t) { t.enableLegacyMode (2, { 1, 17 }); },
          { { 1, 2, 3, 4, 16 }, { { 1, anyCount }, { 16, anyCount } } } },
        { "legacy mode over channels 2 to 4, range 12",
          [] (juce::MPEInstrument& i) { i.enableLegacyMode (12, { 2, 5 }); },
          [] (vl::expression::MpeNoteTracker& t) { t.enableLegacyMode (12, { 2, 5 }); },
          { { 1, 2, 3, 4, 16 }, { { 1, anyCount } } } },
        { "the processor's MPE zone", [&] (juce::MPEInstrument& i) { i.setZoneLayout (lower); },
          [&] (vl::expression::MpeNoteTracker& t) { t.setZoneLayout (lower); },
          { { 1, 2, 3, 4, 16 }, {} } },
        { "the lower zone resized by its zone messages", [&] (juce::MPEInstrument& i) { i.setZoneLayout (lower); },
          [&] (vl::expression::MpeNoteTracker& t) { t.setZoneLayout (lower); },
          { { 1, 2, 3, 4 }, { { 1, { 3, 5, 9, 15 } } } } },
        { "a lower and an upper zone", [&] (juce::MPEInstrument& i) { i.setZoneLayout (both); },
          [&] (vl::expression::MpeNoteTracker& t) { t.setZoneLayout (both); },
          { { 1, 2, 3, 15, 16 }, { { 1, { 3, 5, 8 } }, { 16, { 2, 4, 6 } } } } },
    };

    for (const auto& mode : modes)
    {
        // Three seeds per mode make fifteen streams of 3000 messages each.
        for (const int seed : { 1, 2, 3 })
        {
            SCOPED_TRACE (std::string (mode.what) + ", stream " + std::to_string (seed));
            Recorder theirs, mine;
            juce::MPEInstrument framework;
            framework.addListener (&theirs);
            vl::expression::MpeNoteTracker tracker;
            tracker.addListener (&mine);
            // The configuration is applied after the listeners are attached, so any callbacks it
            // fires are logged on both sides.
            mode.framework (framework);
            mode.ours (tracker);

            for (const auto& message : midiStream (seed, 3000, mode.shape))
            {
                framework.processNextMidiEvent (message);
                tracker.processNextMidiEvent (message);
                // The count is checked after every message, and the ASSERT stops at the first
                // divergence, printing the message that caused it.
                ASSERT_EQ (tracker.getNumPlayingNotes(), framework.getNumPlayingNotes()) << message.getDescription();
            }

            // Notes are compared by index, so the tracker must also keep them in the framework's
            // order.
            for (int i = 0; i < framework.getNumPlayingNotes(); ++i)
                EXPECT_EQ (tracker.getNote (i), framework.getNote (i));

            // Releasing everything adds a release callback for each held note to both logs before
            // the logs are compared.
            framework.releaseAllNotes();
            tracker.releaseAllNotes();

            ASSERT_EQ (mine.calls.size(), theirs.calls.size());
            for (size_t i = 0; i < mine.calls.size(); ++i)
                ASSERT_EQ (mine.calls[i], theirs.calls[i]) << "callback " << i;
            // This guards against a stream so quiet that the comparison would prove little.
            EXPECT_GT (mine.calls.size(), 1000u);
            framework.removeListener (&theirs);
        }
    }
}

TEST (MpeNoteTracker, ModeChangesReleaseTheNotesAsTheFrameworksInstrumentDoes)
{
    Recorder theirs, mine;
    juce::MPEInstrument framework;
    framework.addListener (&theirs);
    vl::expression::MpeNoteTracker tracker;
    tracker.addListener (&mine);
    const juce::MPEZoneLayout lower (juce::MPEZone (juce::MPEZone::Type::lower, 15, 48, 2));

    const auto play = [&]
    {
        for (const auto& m :
             { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), juce::MidiMessage::noteOn (3, 64, (juce::uint8) 90) })
        {
            framework.processNextMidiEvent (m);
            tracker.processNextMidiEvent (m);
        }
    };

    // In the default state, one note on channel 1 and one on channel 3.
    play();
    // Entering legacy mode is a change of mode, so the two notes just played are released on both
    // sides.
    framework.enableLegacyMode (2, { 1, 17 });
    tracker.enableLegacyMode (2, { 1, 17 });
    play();
    framework.enableLegacyMode (2, { 1, 17 }); // already: nothing happens
    tracker.enableLegacyMode (2, { 1, 17 });
    // Leaving legacy mode for a zone layout releases the notes from the second play.
    framework.setZoneLayout (lower);
    tracker.setZoneLayout (lower);
    play();
    framework.setZoneLayout (lower); // the same layout still releases the notes
    tracker.setZoneLayout (lower);

    // The whole log must match in order, including every release and layout callback.
    EXPECT_EQ (mine.calls, theirs.calls);
    EXPECT_EQ (tracker.getNumPlayingNotes(), 0);
    // Setting a zone layout turns legacy mode off.
    EXPECT_FALSE (tracker.isLegacyModeEnabled());
    EXPECT_EQ (tracker.getZoneLayout(), framework.getZoneLayout());
    framework.removeListener (&theirs);
}

TEST (MpeNoteTracker, TellsEachListenerOnceUntilItIsRemoved)
{
    Recorder first, second;
    vl::expression::MpeNoteTracker tracker;
    tracker.enableLegacyMode (2, { 1, 17 });
    tracker.addListener (&first);
    tracker.addListener (&second);
    // Adding a listener that is already present does not register it a second time, so first hears
    // the note-on only once.
    tracker.addListener (&first);

    tracker.processNextMidiEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    tracker.removeListener (&first);
    tracker.processNextMidiEvent (juce::MidiMessage::noteOff (1, 60));

    // first heard only the note being added; second heard it added and then released.
    EXPECT_EQ (first.calls.size(), 1u);
    EXPECT_EQ (second.calls.size(), 2u);
}

// Without an active zone the framework still plays notes on a zone's master channel, and
// leaves their total bend uninitialised; here they are unbent.
TEST (MpeNoteTracker, ANoteOutsideEveryActiveZoneIsUnbent)
{
    vl::expression::MpeNoteTracker tracker;
    // A full bend on channel 1 before any zone exists; the note that follows must still report no
    // total bend.
    tracker.processNextMidiEvent (juce::MidiMessage::pitchWheel (1, 16383));
    tracker.processNextMidiEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    ASSERT_EQ (tracker.getNumPlayingNotes(), 1);
    EXPECT_EQ (tracker.getNote (0).totalPitchbendInSemitones, 0.0);
}

// Every channel and key held at once, the most MIDI can hold: nothing is lost, and the
// notes end as they came.
TEST (MpeNoteTracker, HoldsANoteOnEveryChannelAndKey)
{
    Recorder recorder;
    vl::expression::MpeNoteTracker tracker;
    tracker.addListener (&recorder);
    tracker.enableLegacyMode (2, { 1, 17 });

    // 16 × 128 = 2048 notes, covering every channel and every key.
    for (int channel = 1; channel <= 16; ++channel)
        for (int key = 0; key < 128; ++key)
            tracker.processNextMidiEvent (juce::MidiMessage::noteOn (channel, key, (juce::uint8) 100));

    EXPECT_EQ (tracker.getNumPlayingNotes(), 16 * 128);
    // Notes stay in arrival order, so the last index holds a note from channel 16.
    EXPECT_EQ (tracker.getNote (16 * 128 - 1).midiChannel, 16);
    // One past the end gives an invalid note.
    EXPECT_FALSE (tracker.getNote (16 * 128).isValid());

    tracker.processNextMidiEvent (juce::MidiMessage::noteOn (16, 127, (juce::uint8) 50)); // a repeat, not a new note
    EXPECT_EQ (tracker.getNumPlayingNotes(), 16 * 128);

    // The log is cleared so that the count below covers only the releases, one callback per held
    // note.
    recorder.calls.clear();
    tracker.releaseAllNotes();
    EXPECT_EQ (recorder.calls.size(), 16u * 128u);
    EXPECT_EQ (tracker.getNumPlayingNotes(), 0);
}
} // namespace
