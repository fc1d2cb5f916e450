// Parameter values as the engine receives them: units, indices, and values from outside
// that are out of range or not numbers.
#include "tests/core/processor/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace ombrex::test;

namespace
{
// Not-a-number and infinity stand for host values that are not usable numbers; several rows expect
// them to give the parameter's default rather than a clamped value.
constexpr float nanValue = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// One row of the table: a parameter, the value written straight into its stored slot, a reader
// that pulls the engine-side result out of the processor, and the value that reader must return.
struct MappingCase
{
    const char* name;
    NumericalParamID id;
    float rawValue;
    std::function<float (const OmbrexAudioProcessor&)> read;
    float expected;
};

// Voice index 7 is read, so a passing row shows the value reached a voice past the first; with
// "Voices" at Poly the engine reports eight voices.
const Rozoz101Voice& lastVoice (const OmbrexAudioProcessor& p) { return p.engine.getVoice (7); }

// The rows show each conversion. Percentages become fractions (25 gives 0.25) and milliseconds
// become seconds (300 gives 0.3), while Hz and cents pass unchanged. Out-of-range values clamp
// (Saw Level 250 gives 1, Cutoff -5 gives 10) and index values truncate (Sub Type 2.9 gives 2).
// NaN and infinity fall back to defaults.
const MappingCase mappingCases[] = {
    { "Range 16'", paramRange, 0.0f, [] (auto& p) { return lastVoice (p).octaveFactor; }, 0.5f },
    { "Range below 0 is 16'", paramRange, -1.0f, [] (auto& p) { return lastVoice (p).octaveFactor; }, 0.5f },
    { "Range 3.7 is 2'", paramRange, 3.7f, [] (auto& p) { return lastVoice (p).octaveFactor; }, 4.0f },
    { "Range far above is 2'", paramRange, 1.0e9f, [] (auto& p) { return lastVoice (p).octaveFactor; }, 4.0f },
    { "Sub Type 2.9 truncates", paramSubType, 2.9f, [] (auto& p) { return (float) lastVoice (p).subType; }, 2.0f },
    { "Pulse Width percent", paramPulseWidth, 25.0f, [] (auto& p) { return lastVoice (p).pulseWidth; }, 0.25f },
    { "Saw Level above 100 clamps", paramSawLevel, 250.0f, [] (auto& p) { return lastVoice (p).sawLevel; }, 1.0f },
    { "Pre-Filter Sat 100 is gain 8", paramPreFilterSat, 100.0f, [] (auto& p) { return lastVoice (p).preFilterGain; },
      8.0f },
    { "Cutoff in Hz", paramCutoff, 1234.0f, [] (auto& p) { return lastVoice (p).cutoff; }, 1234.0f },
    { "Cutoff NaN is the default", paramCutoff, nanValue, [] (auto& p) { return lastVoice (p).cutoff; }, 20000.0f },
    { "Cutoff below range clamps", paramCutoff, -5.0f, [] (auto& p) { return lastVoice (p).cutoff; }, 10.0f },
    { "Cutoff infinite is the default", paramCutoff, infinity, [] (auto& p) { return lastVoice (p).cutoff; }, 20000.0f },
    { "Resonance", paramResonance, 40.0f, [] (auto& p) { return lastVoice (p).resonance; }, 0.4f },
    { "Attack in seconds", paramAttack, 20.0f, [] (auto& p) { return lastVoice (p).envelope.attack; }, 0.02f },
    { "Attack NaN is the default", paramAttack, nanValue, [] (auto& p) { return lastVoice (p).envelope.attack; }, 0.0015f },
    { "Sustain", paramSustain, 50.0f, [] (auto& p) { return lastVoice (p).envelope.sustain; }, 0.5f },
    { "Release in seconds", paramRelease, 300.0f, [] (auto& p) { return lastVoice (p).envelope.release; }, 0.3f },
    { "Trigger Mode in engine", paramTriggerMode, 2.0f, [] (auto& p) { return (float) p.engine.getTriggerMode(); }, 2.0f },
    { "Trigger Mode in voices", paramTriggerMode, 0.0f, [] (auto& p) { return (float) lastVoice (p).triggerMode; }, 0.0f },
    { "LFO Delay 0 has no fade-in", paramLfoDelay, 0.0f, [] (auto& p) { return lastVoice (p).lfoDelayIncrement; }, 1.0f },
    { "LFO Delay 500 ms at 48 kHz", paramLfoDelay, 500.0f, [] (auto& p) { return lastVoice (p).lfoDelayIncrement; },
      1.0f / 24000.0f },
    { "LFO Shape", paramLfoShape, 3.0f, [] (auto& p) { return (float) p.engine.getLfoShape(); }, 3.0f },
    { "LFO Retrig", paramLfoRetrig, 1.0f, [] (auto& p) { return p.engine.getLfoRetrigger() ? 1.0f : 0.0f; }, 1.0f },
    { "LFO Sync", paramLfoSync, 1.0f,
      [] (auto& p)
      {
          // The sync switch is read back from the "LFO Rate" parameter's synced flag, not from the
          // engine.
          const auto* rate = dynamic_cast<vl::SyncedFrequencyParameter*> (p.valueTreeState.getParameter ("LFO Rate"));
          return rate->synced ? 1.0f : 0.0f;
      },
      1.0f },
    { "Portamento in seconds", paramPortamento, 250.0f, [] (auto& p) { return p.engine.getGlideTime(); }, 0.25f },
    { "Portamento Mode", paramPortamentoMode, 2.0f, [] (auto& p) { return (float) p.engine.getPortamentoMode(); }, 2.0f },
    { "Tune in cents", paramTune, -25.0f, [] (auto& p) { return lastVoice (p).tune; }, -25.0f },
    { "Voices Poly", paramVoices, 1.0f, [] (auto& p) { return (float) p.engine.getVoiceCount(); }, 8.0f },
    { "Voices NaN is Mono", paramVoices, nanValue, [] (auto& p) { return (float) p.engine.getVoiceCount(); }, 1.0f },
    { "Voices above range is Poly", paramVoices, 7.0f, [] (auto& p) { return (float) p.engine.getVoiceCount(); }, 8.0f },
    { "Spread", paramSpread, 50.0f, [] (auto& p) { return p.engine.getSpread(); }, 0.5f },
    { "Age", paramAge, 10.0f, [] (auto& p) { return lastVoice (p).age; }, 0.1f },
};

TEST (ParameterMapping, ValuesReachTheEngineInItsUnits)
{
    for (const auto& c : mappingCases)
    {
        SCOPED_TRACE (c.name);
        // A fresh harness per row keeps one row's value from leaking into the next. The 48 kHz
        // rate matters for the LFO Delay row, where 500 ms is 24000 samples and the increment is
        // 1/24000.
        ProcessorHarness h (48000.0, 512);
        // setRawValue skips the parameter's range, so the out-of-range, NaN and infinite rows
        // reach the processor as written.
        h.setRawValue (c.id, c.rawValue);
        // The engine is read only after one block, which gives the processor a block in which to
        // apply the stored value.
        h.processBlock (32);
        EXPECT_FLOAT_EQ (c.read (h.processor), c.expected);
    }
}

TEST (ParameterMapping, PreparingPushesEveryValueForTheNewRate)
{
    ProcessorHarness h (48000.0, 512);
    h.setParameter (paramLfoDelay, 500.0f);
    h.processBlock (32);
    ASSERT_FLOAT_EQ (h.processor.engine.getVoice (0).lfoDelayIncrement, 1.0f / 24000.0f);

    // prepareToPlay alone, with no block after it, must send LFO Delay again. At 96 kHz, 500 ms is
    // 48000 samples, so the increment halves to 1/48000.
    h.processor.prepareToPlay (96000.0, 512);
    EXPECT_FLOAT_EQ (h.processor.engine.getVoice (0).lfoDelayIncrement, 1.0f / 48000.0f);
}

// Re-applying "Voices" releases every voice, so a value that did not change, or that stays
// unusable, must not be applied again.
TEST (ParameterMapping, UnchangedOrStillUnusableValuesAreNotAppliedAgain)
{
    const struct
    {
        const char* name;
        float voicesValue;
    } cases[] = { { "same value", 1.0f }, { "NaN", nanValue }, { "out of range", 7.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProcessorHarness h;
        // The first write and block put the engine into the state the value leads to; for NaN and
        // 7 that is the fallback, Mono and Poly.
        h.setRawValue (paramVoices, c.voicesValue);
        h.processBlock (64);

        juce::MidiBuffer chord;
        chord.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        chord.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 0);
        // Two held notes; sounding records how many gates they open under that voice setting.
        h.processBlock (256, chord);
        const auto sounding = h.voicesWithOpenGate();
        ASSERT_GT (sounding, 0);

        // Writing the same stored value again must not count as a change: four blocks later, every
        // note that was sounding still has its gate open.
        h.setRawValue (paramVoices, c.voicesValue);
        for (int i = 0; i < 4; ++i)
            h.processBlock (256);
        EXPECT_EQ (h.voicesWithOpenGate(), sounding);
    }
}

TEST (ParameterMapping, ChangingVoicesReleasesSoundingNotes)
{
    ProcessorHarness h;
    // Voices 1 is Poly, so each note of the chord gets its own voice.
    h.setParameter (paramVoices, 1.0f);
    h.processBlock (64);

    juce::MidiBuffer chord;
    for (int note : { 60, 64, 67 })
        chord.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
    h.processBlock (512, chord);
    ASSERT_EQ (h.voicesWithOpenGate(), 3);

    // Switching to 0 (Mono) releases the voices: no gate stays open, one voice remains in use, and
    // voice 0 is in its release stage rather than cut off.
    h.setParameter (paramVoices, 0.0f);
    h.processBlock (64);
    EXPECT_EQ (h.voicesWithOpenGate(), 0);
    EXPECT_EQ (h.processor.engine.getVoiceCount(), 1);
    EXPECT_EQ (h.processor.engine.getVoice (0).envelope.stage, (int) Rozoz101Voice::stageRelease);
}
} // namespace
