// The block function through the real processor: notes in, audio out.
#include "tests/support/AllocationCounter.h"
#include "tests/core/processor/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <thread>

using namespace ombrex::test;

namespace
{

TEST (BlockProcessing, KeySixtyNineAtTheDefaultsSoundsAtFourHundredFortyHertz)
{
    // Three rates check that the pitch follows the sample rate the harness prepares with.
    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        ProcessorHarness h (rate, 512);
        // Renders one second: the length in samples equals the rate, for example 48000 samples at
        // 48 kHz.
        const auto out = h.renderLeft ((int) rate, noteOn (69));
        // Drops the first half second so the note's onset stays out of the measurement; at 48 kHz
        // this keeps samples 24000 to 47999.
        const std::vector<float> steady (out.begin() + (long) rate / 2, out.end());

        // The wide band with a loose tolerance rules out a wrong note or octave; the narrow band
        // then holds the pitch to within half a hertz.
        EXPECT_NEAR (dominantFrequency (steady, rate, 100.0, 2000.0, 5.0), 440.0, 5.0);
        EXPECT_NEAR (dominantFrequency (steady, rate, 430.0, 450.0, 0.25), 440.0, 0.5);
    }
}

TEST (BlockProcessing, NoteOffDecaysToSilenceWithinTheReleaseTime)
{
    // Blocks of 480 samples are 10 ms at 48 kHz, so the 100 ms release spans ten blocks.
    ProcessorHarness h (48000.0, 480);
    h.setParameter (paramRelease, 100.0f);
    const auto held = h.renderLeft (24000, noteOn (69));
    // Peak from sample 12000 on, past the onset, as the level the release is measured against.
    const auto heldPeak = peakOf (held, 12000);
    ASSERT_GT (heldPeak, 0.1f);

    // 100 ms is 4800 samples; what follows is only the tail of the filters.
    const auto released = h.renderLeft (9600, noteOff (69));
    EXPECT_GT (peakOf (released), heldPeak * 0.1f) << "the release is heard";
    // From sample 5040 on (4800 release samples plus 240, or 5 ms, for the filters), the level
    // must be under a thousandth of the held peak, that is 60 dB down.
    EXPECT_LT (peakOf (released, 4800 + 240), heldPeak * 0.001f);
    // After the release the voice is no longer active, so it is free for new notes.
    EXPECT_FALSE (h.processor.engine.getVoice (0).isActive());
}

TEST (BlockProcessing, VolumeAtItsMinimumIsSilent)
{
    ProcessorHarness h;
    h.renderLeft (4800, noteOn (60));
    h.setParameter (paramVolume, 0.0f);

    // This block is rendered and thrown away so the gain ramp has reached its end before the next
    // block is checked.
    h.processBlock (512); // the 10 ms gain ramp
    const auto silent = h.processBlock (512);
    // Both channels are compared exactly with zero, so the minimum volume must give exactly no
    // output, not merely a small one.
    EXPECT_EQ (peakOf (silent.getReadPointer (0), 512), 0.0f);
    EXPECT_EQ (peakOf (silent.getReadPointer (1), 512), 0.0f);
}

// High-frequency content measured as the energy of the first difference over the energy.
float brightness (const float* x, int n)
{
    // Summed in double so long blocks of small floats keep their precision. A constant signal
    // scores 0 and an alternating +1, -1 signal scores 4, so the ratio rises with frequency.
    double diff = 0.0, energy = 0.0;
    for (int i = 1; i < n; ++i)
    {
        diff += (double) (x[i] - x[i - 1]) * (x[i] - x[i - 1]);
        energy += (double) x[i] * x[i];
    }
    // The floor keeps a silent block from dividing by zero; silence then scores 0.
    return (float) (diff / std::max (energy, 1.0e-12));
}

