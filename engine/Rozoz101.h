#pragma once

#include "engine/Rozoz101Voice.h"
#include "engine/dsp/vldsp_block.h"

#include <atomic>

namespace vl
{
/** The synthesizer engine: eight voices, allocated to notes either in mono mode (voice 0
    with a held-note stack and note priority) or in poly mode (a first-in first-out queue of
    free voices, stealing the oldest note when all are busy), rendered into a stereo pair
    with an equal-power spread, plus the display LFO that the editor's lamp shows.

    Everything except construction, setSampleRate and getDisplayLfoValue runs on the audio
    thread. Nothing allocates: the voices, stack and queues are fixed-size members.
    Values from outside are checked where they enter: setters ignore non-finite values, and
    notes with a frequency that is not finite and positive are ignored. */
class Rozoz101 : public vldsp_block
{
public:
    static constexpr int maxVoices = 8;
    static constexpr int maxHeldNotes = 32;

    Rozoz101();

    /** Ignores a rate below 1 Hz or not finite, as the signal blocks do. */
    void setSampleRate (float sr) override;
    void reset() override;

    void resetVoiceAllocation() noexcept;
    void noteOn (int channel, int note, float frequencyHz, float velocity) noexcept;
    void noteOff (int channel, int note) noexcept;
    void setNotePressure (int channel, int note, float pressure) noexcept;
    void setNoteBend (int channel, int note, float semitones) noexcept;
    void retuneNote (int channel, int note, float frequencyHz) noexcept;
    void allNotesOff() noexcept;

    /** Overwrites left and right with n samples of the active voices, rendered together in
        SIMD lanes (Rozoz101VoiceLanes) when two or more are active. */
    void renderBlock (float* left, float* right, int n) noexcept;

    /** The same with every voice rendered sample by sample (Rozoz101Voice::renderVoiceSample),
        the plain form that renderBlock is measured and tested against. */
    void renderBlockReference (float* left, float* right, int n) noexcept;

    /** 1 is mono mode; clamped to 1..8. Releases every voice and forgets held keys. */
    void setVoiceCount (int n) noexcept;

    // Per-voice parameters: each setter writes all eight voices.
    void setOctave (int rangeIndex) noexcept;
    void setPulseWidth (float v) noexcept;
    void setPwmSource (int v) noexcept;
    void setSawLevel (float v) noexcept;
    void setPulseLevel (float v) noexcept;
    void setSubLevel (float v) noexcept;
    void setSubType (int v) noexcept;
    void setNoiseLevel (float v) noexcept;
    void setPreFilterGain (float v) noexcept;
    void setCutoff (float hz) noexcept;
    void setResonance (float v) noexcept;
    void setFilterDrive (float v) noexcept;
    void setEnvToCutoff (float v) noexcept;
    void setLfoToCutoff (float v) noexcept;
    void setAtToCutoffMod (float v) noexcept;
    void setKeyTracking (float v) noexcept;
    void setVelToCutoff (float v) noexcept;
    void setAtToCutoff (float v) noexcept;
    void setAttack (float seconds) noexcept;
    void setDecay (float seconds) noexcept;
    void setSustain (float v) noexcept;
    void setRelease (float seconds) noexcept;
    void setVcaMode (int v) noexcept;
    void setVelToVca (float v) noexcept;
    void setAtToLfoRate (float v) noexcept;
    void setLfoDelay (float seconds) noexcept;
    void setLfoToPitch (float octaves) noexcept;
    void setAtToPitchMod (float v) noexcept;
    void setTune (float cents) noexcept;
    void setAge (float v) noexcept;
    void setPressureSmoothing (bool on) noexcept;
    void setPressureAttack (float seconds) noexcept;
    void setPressureRelease (float seconds) noexcept;

    // Engine parameters; the trigger mode, LFO rate and LFO shape also go to every voice.
    void setTriggerMode (int mode) noexcept;
    /** Negative rates are taken as 0. */
    void setLfoRate (float hz) noexcept;
    void setLfoShape (int shape) noexcept;
    void setLfoRetrigger (bool on) noexcept;
    void setGlideTime (float seconds) noexcept;
    void setPortamentoMode (int mode) noexcept;
    void setSpread (float v) noexcept;

    /** The display LFO's value in -1..1; safe to read from any thread. */
    float getDisplayLfoValue() const noexcept { return displayLfoValue.load (std::memory_order_relaxed); }

