/*
 * Turns the MPE tracker's note callbacks into engine calls and hands the MIDI settings from the
 * message thread to the audio thread. Note-on finds a frequency through the microtuning client
 * when there is one, and both note-on and bend changes compute the bend with the override values
 * that applyMidiSettings stores. The other settings travel as pending atomics: applyMidiSettings
 * fills them and raises a flag, and takePendingMidiSettings, run at the start of each block, takes
 * the flag and applies them.
 */
#include "core/processor/OmbrexAudioProcessor.h"
#include "core/expression/NoteExpression.h"
#include "core/globals/GlobalSettingsFile.h"

namespace
{
// This is the largest 14-bit value, so velocity and pressure land in 0 to 1: 16383 gives 1 and
// 8192 gives about 0.5.
constexpr float maxValue14Bit = 16383.0f;
} // namespace

void OmbrexAudioProcessor::noteAdded (juce::MPENote note)
{
    const int channel = note.midiChannel;
    const int key = note.initialNote;

    // MPE channels count from 1 and the tuning client takes them from 0. A filtered note never
    // reaches engine.noteOn.
    if (mtsClient != nullptr && mtsClient->shouldFilterNote (key, channel - 1))
        return;

    const float velocity = (float) note.noteOnVelocity.as14BitInt() / maxValue14Bit;
    const double frequency = mtsClient != nullptr ? mtsClient->noteToFrequency (key, channel - 1)
                                                  : vl::mts::MtsClient::equalTemperament (key);

    engine.noteOn (channel, key, (float) frequency, velocity);
    // The bend is set right after the note starts, so the note sounds with the bend its MPE note
    // already carries.
    engine.setNoteBend (channel, key, computePitchBendSemitones (note));
}

void OmbrexAudioProcessor::noteReleased (juce::MPENote note)
{
    engine.noteOff (note.midiChannel, note.initialNote);
}

void OmbrexAudioProcessor::notePressureChanged (juce::MPENote note)
{
    const float pressure = (float) note.pressure.as14BitInt() / maxValue14Bit;
    engine.setNotePressure (note.midiChannel, note.initialNote, pressure);
}

void OmbrexAudioProcessor::notePitchbendChanged (juce::MPENote note)
{
    engine.setNoteBend (note.midiChannel, note.initialNote, computePitchBendSemitones (note));
}

float OmbrexAudioProcessor::computePitchBendSemitones (const juce::MPENote& note) const
{
    return vl::expression::pitchBendSemitones (note,
                                               pitchBendOverride.load (std::memory_order_relaxed),
                                               pitchBendOverrideRange.load (std::memory_order_relaxed));
}

void OmbrexAudioProcessor::applyMidiSettings()
{
    // The Settings view edits the record in place, so its values are checked here by the
    // same rule that checks the globals file.
    auto settings = globalSettings;
    clampToValidRanges (settings);

    // The override is read directly by computePitchBendSemitones, outside the pending handoff, so
    // it takes effect on the next bend computed.
    pitchBendOverride.store (settings.pbOverride, std::memory_order_relaxed);
    pitchBendOverrideRange.store (settings.pbOverrideRange, std::memory_order_relaxed);

    pendingMpeMode.store (settings.mpeMode, std::memory_order_relaxed);
    pendingPressureSmoothing.store (settings.atSmoothing, std::memory_order_relaxed);
    // Milliseconds to seconds: 50 becomes 0.05.
    pendingPressureAttack.store (settings.atAttack * 0.001f, std::memory_order_relaxed);
    pendingPressureRelease.store (settings.atRelease * 0.001f, std::memory_order_relaxed);
    // This is stored last, with release, so that the acquiring exchange in takePendingMidiSettings
    // also sees the values stored before it.
    midiSettingsPending.store (true, std::memory_order_release);
}

void OmbrexAudioProcessor::takePendingMidiSettings()
{
    // The exchange clears the flag, so each publication is applied once, and several between two
    // blocks apply only the last values.
    if (! midiSettingsPending.exchange (false, std::memory_order_acquire))
        return;

    // The mode switch releases the instrument's notes through noteReleased, so it belongs on
    // the audio thread with the engine.
    vl::expression::setMpeMode (mpeInstrument, pendingMpeMode.load (std::memory_order_relaxed));
    engine.setPressureSmoothing (pendingPressureSmoothing.load (std::memory_order_relaxed));
    engine.setPressureAttack (pendingPressureAttack.load (std::memory_order_relaxed));
    engine.setPressureRelease (pendingPressureRelease.load (std::memory_order_relaxed));
}
