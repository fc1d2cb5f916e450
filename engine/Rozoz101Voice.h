#pragma once

#include "engine/dsp/vldsp_filter_dc_blocker.h"
#include "engine/dsp/vldsp_filter_rbj.h"
#include "engine/dsp/vldsp_noise_white_fast.h"
#include "engine/dsp/vldsp_orvik_filters.h"

/** One voice of the synthesizer engine: an LFO with a delayed fade-in, an ADSR envelope,
    a band-limited saw and pulse oscillator with a sub-oscillator and noise, a soft-clipping
    mixer, a driven four-pole ladder low-pass and a VCA. Eight random offsets scaled by
    `age` detune pitch, pulse width, cutoff, LFO rate and the mixer levels per voice.

    The voice is a plain record owned by value by the engine, which writes its note fields
    (pitch, velocity, gate, envelope stage); the parameter and expression fields are written
    by the engine's setters. Everything here runs on the audio thread and allocates nothing. */
class Rozoz101Voice
{
public:
    enum Stage
    {
        stageIdle = 0,
        stageAttack = 1,
        stageDecay = 2,
        stageSustain = 3,
        stageRelease = 4
    };

    /** The ADSR envelope: times in seconds, the coefficients and sample counts derived from
        them by updateEnvelopeCoefficients, and the running stage and level. */
    struct Envelope
    {
        float sampleRate = 48000.0f;
        float attack = 0.0015f;
        float decay = 0.1f;
        float release = 0.03f;
        float sustain = 0.8f;
        float attackCoefficient = 0.0f;
        float decayCoefficient = 0.0f;
        float releaseCoefficient = 0.0f;
        int attackSamples = 1;
        int decaySamples = 1;
        int releaseSamples = 1;
        int stage = stageIdle;
        float level = 0.0f;
        int stageCount = 0;
    };

    Rozoz101Voice();

    /** The attack aims above 1 so that its exponential reaches 1 exactly when its time runs out. */
    static const float attackTarget;
    static constexpr float releaseFloor = 0.00001f; // -100 dB: the release ends below it
    static constexpr int controlInterval = 16;      // samples between updates of the filter's corner and drive
    static constexpr int lfoNoiseInterval = 64;     // samples the noise LFO holds each value
    static constexpr int ladderLowPassMode = 3;     // the filter's mode: the four-pole ladder low-pass
    static constexpr float keyTrackingCentre = 8.03135871887207f; // log2 of middle C: key tracking pivots there

    /** One output sample. */
    float renderVoiceSample() noexcept;

    /** The cutoff's modulation in octaves, summed in its order, for one voice (float) or for
        lanes of voices; the velocity and age terms come computed. Forced inline: lane code
        compiled for a wider instruction set calls it with vectors. */
    template <typename T>
    static inline __attribute__ ((always_inline)) T cutoffOctaves (T p, T lfo, T env, T pitch, T atToCutoffMod,
                                                                   T lfoToCutoff, T envToCutoff, T velocityTerm,
                                                                   T atToCutoff, T ageTerm, T keyTracking) noexcept
    {
        return (p * atToCutoffMod + lfoToCutoff) * lfo * 4.0f + env * envToCutoff * 9.0f + velocityTerm
               + p * atToCutoff * 4.0f + ageTerm + (pitch - keyTrackingCentre) * keyTracking;
    }

    /** Aims the pitch at `frequencyHz`, gliding there in `glideSeconds` (at once when 0).
        A frequency that is not finite and positive is ignored. */
    void setTargetPitch (float frequencyHz, float glideSeconds) noexcept;

    /** Opening starts the attack (unless already open); closing starts the release. */
    void setGate (bool on) noexcept;

    /** Restarts the attack from the current level and the LFO delay from zero depth. */
    void restartAttack() noexcept;

    /** Silences the voice and clears its oscillator, LFO and filter state. */
    void reset() noexcept;

    /** A rate below 1 Hz or not finite is ignored, as by the signal blocks. */
    void setSampleRate (float sr) noexcept;

    void updateEnvelopeCoefficients() noexcept;
    void setLfoDelay (float seconds) noexcept;
    void setResonance (float r) noexcept;
    void setPressureAttack (float seconds) noexcept;
    void setPressureRelease (float seconds) noexcept;
    void setPressureSmoothing (bool on) noexcept;