    // Read-only views of the allocation state.
    int getVoiceCount() const noexcept { return voiceCount; }
    const Rozoz101Voice& getVoice (int index) const noexcept { return voices[clampVoiceIndex (index)]; }
    int getVoiceNote (int index) const noexcept { return voiceNotes[clampVoiceIndex (index)]; }
    int getVoiceChannel (int index) const noexcept { return voiceChannels[clampVoiceIndex (index)]; }
    int getHeldCount() const noexcept { return heldCount; }
    int getHeldNote (int i) const noexcept { return heldNotes[clampHeldIndex (i)]; }
    float getHeldFrequency (int i) const noexcept { return heldFrequencies[clampHeldIndex (i)]; }
    int getUsedCount() const noexcept { return usedCount; }
    int getUsedVoice (int i) const noexcept { return usedVoices[clampVoiceIndex (i)]; }
    int getFreeCount() const noexcept { return freeCount; }
    int getFreeVoice (int i) const noexcept { return freeVoices[clampVoiceIndex (i)]; }
    int getTriggerMode() const noexcept { return triggerMode; }
    int getPortamentoMode() const noexcept { return portamentoMode; }
    bool getLfoRetrigger() const noexcept { return lfoRetrigger; }
    float getGlideTime() const noexcept { return glideTime; }
    float getSpread() const noexcept { return spread; }
    float getLfoRate() const noexcept { return lfoRate; }
    int getLfoShape() const noexcept { return lfoShape; }
    float getDisplayLfoPhase() const noexcept { return lfoPhase; }

private:
    static int clampVoiceIndex (int i) noexcept { return i < 0 ? 0 : (i >= maxVoices ? maxVoices - 1 : i); }
    static int clampHeldIndex (int i) noexcept { return i < 0 ? 0 : (i >= maxHeldNotes ? maxHeldNotes - 1 : i); }

    void startVoice (int index, float frequencyHz, float glideSeconds, bool retrigger, bool lfoTrigger,
                     float velocity) noexcept;
    void monoNoteOn (int channel, int note, float frequencyHz, float velocity) noexcept;
    void polyNoteOn (int channel, int note, float frequencyHz, float velocity) noexcept;
    void monoNoteOff (int channel, int note) noexcept;
    void polyNoteOff (int channel, int note) noexcept;
    int findHeldNote (int channel, int note) const noexcept;
    void removeHeldNote (int index) noexcept;
    int priorityEntry() const noexcept;
    int findVoice (int channel, int note) const noexcept;
    void removeFromUseOrder (int voice) noexcept;
    void releaseAllVoices() noexcept;
    void render (float* left, float* right, int n, bool inLanes) noexcept;
    /** The voices' pan gains change only with the spread and the voice count. */
    void updatePanGains() noexcept;
    void advanceDisplayLfo (int n) noexcept;
    void setVoiceField (float Rozoz101Voice::*field, float value) noexcept;
    void setVoiceField (int Rozoz101Voice::*field, int value) noexcept;
    void setEnvelopeTime (float Rozoz101Voice::Envelope::*time, float seconds) noexcept;
    /** For the voice operations that check their own argument. */
    void callOnEveryVoice (void (Rozoz101Voice::*operation) (float), float value) noexcept;

    Rozoz101Voice voices[maxVoices];
    int voiceCount = 1;
    int triggerMode = 1;
    bool lfoRetrigger = false;
    int portamentoMode = 1;
    float glideTime = 0.0f;
    float spread = 0.0f;
    float panLeft[maxVoices] {}, panRight[maxVoices] {};

    float lfoRate = 5.0f;
    int lfoShape = 0;
    float lfoPhase = 0.0f;
    std::atomic<float> displayLfoValue { 0.0f };
    float lfoHeldValue = 0.0f;

    int heldNotes[maxHeldNotes] {};
    int heldChannels[maxHeldNotes] {};
    float heldFrequencies[maxHeldNotes] {};
    float heldVelocities[maxHeldNotes] {};
    int heldCount = 0;

    int voiceNotes[maxVoices] {};
    int voiceChannels[maxVoices] {};
    int usedVoices[maxVoices] {};
    int usedCount = 0;
    int freeVoices[maxVoices] {};
    int freeCount = 0;
};
} // namespace vl