TEST (BlockProcessing, CutoffChangeAppliesInTheNextBlock)
{
    ProcessorHarness h;
    // The note runs for 9600 samples first so the open block is measured on a settled sound.
    h.renderLeft (9600, noteOn (57));
    const auto open = h.processBlock (1024);

    h.setParameter (paramCutoff, 200.0f);
    const auto closed = h.processBlock (1024);

    // By the end of the block after the change, the voice holds 200 Hz.
    EXPECT_NEAR (h.processor.engine.getVoice (0).cutoff, 200.0f, 0.01f);
    // Only the second half of the closed block is measured, so the filter change has had 512
    // samples to settle. It must have under a quarter of the open block's brightness.
    EXPECT_LT (brightness (closed.getReadPointer (0) + 512, 512), brightness (open.getReadPointer (0), 1024) * 0.25f);
}

TEST (BlockProcessing, PolyPlaysAChordOfEightAndMonoOne)
{
    const struct
    {
        float voicesParameter;
        int openVoices;
    } cases[] = { { 0.0f, 1 }, { 1.0f, 8 } };

    for (const auto& c : cases)
    {
        ProcessorHarness h;
        h.setParameter (paramVoices, c.voicesParameter);
        // The empty block is rendered before the chord, so the chord plays under the new voice
        // setting.
        h.processBlock (64);

        juce::MidiBuffer chord;
        // Eight keys a minor third apart, 48 to 69, arriving 10 samples apart. In mono they share
        // one voice, so one gate stays open.
        for (int i = 0; i < 8; ++i)
            chord.addEvent (juce::MidiMessage::noteOn (1, 48 + 3 * i, (juce::uint8) 100), i * 10);

        const auto out = h.processBlock (2048, chord);
        EXPECT_EQ (h.voicesWithOpenGate(), c.openVoices);
        // The second half of the block must be sounding, which shows the notes did start.
        EXPECT_GT (peakOf (out.getReadPointer (0) + 1024, 1024), 0.05f);
    }
}

TEST (BlockProcessing, LatchHoldsNotesUntilPressedAgainOrSwitchedOff)
{
    ProcessorHarness h;
    h.processor.latchEnabled = true;

    h.processBlock (512, noteOn (60));
    // The key is let go, and a long block follows in which a release would otherwise have begun.
    h.processBlock (4800, noteOff (60));
    EXPECT_TRUE (h.processor.engine.getVoice (0).gate) << "released key keeps sounding";

    // The third argument places the note-on at sample 100 of the block.
    h.processBlock (512, noteOn (60, 1, 100));
    EXPECT_FALSE (h.processor.engine.getVoice (0).gate) << "pressing it again releases it";

    // A different key takes voice 0, and once it is let go it is latched in its turn.
    h.processBlock (512, noteOn (62));
    h.processBlock (512, noteOff (62));
    ASSERT_TRUE (h.processor.engine.getVoice (0).gate);

    h.processor.latchEnabled = false;
    // An empty block is enough: the switch is acted on during processing, with no note needed.
    h.processBlock (512);
    EXPECT_FALSE (h.processor.engine.getVoice (0).gate) << "switching latch off releases the held note";
}

TEST (BlockProcessing, AllNotesOffAndAllSoundOffReleaseLatchedAndKeyboardNotes)
{
    // 123 is All Notes Off and 120 is All Sound Off; here both must behave the same.
    for (const auto cc : { 123, 120 })
    {
        SCOPED_TRACE (cc);
        ProcessorHarness h;
        // Poly, so the host's note and the keyboardState note each get a voice.
        h.setParameter (paramVoices, 1.0f);
        h.processor.latchEnabled = true;

        h.processBlock (256, noteOn (60));
        h.processor.keyboardState.noteOn (2, 64, 0.787f);
        h.processBlock (256);
        ASSERT_EQ (h.voicesWithOpenGate(), 2);

        h.processBlock (256, controller (cc));
        EXPECT_EQ (h.voicesWithOpenGate(), 0);
        // Both voices go into their release stage rather than being cut off.
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ (h.processor.engine.getVoice (i).envelope.stage, (int) Rozoz101Voice::stageRelease);

        // The list was emptied: the same key now starts a note instead of ending one.
        h.processBlock (256, noteOn (60));
        EXPECT_EQ (h.voicesWithOpenGate(), 1);
    }
}

