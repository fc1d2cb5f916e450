// Notes, bends and pressure through the real processor and its MPE instrument.
#include "core/expression/NoteExpression.h"
#include "tests/core/processor/ProcessorHarness.h"
#include "tests/platform/mts/FakeMaster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ombrex::test;

namespace
{
// Puts every message at sample 0. The buffer keeps the given order for equal times, and the
// bend-before-note case relies on that.
juce::MidiBuffer events (std::initializer_list<juce::MidiMessage> messages)
{
    juce::MidiBuffer midi;
    for (const auto& m : messages)
        midi.addEvent (m, 0);
    return midi;
}

// Writes the three MIDI settings into the processor's global settings, then applies them.
void applySettings (ProcessorHarness& h, bool mpeMode, bool pbOverride, int range)
{
    h.processor.globalSettings.mpeMode = mpeMode;
    h.processor.globalSettings.pbOverride = pbOverride;
    h.processor.globalSettings.pbOverrideRange = range;
    h.processor.applyMidiSettings();
    h.processBlock (64); // the settings reach the engine at the start of a block
}

/** The voice playing (channel, note), or null. */
const Rozoz101Voice* voiceFor (const ProcessorHarness& h, int channel, int note)
{
    // A linear search of the engine's voices; the first voice with a matching channel and note
    // wins.
    for (int i = 0; i < h.processor.engine.getVoiceCount(); ++i)
        if (h.processor.engine.getVoiceChannel (i) == channel && h.processor.engine.getVoiceNote (i) == note)
            return &h.processor.engine.getVoice (i);
    return nullptr;
}

/** The fundamental of the second half of a rendered note, coarse first, then to 0.1 Hz. */
double renderedPitch (ProcessorHarness& h, const juce::MidiBuffer& midi, int samples = 24000)
{
    // Only the left channel is measured.
    const auto out = h.renderLeft (samples, midi);
    // The first half is dropped, so the note's onset stays out of the measurement.
    const std::vector<float> steady (out.begin() + samples / 2, out.end());
    const auto coarse = dominantFrequency (steady, h.sampleRate, 40.0, 4000.0, 2.0);
    // The fine search spans ±4 Hz around the coarse peak: for example, 436 to 444 Hz for a coarse
    // result of 440.
    return dominantFrequency (steady, h.sampleRate, coarse - 4.0, coarse + 4.0, 0.1);
}

// Multiplies by 2^(semitones/12): 440 Hz with 0.5 gives about 452.9 Hz, and with 12 gives 880 Hz.
double semitonesAbove (double hz, double semitones) { return hz * std::pow (2.0, semitones / 12.0); }

struct ScopedTuningMasterLibrary
{
    // Sets the variable for this object's lifetime, overwriting any earlier value, so the object
    // must be created before the harness that should see it.
    explicit ScopedTuningMasterLibrary (const char* path) { setenv ("OMBREX_TEST_MTS_LIBRARY", path, 1); }
    // Unset on destruction, so later tests do not inherit the path.
    ~ScopedTuningMasterLibrary() { unsetenv ("OMBREX_TEST_MTS_LIBRARY"); }
};
} // namespace