    /** Active voices are rendered: the key is held, the envelope runs, or the gate is still fading. */
    bool isActive() const noexcept;

    // Sound parameters.
    float octaveFactor = 1.0f;
    float pulseWidth = 0.0f;
    int pwmSource = 0;
    float sawLevel = 1.0f;
    float pulseLevel = 0.0f;
    float subLevel = 0.0f;
    float noiseLevel = 0.0f;
    float preFilterGain = 1.0f;
    int subType = 0;
    float cutoff = 20000.0f;
    float envToCutoff = 0.0f;
    float lfoToCutoff = 0.0f;
    float keyTracking = 1.0f;
    float velToCutoff = 0.0f;
    float velToVca = 0.0f;
    float velocity = 1.0f;
    float pitchBend = 0.0f;
    float pressure = 0.0f;
    float atToPitchMod = 0.0f;
    float atToCutoffMod = 0.0f;
    float atToCutoff = 0.0f;
    float atToLfoRate = 0.0f;
    float age = 0.0f;
    int vcaMode = 0;
    int triggerMode = 1;
    float lfoRate = 5.0f;
    int lfoShape = 0;
    float lfoToPitch = 0.0f;
    float tune = 0.0f;

    Envelope envelope;

    // Running state.
    float sampleRate = 48000.0f;
    float inverseSampleRate = 1.0f / 48000.0f;
    bool gate = false;
    float resonance = 0.0f;
    float targetPitch = 8.031359672546387f;
    float currentPitch = 8.031359672546387f;
    float glideCoefficient = 0.0f;
    double phase = 0.0;
    int subCounter = 0;
    float lfoPhase = 0.0f;
    float lfoHeldValue = 0.0f;
    float lfoNoiseValue = 0.0f;
    int lfoNoiseCountdown = 0;
    float lfoDelay = 0.0f;
    float lfoDelayIncrement = 1.0f;
    float lfoFade = 1.0f;
    int controlCountdown = 0;
    float gateLevel = 0.0f;
    float gateCoefficient = 0.0f;
    float randomOffsets[8] {};
    float driveGain = 1.0f;
    float driveGainDrive = 0.0f; // the smoothed drive driveGain was computed from
    float filterDrive = 0.0f;
    float smoothedDrive = 0.0f;
    float driveCoefficient = 0.0f;
    float smoothedPressure = 0.0f;
    float pressureAttack = 0.05f;
    float pressureRelease = 0.05f;
    float pressureAttackCoefficient = 0.0f;
    float pressureReleaseCoefficient = 0.0f;
    bool pressureSmoothing = false;

    // Owned blocks.
    vldsp_orvik_filters filter;
    vldsp_filter_rbj_low_pass subFilter;
    vldsp_filter_dc_blocker subDcBlocker;
    vldsp_filter_rbj_low_pass noiseFilter;
    vldsp_noise_white_fast noise;
    vldsp_noise_white_fast lfoNoise;

private:
    // Renders voices in SIMD lanes with the voice's own code for its rare events.
    friend class Rozoz101VoiceLanes;

    /** Starts an envelope stage from the current level. */
    void enterStage (int stage) noexcept;
    void stepEnvelope() noexcept;
    /** Moves on to the next stage when the current one has run its time. */
    void endStageWhenDue() noexcept;

    /** One LFO sample: its value faded in by the delay, the bare triangle that modulates the
        pulse width, and whether a cycle ended (which draws the next random step). */
    struct LfoOutput
    {
        float value;
        float triangle;
        bool wrapped;
    };
    LfoOutput advanceLfo (float currentPressure) noexcept;
    /** The pulse's duty cycle from its modulation source, plus the age offset. */
    float pulseWidthNow (float triangle, float env) const noexcept;
    /** Advances the oscillator by dt cycles and returns saw, pulse of width w, sub and noise
        mixed by their levels and soft-clipped. */
    float mixOscillators (float dt, float w) noexcept;
    /** Every 16 samples: the drive smoothing and the filter's corner from its modulations. */
    void updateFilterControl (float lfo, float env, float pitch) noexcept;
    void updatePressureCoefficients() noexcept;
};