TEST (BlockProcessing, KeyboardNotesArriveOnChannelTwoAndBypassTheLatch)
{
    ProcessorHarness h;
    // The latch is on, to show that it does not hold notes coming through keyboardState.
    h.processor.latchEnabled = true;

    h.processor.keyboardState.noteOn (2, 64, 0.787f);
    h.processBlock (256);
    EXPECT_TRUE (h.processor.engine.getVoice (0).gate);
    // The voice is tracked under the channel and key given to keyboardState.
    EXPECT_EQ (h.processor.engine.getVoiceChannel (0), 2);
    EXPECT_EQ (h.processor.engine.getVoiceNote (0), 64);

    h.processor.keyboardState.noteOff (2, 64, 0.0f);
    h.processBlock (256);
    EXPECT_FALSE (h.processor.engine.getVoice (0).gate);
}

TEST (BlockProcessing, MidiActivityIsRaisedOnlyByHostEvents)
{
    ProcessorHarness h;
    h.processBlock (256);
    // exchange(false) reads and clears the flag in one step, so each check sees only what the
    // block just before it raised.
    EXPECT_FALSE (h.processor.midiActivity.exchange (false));

    // A controller alone raises the flag; no note is needed.
    h.processBlock (256, controller (1));
    EXPECT_TRUE (h.processor.midiActivity.exchange (false));
}

TEST (BlockProcessing, MonoOutputIsTheAverageOfBothSidesScaledByTheGain)
{
    // Two instances with the same notes render the same sound; one gets one channel.
    ProcessorHarness stereo, mono;
    for (auto* h : { &stereo, &mono })
    {
        h->setParameter (paramVoices, 1.0f);
        // Full spread, so left and right differ and a mono output that took only one side would
        // fail.
        h->setParameter (paramSpread, 100.0f);
        h->setParameter (paramVolume, 0.5f);
    }

    juce::MidiBuffer chord;
    chord.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    chord.addEvent (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 100), 0);
    const auto s = stereo.processBlock (2048, chord);
    // The third argument sets the number of output channels, here 1.
    const auto m = mono.processBlock (2048, chord, 1);

    ASSERT_EQ (m.getNumChannels(), 1);
    EXPECT_GT (peakOf (m.getReadPointer (0), 2048), 0.01f);
    // Compared sample by sample within 1e-6, so the mono path must use the same gain and timing as
    // the stereo one.
    for (int i = 0; i < 2048; ++i)
        ASSERT_NEAR (m.getSample (0, i), (s.getSample (0, i) + s.getSample (1, i)) * 0.5f, 1.0e-6f) << i;
}

