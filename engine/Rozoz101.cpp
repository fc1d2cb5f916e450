/*
 * Runs a synth of up to maxVoices voices. When the voice count is 1, notes go to a mono path with
 * a held-note stack, key priority and legato. Otherwise they go to a poly path with a free list
 * and an oldest-first use order that it steals from. render sums the active voices into stereo
 * through per-slot pan gains, using the lane renderer when it can, then advances the display LFO.
 * Most parameter setters write one value into every voice through a member pointer, and most of
 * them skip non-finite input.
 */
#include "engine/Rozoz101.h"

#include "engine/Rozoz101VoiceLanes.h"
#include "engine/SharedRandom.h"
#include "engine/SynthMath.h"

#include <algorithm>
#include <cmath>

namespace vl
{
namespace
{
// Pan positions by voice slot, alternating sides and moving inward, so the first two voices sit at
// the far left and far right.
constexpr float spreadTable[Rozoz101::maxVoices] = { -1.0f, 1.0f, -0.5f, 0.5f, -0.75f, 0.75f, -0.25f, 0.25f };

// Enough for any real block and rate; bounds the work when a rate is absurd.
constexpr int maxDisplayLfoDraws = 64;

constexpr float quarterPi = 0.7853981852531433f;
constexpr float squareRootOfTwo = 1.4142135381698608f;
} // namespace

Rozoz101::Rozoz101()
{
    // Allocation and pan gains are set up before any note or block arrives.
    resetVoiceAllocation();
    updatePanGains();
}

void Rozoz101::setSampleRate (float sr)
{
    // An unusable rate is ignored, and the previous rate stays in force.
    if (! vldsp::isUsableSampleRate (sr))
        return;
    vldsp_block::setSampleRate (sr);
    for (auto& v : voices)
        v.setSampleRate (sr);
}

void Rozoz101::reset()
{
    for (auto& v : voices)
        v.reset();
    lfoPhase = 0.0f;
    displayLfoValue.store (0.0f, std::memory_order_relaxed);
    resetVoiceAllocation();
}

void Rozoz101::resetVoiceAllocation() noexcept
{
    // Empties the held stack and the use order. The free list becomes 0..voiceCount-1 in order, so
    // the first note takes voice 0, and -1 marks a slot with no note.
    heldCount = 0;
    usedCount = 0;
    freeCount = voiceCount;
    for (int i = 0; i < maxVoices; ++i)
    {
        voiceNotes[i] = -1;
        voiceChannels[i] = -1;
    }
    for (int i = 0; i < voiceCount; ++i)
        freeVoices[i] = i;
}

void Rozoz101::releaseAllVoices() noexcept
{
    // Only the gates are closed, so the tails release naturally; the allocation is left as it is.
    for (auto& v : voices)
        v.setGate (false);
}

void Rozoz101::allNotesOff() noexcept
{
    releaseAllVoices();
    // The allocation is forgotten as well, so later note-offs for these notes match nothing.
    resetVoiceAllocation();
}

void Rozoz101::setVoiceCount (int n) noexcept
{
    // A count of 0 becomes 1. Pan gains depend on the count because spread applies only with more
    // than one voice.
    voiceCount = std::clamp (n, 1, maxVoices);
    updatePanGains();
    releaseAllVoices();
    // Voices beyond the count are never rendered; left as they are, a later larger count
    // would resume their frozen tails. Silence them now instead.
    for (int i = voiceCount; i < maxVoices; ++i)
        voices[i].reset();
    resetVoiceAllocation();
}

void Rozoz101::startVoice (int index, float frequencyHz, float glideSeconds, bool retrigger, bool lfoTrigger,
                           float velocity) noexcept
{
    auto& v = voices[index];
    v.setTargetPitch (frequencyHz, glideSeconds);
    v.velocity = velocity;
    v.pressure = 0.0f;
    v.smoothedPressure = 0.0f;
    // The gate is read before it opens: restartAttack runs only for a voice that was already
    // sounding, while a closed gate starts fresh through setGate.
    const bool wasOpen = v.gate;
    v.setGate (true);
    if (retrigger && wasOpen)
        v.restartAttack();
    // The voice's LFO phase restarts on a per-note request (trigger mode 2) or when global
    // retrigger is on.
    if (lfoTrigger || lfoRetrigger)
        v.lfoPhase = 0.0f;
}

int Rozoz101::findHeldNote (int channel, int note) const noexcept
{
    for (int i = 0; i < heldCount; ++i)
        if (heldNotes[i] == note && heldChannels[i] == channel)
            return i;
    return -1;
}

void Rozoz101::removeHeldNote (int index) noexcept
{
    // Later entries shift down to keep press order, so index 0 always holds the oldest held key.
    for (int i = index + 1; i < heldCount; ++i)
    {
        heldNotes[i - 1] = heldNotes[i];
        heldChannels[i - 1] = heldChannels[i];
        heldFrequencies[i - 1] = heldFrequencies[i];
        heldVelocities[i - 1] = heldVelocities[i];
    }
    --heldCount;
}

int Rozoz101::priorityEntry() const noexcept
{
    const int newest = heldCount - 1;
    // Trigger mode 1 gives the newest key priority.
    if (triggerMode == 1)
        return newest;
    // Any other trigger mode gives the lowest key priority. Only a strictly lower note replaces
    // the candidate, so ties go to the newest entry. Held 60, 64, 57 gives index 2.
    int lowest = newest;
    for (int i = 0; i < heldCount; ++i)
        if (heldNotes[i] < heldNotes[lowest])
            lowest = i;
    return lowest;
}

int Rozoz101::findVoice (int channel, int note) const noexcept
{
    for (int c = 0; c < voiceCount; ++c)
        if (voiceNotes[c] == note && voiceChannels[c] == channel)
            return c;
    return -1;
}

void Rozoz101::removeFromUseOrder (int voice) noexcept
{
    for (int i = 0; i < usedCount; ++i)
    {
        if (usedVoices[i] != voice)
            continue;
        // Later entries shift down to keep the order oldest-first; a voice that is not in the list
        // changes nothing.
        for (int j = i + 1; j < usedCount; ++j)
            usedVoices[j - 1] = usedVoices[j];
        --usedCount;
        return;
    }
}

void Rozoz101::noteOn (int channel, int note, float frequencyHz, float velocity) noexcept
{
    if (! isUsableFrequency (frequencyHz) || ! std::isfinite (velocity))
        return;
    // Velocity is clamped to 0..1, so 1.3 becomes 1.
    velocity = std::clamp (velocity, 0.0f, 1.0f);
    if (voiceCount == 1)
        monoNoteOn (channel, note, frequencyHz, velocity);
    else
        polyNoteOn (channel, note, frequencyHz, velocity);
}

void Rozoz101::monoNoteOn (int channel, int note, float frequencyHz, float velocity) noexcept
{
    const int previouslyHeld = heldCount;
    const int existing = findHeldNote (channel, note);
    // A repeated key moves to the newest position instead of being held twice, and a full stack
    // drops its oldest key.
    if (existing >= 0)
        removeHeldNote (existing);
    if (heldCount == maxHeldNotes)
        removeHeldNote (0);

    heldNotes[heldCount] = note;
    heldChannels[heldCount] = channel;
    heldFrequencies[heldCount] = frequencyHz;
    heldVelocities[heldCount] = velocity;
    ++heldCount;

    const int p = priorityEntry();
    // Mode 0 never glides; mode 1 glides only when a key was already held (legato); any other mode
    // always glides.
    const bool jumps = portamentoMode == 0 || (portamentoMode == 1 && previouslyHeld == 0);
    // Voice 0 plays the priority key, which may not be the key just pressed. With low-note
    // priority holding 48, pressing 60 restarts the voice on 48.
    startVoice (0, heldFrequencies[p], jumps ? 0.0f : glideTime, triggerMode == 1, triggerMode == 2, heldVelocities[p]);
    voiceNotes[0] = heldNotes[p];
    voiceChannels[0] = heldChannels[p];
}

void Rozoz101::polyNoteOn (int channel, int note, float frequencyHz, float velocity) noexcept
{
    // A key already sounding reuses its voice. Otherwise the voice at the front of the free list
    // is taken, and failing that, the oldest voice in use is stolen.
    int c = findVoice (channel, note);
    if (c >= 0)
    {
        removeFromUseOrder (c);
    }
    else if (freeCount > 0)
    {
        c = freeVoices[0];
        for (int i = 1; i < freeCount; ++i)
            freeVoices[i - 1] = freeVoices[i];
        --freeCount;
    }
    else if (usedCount > 0)
    {
        c = usedVoices[0];
        removeFromUseOrder (c);
    }
    else
    {
        c = 0;
    }

    // A voice taken over from a note restarts its attack if its gate is open, and in mode 1 it
    // glides from its previous pitch.
    const bool hadNote = voiceNotes[c] >= 0;
    const bool jumps = portamentoMode == 0 || (portamentoMode == 1 && ! hadNote);
    startVoice (c, frequencyHz, jumps ? 0.0f : glideTime, hadNote, triggerMode == 2, velocity);
    voiceNotes[c] = note;
    voiceChannels[c] = channel;
    // The voice joins the use order as its newest entry.
    if (usedCount < maxVoices)
        usedVoices[usedCount++] = c;
}

void Rozoz101::noteOff (int channel, int note) noexcept
{
    if (voiceCount == 1)
        monoNoteOff (channel, note);
    else
        polyNoteOff (channel, note);
}

void Rozoz101::monoNoteOff (int channel, int note) noexcept
{
    const int existing = findHeldNote (channel, note);
    if (existing >= 0)
        removeHeldNote (existing);

    auto& v = voices[0];
    // With no key left the gate closes; otherwise the voice retargets without touching the gate.
    if (heldCount == 0)
    {
        v.setGate (false);
        return;
    }

    // Back to the remaining priority key, legato: the envelope and pressure carry on.
    const int p = priorityEntry();
    // In mode 1 this still glides, because a key stays held.
    v.setTargetPitch (heldFrequencies[p], portamentoMode == 0 ? 0.0f : glideTime);
    v.velocity = heldVelocities[p];
    voiceNotes[0] = heldNotes[p];
    voiceChannels[0] = heldChannels[p];
}

void Rozoz101::polyNoteOff (int channel, int note) noexcept
{
    const int c = findVoice (channel, note);
    // A note that no voice plays is ignored.
    if (c < 0)
        return;
    voices[c].setGate (false);
    voiceNotes[c] = -1;
    voiceChannels[c] = -1;
    removeFromUseOrder (c);
    // The released voice goes to the back of the free list, so it is reused after the others and
    // its release tail plays the longest.
    if (freeCount < maxVoices)
        freeVoices[freeCount++] = c;
}

void Rozoz101::setNotePressure (int channel, int note, float pressure) noexcept
{
    if (! std::isfinite (pressure))
        return;
    pressure = std::clamp (pressure, 0.0f, 1.0f);
    for (int c = 0; c < voiceCount; ++c)
        if (voiceNotes[c] == note && voiceChannels[c] == channel)
            voices[c].pressure = pressure;
}

void Rozoz101::setNoteBend (int channel, int note, float semitones) noexcept
{
    if (! std::isfinite (semitones))
        return;
    for (int c = 0; c < voiceCount; ++c)
        if (voiceNotes[c] == note && voiceChannels[c] == channel)
            voices[c].pitchBend = semitones;
}

void Rozoz101::retuneNote (int channel, int note, float frequencyHz) noexcept
{
    if (! isUsableFrequency (frequencyHz))
        return;
    // Updating the held frequencies makes a later return to this key in mono use the new pitch.
    for (int i = 0; i < heldCount; ++i)
        if (heldNotes[i] == note && heldChannels[i] == channel)
            heldFrequencies[i] = frequencyHz;
    // The voice's target is written as log2 of the frequency, directly rather than through
    // setTargetPitch; 440 Hz gives about 8.78.
    const float pitch = std::log2 (frequencyHz);
    for (int c = 0; c < voiceCount; ++c)
        if (voiceNotes[c] == note && voiceChannels[c] == channel)
            voices[c].targetPitch = pitch;
}

void Rozoz101::renderBlock (float* left, float* right, int n) noexcept
{
    render (left, right, n, true);
}

void Rozoz101::renderBlockReference (float* left, float* right, int n) noexcept
{
    render (left, right, n, false);
}

void Rozoz101::render (float* left, float* right, int n, bool inLanes) noexcept
{
    // A negative n is treated as 0, and the outputs are cleared because voices add into them.
    n = std::max (n, 0);
    std::fill (left, left + n, 0.0f);
    std::fill (right, right + n, 0.0f);

    Rozoz101Voice* active[maxVoices];
    float gainsLeft[maxVoices], gainsRight[maxVoices];
    int count = 0;
    for (int j = 0; j < voiceCount; ++j)
    {
        if (! voices[j].isActive())
            continue;
        active[count] = &voices[j];
        // Gains are looked up by voice slot j, not by position in the active list.
        gainsLeft[count] = panLeft[j];
        gainsRight[count] = panRight[j];
        // The lane path stays possible only if every active voice can be rendered in lanes.
        inLanes = inLanes && Rozoz101VoiceLanes::canRender (voices[j]);
        ++count;
    }

    // One lane of four costs more than a voice rendered sample by sample.
    if (inLanes && count > 1)
    {
        const int width = Rozoz101VoiceLanes::width();
        // Voices go in groups of the lane width, so 6 active voices with width 4 render as 4 then
        // 2.
        for (int first = 0; first < count; first += width)
            Rozoz101VoiceLanes::render (active + first, gainsLeft + first, gainsRight + first,
                                        std::min (width, count - first), left, right, n);
    }
    else
    {
        // Each voice renders the whole block before the next one starts.
        for (int i = 0; i < count; ++i)
        {
            for (int k = 0; k < n; ++k)
            {
                const float x = active[i]->renderVoiceSample();
                left[k] += x * gainsLeft[i];
                right[k] += x * gainsRight[i];
            }
        }
    }

    // The display LFO advances once per block, after the voices.
    advanceDisplayLfo (n);
}

void Rozoz101::updatePanGains() noexcept
{
    // Equal power, unity on both sides at the centre.
    for (int j = 0; j < maxVoices; ++j)
    {
        const float s = voiceCount > 1 ? spread * spreadTable[j] : 0.0f;
        // Spread 0 gives an angle of a quarter pi, so both gains are 1. Spread -1 on slot 0 gives
        // an angle of 0, so left is about 1.41 and right is 0.
        const float angle = (s + 1.0f) * quarterPi;
        panLeft[j] = std::cos (angle) * squareRootOfTwo;
        panRight[j] = std::sin (angle) * squareRootOfTwo;
    }
}

void Rozoz101::advanceDisplayLfo (int n) noexcept
{
    // The phase advances by n x rate / sample rate for the whole block.
    lfoPhase += static_cast<float> (n) * lfoRate * inverseSampleRate;
    const float cycles = wrapPhase (lfoPhase);
    // The return of wrapPhase counts the draws; one held random step is taken per unit of it, up
    // to maxDisplayLfoDraws.
    const int draws = cycles < static_cast<float> (maxDisplayLfoDraws) ? static_cast<int> (cycles) : maxDisplayLfoDraws;
    for (int i = 0; i < draws; ++i)
        lfoHeldValue = nextRandomStep();

    float value;
    switch (lfoShape)
    {
        // Shape 1 is +1 for the first half cycle, 2 holds the stepped value, and 3 takes a fresh
        // random value every block.
        case 1: value = lfoPhase < 0.5f ? 1.0f : -1.0f; break;
        case 2: value = lfoHeldValue; break;
        case 3: value = nextRandom(); break;
        // The default triangle gives 1 at phase 0, -1 at 0.5, and 0 at 0.25.
        default: value = std::abs (lfoPhase - 0.5f) * 4.0f - 1.0f; break;
    }
    displayLfoValue.store (value, std::memory_order_relaxed);
}

void Rozoz101::setVoiceField (float Rozoz101Voice::*field, float value) noexcept
{
    if (! std::isfinite (value))
        return;
    // All maxVoices voices are written, including those beyond the count, so they are current if
    // the count grows.
    for (auto& v : voices)
        v.*field = value;
}

void Rozoz101::setVoiceField (int Rozoz101Voice::*field, int value) noexcept
{
    for (auto& v : voices)
        v.*field = value;
}

void Rozoz101::setEnvelopeTime (float Rozoz101Voice::Envelope::*time, float seconds) noexcept
{
    if (! std::isfinite (seconds))
        return;
    for (auto& v : voices)
    {
        v.envelope.*time = seconds;
        // The envelope coefficients are recomputed after each time change.
        v.updateEnvelopeCoefficients();
    }
}

void Rozoz101::setOctave (int rangeIndex) noexcept
{
    static constexpr float factors[] = { 0.5f, 1.0f, 2.0f, 4.0f };
    // The index is clamped to 0..3, so 7 picks factor 4.
    setVoiceField (&Rozoz101Voice::octaveFactor, factors[std::clamp (rangeIndex, 0, 3)]);
}

void Rozoz101::setPulseWidth (float v) noexcept { setVoiceField (&Rozoz101Voice::pulseWidth, v); }
void Rozoz101::setPwmSource (int v) noexcept { setVoiceField (&Rozoz101Voice::pwmSource, v); }
void Rozoz101::setSawLevel (float v) noexcept { setVoiceField (&Rozoz101Voice::sawLevel, v); }
void Rozoz101::setPulseLevel (float v) noexcept { setVoiceField (&Rozoz101Voice::pulseLevel, v); }
void Rozoz101::setSubLevel (float v) noexcept { setVoiceField (&Rozoz101Voice::subLevel, v); }
void Rozoz101::setSubType (int v) noexcept { setVoiceField (&Rozoz101Voice::subType, v); }
void Rozoz101::setNoiseLevel (float v) noexcept { setVoiceField (&Rozoz101Voice::noiseLevel, v); }
void Rozoz101::setPreFilterGain (float v) noexcept { setVoiceField (&Rozoz101Voice::preFilterGain, v); }
void Rozoz101::setCutoff (float hz) noexcept { setVoiceField (&Rozoz101Voice::cutoff, hz); }
void Rozoz101::setFilterDrive (float v) noexcept { setVoiceField (&Rozoz101Voice::filterDrive, v); }
void Rozoz101::setEnvToCutoff (float v) noexcept { setVoiceField (&Rozoz101Voice::envToCutoff, v); }
void Rozoz101::setLfoToCutoff (float v) noexcept { setVoiceField (&Rozoz101Voice::lfoToCutoff, v); }
void Rozoz101::setAtToCutoffMod (float v) noexcept { setVoiceField (&Rozoz101Voice::atToCutoffMod, v); }
void Rozoz101::setKeyTracking (float v) noexcept { setVoiceField (&Rozoz101Voice::keyTracking, v); }
void Rozoz101::setVelToCutoff (float v) noexcept { setVoiceField (&Rozoz101Voice::velToCutoff, v); }
void Rozoz101::setAtToCutoff (float v) noexcept { setVoiceField (&Rozoz101Voice::atToCutoff, v); }
void Rozoz101::setVcaMode (int v) noexcept { setVoiceField (&Rozoz101Voice::vcaMode, v); }
void Rozoz101::setVelToVca (float v) noexcept { setVoiceField (&Rozoz101Voice::velToVca, v); }
void Rozoz101::setAtToLfoRate (float v) noexcept { setVoiceField (&Rozoz101Voice::atToLfoRate, v); }
void Rozoz101::setLfoToPitch (float octaves) noexcept { setVoiceField (&Rozoz101Voice::lfoToPitch, octaves); }
void Rozoz101::setAtToPitchMod (float v) noexcept { setVoiceField (&Rozoz101Voice::atToPitchMod, v); }
void Rozoz101::setTune (float cents) noexcept { setVoiceField (&Rozoz101Voice::tune, cents); }
void Rozoz101::setAge (float v) noexcept { setVoiceField (&Rozoz101Voice::age, v); }

void Rozoz101::setAttack (float seconds) noexcept { setEnvelopeTime (&Rozoz101Voice::Envelope::attack, seconds); }
void Rozoz101::setDecay (float seconds) noexcept { setEnvelopeTime (&Rozoz101Voice::Envelope::decay, seconds); }
void Rozoz101::setRelease (float seconds) noexcept { setEnvelopeTime (&Rozoz101Voice::Envelope::release, seconds); }

void Rozoz101::setSustain (float v) noexcept
{
    if (! std::isfinite (v))
        return;
    // Sustain is written without the coefficient update that times get.
    for (auto& voice : voices)
        voice.envelope.sustain = v;
}

void Rozoz101::callOnEveryVoice (void (Rozoz101Voice::*operation) (float), float value) noexcept
{
    // The value reaches each voice's method unchecked here.
    for (auto& voice : voices)
        (voice.*operation) (value);
}

void Rozoz101::setResonance (float v) noexcept { callOnEveryVoice (&Rozoz101Voice::setResonance, v); }
void Rozoz101::setLfoDelay (float seconds) noexcept { callOnEveryVoice (&Rozoz101Voice::setLfoDelay, seconds); }
void Rozoz101::setPressureAttack (float seconds) noexcept { callOnEveryVoice (&Rozoz101Voice::setPressureAttack, seconds); }
void Rozoz101::setPressureRelease (float seconds) noexcept
{
    callOnEveryVoice (&Rozoz101Voice::setPressureRelease, seconds);
}

void Rozoz101::setPressureSmoothing (bool on) noexcept
{
    for (auto& voice : voices)
        voice.setPressureSmoothing (on);
}

void Rozoz101::setTriggerMode (int mode) noexcept
{
    // This engine keeps its own copy of the trigger mode for priority, retrigger and LFO reset on
    // note-on.
    triggerMode = mode;
    setVoiceField (&Rozoz101Voice::triggerMode, mode);
}

void Rozoz101::setLfoRate (float hz) noexcept
{
    if (! std::isfinite (hz))
        return;
    // A negative rate becomes 0, and the same value drives both the voices and the display LFO.
    lfoRate = std::max (hz, 0.0f);
    setVoiceField (&Rozoz101Voice::lfoRate, lfoRate);
}

void Rozoz101::setLfoShape (int shape) noexcept
{
    // The engine's copy selects the display LFO's shape.
    lfoShape = shape;
    setVoiceField (&Rozoz101Voice::lfoShape, shape);
}

void Rozoz101::setLfoRetrigger (bool on) noexcept { lfoRetrigger = on; }

void Rozoz101::setGlideTime (float seconds) noexcept
{
    // The new glide time takes effect on the next note event.
    if (std::isfinite (seconds))
        glideTime = seconds;
}

void Rozoz101::setPortamentoMode (int mode) noexcept { portamentoMode = mode; }

void Rozoz101::setSpread (float v) noexcept
{
    if (! std::isfinite (v))
        return;
    spread = v;
    // Pan gains are recomputed at once, so sounding voices move right away.
    updatePanGains();
}
} // namespace vl