TEST (NoteExpression, PitchBendFollowsTheModeTheOverrideAndItsRange)
{
    struct Case
    {
        const char* what;
        bool mpeMode, pbOverride;
        int range, noteChannel, bendChannel, bend;
        bool bendBeforeNote;
        // The expected bend in semitones, checked both on the instrument's note and on the
        // engine's voice.
        float semitones;
    };
    // With the override, values below centre follow (value − 8192) / 8192 × range, so 4096 gives
    // −0.5 × 48 = −24, while 16383 still reaches the full +range. Without the override, legacy
    // notes bend 2 semitones and MPE member notes 48. A master-channel bend adds its 2-semitone
    // range to member notes, unless the override is on.
    const Case cases[] = {
        { "legacy, full up", false, false, 48, 1, 1, 16383, false, 2.0f },
        { "legacy, full down", false, false, 48, 1, 1, 0, false, -2.0f },
        { "legacy, bend held before the note", false, false, 48, 1, 1, 16383, true, 2.0f },
        { "override 48, 0", false, true, 48, 1, 1, 0, false, -48.0f },
        { "override 48, 4096", false, true, 48, 1, 1, 4096, false, -24.0f },
        { "override 48, 8192", false, true, 48, 1, 1, 8192, false, 0.0f },
        { "override 48, 16383", false, true, 48, 1, 1, 16383, false, 48.0f },
        { "override 12, 16383", false, true, 12, 1, 1, 16383, false, 12.0f },
        { "override out of range is limited to 96", false, true, 1000, 1, 1, 16383, false, 96.0f },
        { "MPE, member channel full up", true, false, 48, 2, 2, 16383, false, 48.0f },
        { "MPE, member channel 4096", true, false, 48, 2, 2, 4096, false, -24.0f },
        { "MPE, master channel full up", true, false, 48, 2, 1, 16383, false, 2.0f },
        { "MPE with override 24, member 0", true, true, 24, 2, 2, 0, false, -24.0f },
        { "MPE with override ignores the master bend", true, true, 24, 2, 1, 16383, false, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ProcessorHarness h;
        applySettings (h, c.mpeMode, c.pbOverride, c.range);

        const auto on = juce::MidiMessage::noteOn (c.noteChannel, 60, (juce::uint8) 100);
        const auto bend = juce::MidiMessage::pitchWheel (c.bendChannel, c.bend);
        // The bend comes after the note-on unless the case sends it first, which checks that a
        // bend received before a note still applies.
        h.processBlock (64, c.bendBeforeNote ? events ({ bend, on }) : events ({ on, bend }));

        // Exactly one note must be held, so getNote (0) is this case's note.
        ASSERT_EQ (h.processor.mpeInstrument.getNumPlayingNotes(), 1);
        EXPECT_FLOAT_EQ (h.processor.computePitchBendSemitones (h.processor.mpeInstrument.getNote (0)), c.semitones);
        const auto* voice = voiceFor (h, c.noteChannel, 60);
        ASSERT_NE (voice, nullptr);
        EXPECT_FLOAT_EQ (voice->pitchBend, c.semitones);
    }
}

TEST (NoteExpression, BentNotesSoundAtTheBentPitch)
{
    struct Case
    {
        const char* what;
        bool mpeMode, pbOverride;
        int channel, note, bend;
        double semitones;
    };
    // Expected pitches: note 69 two semitones up; note 69 bent −24 by the override, two octaves
    // down; note 45 bent 48 semitones, four octaves up, which is sixteen times its frequency.
    const Case cases[] = {
        { "legacy, full up", false, false, 1, 69, 16383, 2.0 },
        { "override 48 at 4096", false, true, 1, 69, 4096, -24.0 },
        { "MPE member channel, full up", true, false, 2, 45, 16383, 48.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ProcessorHarness h;
        // The range of 48 only matters to the override row.
        applySettings (h, c.mpeMode, c.pbOverride, 48);
        const auto midi = events ({ juce::MidiMessage::noteOn (c.channel, c.note, (juce::uint8) 100),
                                    juce::MidiMessage::pitchWheel (c.channel, c.bend) });
        const auto expected = semitonesAbove (vl::mts::MtsClient::equalTemperament (c.note), c.semitones);
        // The tolerance is 0.2% of the expected frequency, about 3.5 cents.
        EXPECT_NEAR (renderedPitch (h, midi), expected, expected * 0.002);
    }
}

TEST (NoteExpression, PerNoteBendAndPressureReachOnlyTheirNote)
{
    ProcessorHarness h;
    h.setParameter (paramVoices, 1.0f);
    applySettings (h, true, false, 48);

    // Two notes on separate member channels, so each per-channel message reaches one note.
    h.processBlock (64, events ({ juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100),
                                  juce::MidiMessage::noteOn (3, 64, (juce::uint8) 100) }));
    // In the next block, a bend on channel 2 and pressure on channel 3.
    h.processBlock (64, events ({ juce::MidiMessage::pitchWheel (2, 16383),
                                  juce::MidiMessage::channelPressureChange (3, 127) }));

    const auto* bent = voiceFor (h, 2, 60);
    const auto* pressed = voiceFor (h, 3, 64);
    ASSERT_NE (bent, nullptr);
    ASSERT_NE (pressed, nullptr);
    // A full bend on a member channel reaches the 48-semitone member range, and pressure 127
    // arrives as 1.0, each on its own voice only.
    EXPECT_FLOAT_EQ (bent->pitchBend, 48.0f);
    EXPECT_FLOAT_EQ (bent->pressure, 0.0f);
    EXPECT_FLOAT_EQ (pressed->pitchBend, 0.0f);
    EXPECT_FLOAT_EQ (pressed->pressure, 1.0f);
}

TEST (NoteExpression, OnlyAChangeOfModeReleasesSoundingNotes)
{
    ProcessorHarness h;
    applySettings (h, false, false, 48);
    h.processBlock (64, juce::MidiBuffer (noteOn (60)));
    ASSERT_EQ (h.voicesWithOpenGate(), 1);

    // Other settings, and the mode it is in already: the note keeps sounding.
    h.processor.globalSettings.atSmoothing = true;
    h.processor.globalSettings.atAttack = 300.0f;
    // Still legacy mode, now with the override and a new range: this is not a change of mode.
    applySettings (h, false, true, 12);
    EXPECT_EQ (h.voicesWithOpenGate(), 1);

    // The switch is made by the audio thread at the start of the next block.
    h.processor.globalSettings.mpeMode = true;
    h.processor.applyMidiSettings();
    EXPECT_TRUE (h.processor.mpeInstrument.isLegacyModeEnabled());
    EXPECT_EQ (h.voicesWithOpenGate(), 1);
    // This block applies the pending mode: legacy mode ends, and the held note is released in both
    // the instrument and the engine.
    h.processBlock (64);
    EXPECT_FALSE (h.processor.mpeInstrument.isLegacyModeEnabled());
    EXPECT_EQ (h.voicesWithOpenGate(), 0);
    EXPECT_EQ (h.processor.mpeInstrument.getNumPlayingNotes(), 0);

    // A member-channel note in MPE mode. Applying MPE mode again keeps it, while switching back to
    // legacy releases it.
    h.processBlock (64, juce::MidiBuffer (noteOn (60, 2)));
    applySettings (h, true, false, 48);
    EXPECT_EQ (h.voicesWithOpenGate(), 1);

    applySettings (h, false, false, 48);
    EXPECT_EQ (h.voicesWithOpenGate(), 0);
}

TEST (NoteExpression, PressureSettingsReachTheEngineAtTheNextBlock)
{
    struct Case
    {
        const char* what;
        float attackMs, releaseMs;
        float attackSeconds, releaseSeconds;
    };
    // Rows give milliseconds in and seconds out: divided by 1000, negatives clamped to 0, and NaN
    // or infinity replaced by 0.05 s.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        { "milliseconds to seconds", 200.0f, 20.0f, 0.2f, 0.02f },
        { "zero", 0.0f, 0.0f, 0.0f, 0.0f },
        { "negative is zero", -5.0f, -1.0f, 0.0f, 0.0f },
        { "not finite is the default", nan, std::numeric_limits<float>::infinity(), 0.05f, 0.05f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ProcessorHarness h;
        auto& settings = h.processor.globalSettings;
        settings.atSmoothing = true;
        settings.atAttack = c.attackMs;
        settings.atRelease = c.releaseMs;
        h.processor.applyMidiSettings();

        // A single voice is enough to see whether the engine's pressure settings arrived.
        const auto& voice = h.processor.engine.getVoice (7);
        EXPECT_FALSE (voice.pressureSmoothing) << "not before the next block";

        // A 16-sample block is enough to carry the settings across.
        h.processBlock (16);
        EXPECT_TRUE (voice.pressureSmoothing);
        EXPECT_FLOAT_EQ (voice.pressureAttack, c.attackSeconds);
        EXPECT_FLOAT_EQ (voice.pressureRelease, c.releaseSeconds);
    }
}

TEST (NoteExpression, SmoothedPressureRisesAndFallsInTheSetTimes)
{
    // 60 dB of a step in the set time: from 0 to within 0.001 of 1, and back.
    struct Case
    {
        bool smoothing;
        float attackSeconds, releaseSeconds;
        int attackSamples, releaseSamples;
    };
    // At 48 kHz each time is a number of samples: 0.01 s is 480, 0.05 s is 2400, 0.2 s is 9600 and
    // 0.005 s is 240. Without smoothing, the pressure reaches its target within one sample.
    const Case cases[] = {
        { true, 0.01f, 0.05f, 480, 2400 },
        { true, 0.2f, 0.005f, 9600, 240 },
        { false, 0.2f, 0.2f, 1, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attackSeconds);
        vl::Rozoz101 engine;
        engine.setSampleRate (48000.0f);
        engine.setPressureSmoothing (c.smoothing);
        engine.setPressureAttack (c.attackSeconds);
        engine.setPressureRelease (c.releaseSeconds);
        engine.noteOn (1, 60, 261.6f, 1.0f);
        const auto& voice = engine.getVoice (0);

        // Renders one sample at a time until the smoothed pressure passes the test, and gives up
        // after 100000 samples, so a stuck smoother fails the test instead of hanging it.
        auto samplesUntil = [&] (auto reached) {
            float left = 0.0f, right = 0.0f;
            int n = 0;
            while (! reached (voice.smoothedPressure) && n < 100000)
            {
                engine.renderBlock (&left, &right, 1);
                ++n;
            }
            return n;
        };

        engine.setNotePressure (1, 60, 1.0f);
        // ±2 samples are allowed for where the crossing lands.
        EXPECT_NEAR (samplesUntil ([] (float p) { return p >= 0.999f; }), c.attackSamples, 2);
        engine.setNotePressure (1, 60, 0.0f);
        EXPECT_NEAR (samplesUntil ([] (float p) { return p <= 0.001f; }), c.releaseSamples, 2);
    }
}

TEST (Microtuning, WithoutATuningMasterNotesAreEquallyTempered)
{
    // A path that cannot be loaded, so the client runs without a tuning library.
    ScopedTuningMasterLibrary none ("/nonexistent/libMTS.so");
    ProcessorHarness h;
    ASSERT_FALSE (h.processor.mtsClient->isLibraryLoaded());

    for (const int note : { 57, 60 })
    {
        SCOPED_TRACE (note);
        // 440 Hz × 2^((note − 69) / 12) gives 220 Hz for note 57 and about 261.6 Hz for note 60.
        const auto expected = 440.0 * std::pow (2.0, (note - 69) / 12.0);
        EXPECT_NEAR (renderedPitch (h, juce::MidiBuffer (noteOn (note))), expected, expected * 0.002);
        // A note-off plus 9600 samples of tail before the next note is measured.
        h.renderLeft (9600, noteOff (note));
    }
}

TEST (Microtuning, NotesFollowTheTuningMaster)
{
    FakeMaster master;
    ScopedTuningMasterLibrary fake (OMBREX_FAKE_MTS_MASTER);
    ProcessorHarness h;
    ASSERT_TRUE (h.processor.mtsClient->hasMaster());

    // The stand-in master tunes every key a quarter tone sharp.
    EXPECT_NEAR (renderedPitch (h, juce::MidiBuffer (noteOn (69))), semitonesAbove (440.0, 0.5), 0.5);

    // A new table retunes the sounding note.
    master.setFrequency (-1, 69, 500.0);
    // With no MIDI the held note keeps sounding, and it is measured again under the new table.
    EXPECT_NEAR (renderedPitch (h, {}), 500.0, 0.5);

    // A frequency the client cannot use keeps the last good one.
    master.setFrequency (-1, 69, std::numeric_limits<double>::quiet_NaN());
    EXPECT_NEAR (renderedPitch (h, {}), 500.0, 0.5);
    // After the NaN entry, every sample of a further block must still be finite.
    EXPECT_TRUE (allFinite (h.processBlock (512)));

    h.renderLeft (9600, noteOff (69));
    // The release must end before the gate counts below, which start from zero.
    ASSERT_EQ (h.voicesWithOpenGate(), 0);

    // Filtered keys start no voice; their note-off finds none.
    master.setFiltered (2, 62, true); // MIDI channel 3
    struct Case { int note, channel; bool sounds; };
    // Each row plays a key and checks its gate, then sends the note-off, which must leave no open
    // gate. Only the rows marked as sounding start a voice.
    for (const auto& c : { Case { 61, 1, false }, Case { 62, 3, false }, Case { 62, 1, true }, Case { 63, 3, true } })
    {
        // The trace label packs key and channel together: 6203 is key 62 on channel 3.
        SCOPED_TRACE (c.note * 100 + c.channel);
        h.processBlock (64, juce::MidiBuffer (noteOn (c.note, c.channel)));
        EXPECT_EQ (h.voicesWithOpenGate(), c.sounds ? 1 : 0);
        h.processBlock (64, juce::MidiBuffer (noteOff (c.note, c.channel)));
        EXPECT_EQ (h.voicesWithOpenGate(), 0);
    }
}