// Odd host blocks must neither crash nor leave anything behind that spoils later blocks.
TEST (BlockProcessing, OddBlocksDoNotPoisonLaterBlocks)
{
    const struct
    {
        const char* name;
        std::function<void (ProcessorHarness&)> oddBlock;
    } cases[] = {
        { "blocks of one sample",
          [] (ProcessorHarness& h)
          {
              // 600 one-sample blocks, with the note only in the first.
              for (int i = 0; i < 600; ++i)
                  h.processBlock (1, i == 0 ? noteOn (64) : juce::MidiBuffer {});
          } },
        { "a block of 4096 samples", [] (ProcessorHarness& h) { h.processBlock (4096, noteOn (64)); } },
        { "a block of 0 samples", [] (ProcessorHarness& h) { h.processBlock (0, noteOn (64)); } },
        { "no output channels", [] (ProcessorHarness& h) { h.processBlock (512, noteOn (64), 0); } },
        { "a long mono block", [] (ProcessorHarness& h) { h.processBlock (4096, noteOn (64), 1); } },
        { "three channels",
          [] (ProcessorHarness& h)
          {
              const auto out = h.processBlock (512, noteOn (64), 3);
              EXPECT_EQ (peakOf (out.getReadPointer (2), 512), 0.0f) << "channels beyond the second stay clear";
          } },
        { "an event beyond the block",
          [] (ProcessorHarness& h)
          {
              // The note-on sits at sample 100000 of a 256-sample block.
              const auto out = h.processBlock (256, noteOn (64, 1, 100000));
              EXPECT_TRUE (h.processor.engine.getVoice (0).gate) << "handled at the block's end";
              EXPECT_EQ (peakOf (out.getReadPointer (0), 256), 0.0f) << "nothing sounds before it";
          } },
        { "NaN in every parameter",
          [] (ProcessorHarness& h)
          {
              // Every parameter id from 0 to numParameters - 1 gets NaN as its raw value.
              for (int i = 0; i < numParameters; ++i)
                  h.setRawValue ((NumericalParamID) i, std::numeric_limits<float>::quiet_NaN());
              h.processBlock (512, noteOn (64));
          } },
        { "infinite parameter values",
          [] (ProcessorHarness& h)
          {
              for (int i = 0; i < numParameters; ++i)
                  h.setRawValue ((NumericalParamID) i, (i % 2 == 0 ? 1.0f : -1.0f) * std::numeric_limits<float>::infinity());
              h.processBlock (512, noteOn (64));
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProcessorHarness h;
        c.oddBlock (h);

        // Each case is followed by a normal note and 20 blocks (10240 samples) that must stay
        // finite and still be sounding at the end.
        h.processBlock (512, noteOn (69));
        for (int i = 0; i < 20; ++i)
        {
            const auto block = h.processBlock (512);
            ASSERT_TRUE (allFinite (block));
            if (i == 19)
            {
                EXPECT_GT (peakOf (block.getReadPointer (0), 512), 0.001f) << "still sounding";
            }
        }
    }
}

TEST (BlockProcessing, SyncedLfoRateFollowsTheHostTempo)
{
    const auto twoPerQuarter = 12.0f / 17.0f; // division "1/8  ", two cycles per quarter note

    const struct
    {
        const char* name;
        std::optional<double> tempo;
        bool playHead;
        // Two cycles per quarter note is 2 × BPM / 60 Hz: 90 BPM gives 3 Hz, and the 120 BPM
        // fallback gives 4 Hz.
        float expectedRate;
    } cases[] = {
        { "90 BPM", 90.0, true, 3.0f },
        { "no play head keeps 120 BPM", std::nullopt, false, 4.0f },
        { "no tempo keeps 120 BPM", std::nullopt, true, 4.0f },
        { "NaN tempo keeps 120 BPM", std::numeric_limits<double>::quiet_NaN(), true, 4.0f },
        { "zero tempo keeps 120 BPM", 0.0, true, 4.0f },
        { "a huge tempo is clamped to 999 BPM", 1.0e9, true, 2.0f * 999.0f / 60.0f },
        { "a tiny tempo is clamped to 1 BPM", 0.001, true, 2.0f / 60.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProcessorHarness h;
        FixedTempoPlayHead head;
        head.tempo = c.tempo;
        // Leaving this out gives the 'no play head' case.
        if (c.playHead)
            h.processor.setPlayHead (&head);

        h.setParameter (paramLfoSync, 1.0f);
        // Set through the normalised value so that 12/17 lands exactly on the division.
        h.processor.valueTreeState.getParameter ("LFO Rate")->setValueNotifyingHost (twoPerQuarter);
        h.processBlock (64);

        EXPECT_FLOAT_EQ (h.processor.engine.getLfoRate(), c.expectedRate);
        // Voice 7 is checked as well, so the rate must reach the voices and not only the engine.
        EXPECT_FLOAT_EQ (h.processor.engine.getVoice (7).lfoRate, c.expectedRate);
        // head lives only for this iteration, so the processor must not keep pointing at it.
        h.processor.setPlayHead (nullptr);
    }
}

TEST (BlockProcessing, FreeLfoRateIgnoresTheTempo)
{
    ProcessorHarness h;
    FixedTempoPlayHead head;
    head.tempo = 90.0;
    h.processor.setPlayHead (&head);

    h.processor.valueTreeState.getParameter ("LFO Rate")->setValueNotifyingHost (1.0f);
    h.processBlock (64);
    // With sync left at its default, the top of the range gives 30 Hz whatever the 90 BPM tempo
    // says.
    EXPECT_FLOAT_EQ (h.processor.engine.getLfoRate(), 30.0f);
    h.processor.setPlayHead (nullptr);
}

TEST (BlockProcessing, OrdinaryBlocksAllocateNothing)
{
    if (! allocationCountingAvailable())
        GTEST_SKIP() << "allocations cannot be counted in this build";

    ProcessorHarness h (48000.0, 512);
    h.setParameter (paramVoices, 1.0f);
    // A warm-up block outside the counter, so work done on first use is not counted.
    h.processBlock (512);

    juce::MidiBuffer chord;
    for (int i = 0; i < 8; ++i)
        chord.addEvent (juce::MidiMessage::noteOn (1, 48 + 4 * i, (juce::uint8) 100), i);
    // The chord is started before counting and stays held through every case below, since all
    // cases share one harness.
    h.processBlock (512, chord);

    juce::MidiBuffer expression;
    expression.addEvent (juce::MidiMessage::pitchWheel (1, 9000), 10);
    expression.addEvent (juce::MidiMessage::channelPressureChange (1, 60), 20);
    expression.addEvent (juce::MidiMessage::controllerEvent (1, 1, 64), 30);

    // A host's panic (every key on every channel) and a larger flood, in time order.
    const auto noteOffs = [] (int count)
    {
        juce::MidiBuffer offs;
        for (int i = 0; i < count; ++i)
            offs.addEvent (juce::MidiMessage::noteOff ((i / 128) % 16 + 1, i % 128), i * 512 / count);
        return offs;
    };
    auto panic = noteOffs (2048), flood = noteOffs (10000);

    // The buffers are made before counting; the cases below hold references to them.
    juce::AudioBuffer<float> stereo (2, 512), mono (1, 512);
    juce::MidiBuffer none;

    const struct
    {
        const char* name;
        std::function<void()> prepareBlock;
        juce::AudioBuffer<float>& buffer;
        juce::MidiBuffer& midi;
    } cases[] = {
        { "held chord", [] {}, stereo, none },
        { "expression events", [] {}, stereo, expression },
        { "parameter changes", [&]
          {
              h.setParameter (paramCutoff, 800.0f);
              h.setParameter (paramPostDist, 60.0f);
              h.setParameter (paramTilt, -40.0f);
              h.setParameter (paramVolume, 0.7f);
              h.setParameter (paramAttack, 20.0f);
          }, stereo, none },
        { "mono output", [] {}, mono, none },
        { "note-offs for every key on every channel", [] {}, stereo, panic },
        { "10,000 note-offs", [] {}, stereo, flood },
    };

    for (const auto& c : cases)
    {
        // Parameter changes happen outside the counter, so only processBlock itself is measured.
        c.prepareBlock();
        std::size_t allocations = 0;
        {
            const ScopedAllocationCounter counter;
            h.processor.processBlock (c.buffer, c.midi);
            // Read while the counter still exists, inside its scope.
            allocations = counter.count();
        }
        EXPECT_EQ (allocations, 0u) << c.name;
    }
}

// Notes start and end in every block for five seconds, on a thread of its own as a host's
// audio thread would be: the note tracking, the voices and the latch allocate nothing.
TEST (BlockProcessing, BlocksWithNotesAllocateNothing)
{
    if (! allocationCountingAvailable())
        GTEST_SKIP() << "allocations cannot be counted in this build";

    constexpr int blockSize = 256;
    // 5 * 48000 / 256 is 937 in integer division, just under five seconds at 48 kHz.
    constexpr int blocks = 5 * 48000 / blockSize;

    struct Case
    {
        const char* what;
        bool mpeMode, latch;
        bool pedal; // the sustain pedal goes down and up now and then
    };
    const Case cases[] = {
        { "legacy MIDI, chords", false, false, false },
        { "MPE, a channel a note, with bends and pressure", true, false, false },
        { "legacy MIDI under the sustain pedal", false, false, true },
        { "legacy MIDI with the latch on", false, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ProcessorHarness h (48000.0, blockSize);
        h.setParameter (paramVoices, 1.0f);
        h.processor.globalSettings.mpeMode = c.mpeMode;
        // Called after mpeMode changes so that the new mode is in force for the blocks below.
        h.processor.applyMidiSettings();
        h.processor.latchEnabled = c.latch;
        // A warm-up block before anything is counted.
        h.processBlock (blockSize);

        // Built before counting: one block of events for each step of a cycle of keys. Each
        // block starts two notes and ends the two of the block before, so up to sixteen
        // notes are tracked at once when the pedal holds them.
        std::vector<juce::MidiBuffer> cycle (32);
        for (size_t i = 0; i < cycle.size(); ++i)
        {
            // In MPE the steps use member channels 2 to 16 in turn; legacy MIDI stays on channel
            // 1.
            const auto channel = [&] (size_t step) { return c.mpeMode ? 2 + (int) (step % 15) : 1; };
            // Keys step by 7 modulo 48 from 36, so step 5 is key 71; each step also plays a second
            // note an octave up.
            const auto key = [] (size_t step) { return 36 + (int) (step * 7 % 48); };
            // Wraps round, so step 0 ends the notes of step 31 and the cycle repeats without a
            // gap.
            const auto previous = (i + cycle.size() - 1) % cycle.size();
            auto& midi = cycle[i];

            midi.addEvent (juce::MidiMessage::noteOff (channel (previous), key (previous)), 0);
            midi.addEvent (juce::MidiMessage::noteOff (channel (previous), key (previous) + 12), 3);
            midi.addEvent (juce::MidiMessage::noteOn (channel (i), key (i), (juce::uint8) 100), 10);
            midi.addEvent (juce::MidiMessage::noteOn (channel (i), key (i) + 12, (juce::uint8) 90), 11);
            midi.addEvent (juce::MidiMessage::pitchWheel (channel (i), (int) (i * 500 % 16384)), 100);
            midi.addEvent (juce::MidiMessage::channelPressureChange (channel (i), (int) (i * 4 % 128)), 150);
            if (c.pedal && i % 8 == 0)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, i % 16 == 0 ? 127 : 0), 200);
        }

        juce::AudioBuffer<float> buffer (2, blockSize);
        std::size_t allocations = 0;
        int mostNotes = 0;

        // The counter is created on the audio thread and read there before the thread ends.
        std::thread audio ([&]
        {
            const ScopedAllocationCounter counter;
            for (int b = 0; b < blocks; ++b)
            {
                h.processor.processBlock (buffer, cycle[(size_t) b % cycle.size()]);
                // The largest count of notes playing at once shows that the events really reached
                // the note tracking.
                mostNotes = std::max (mostNotes, h.processor.mpeInstrument.getNumPlayingNotes());
            }
            allocations = counter.count();
        });
        audio.join();

        EXPECT_EQ (allocations, 0u);
        EXPECT_GE (mostNotes, 2);
        // Only the last block is left in the buffer, and it must hold no NaN or infinity.
        EXPECT_TRUE (allFinite (buffer));
    }
}
} // namespace
