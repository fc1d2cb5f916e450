/*
 * Renders one voice sample by sample. renderVoiceSample smooths the pressure, advances the LFO,
 * steps the envelope, glides the pitch, mixes the oscillators, refreshes the filter's corner and
 * drive every controlInterval samples, runs the ladder filter and applies the VCA. The envelope,
 * glide, gate fade, pressure and drive are one-pole exponentials of the form (x - target) x
 * coefficient + target. Their coefficients come from setSampleRate and the setters, which ignore
 * non-finite input and recompute whatever depends on the changed value. The envelope's stages also
 * end after a counted number of samples.
 */
#include "engine/Rozoz101Voice.h"

#include "engine/SharedRandom.h"
#include "engine/SynthMath.h"

#include <algorithm>
#include <cmath>

// Four time constants of an exponential starting from 0 cover 1 - e^-4 of the way to its target,
// about 0.9817; dividing by that puts the target near 1.0187, so the attack reaches 1 as its time
// runs out.
const float Rozoz101Voice::attackTarget = 1.0f / (1.0f - std::exp (-4.0f));

namespace
{
constexpr float shortestStageSeconds = 0.0001f;
constexpr float subFilterHz = 6000.0f;
constexpr float noiseFilterHz = 16000.0f;

/** An envelope stage covers four time constants of its exponential in its time. */
void stageTimeToCoefficients (float seconds, float sampleRate, float& coefficient, int& samples) noexcept
{
    // n is the stage length in samples, never shorter than 0.1 ms. For 0.1 s at 48000 Hz, n =
    // 4800, the coefficient is exp(-4/4800), about 0.99917, and the stage lasts 4800 samples. A
    // stage always lasts at least one sample.
    const float n = std::max (seconds, shortestStageSeconds) * sampleRate;
    coefficient = std::exp (-4.0f / n);
    samples = std::max (1, vl::truncateToSampleCount (n));
}
} // namespace

Rozoz101Voice::Rozoz101Voice()
{
    // The lane renderer takes only voices whose filter is in this mode
    // (Rozoz101VoiceLanes::canRender).
    filter.setMode (ladderLowPassMode);
    subFilter.setResonance (0.0f);
    noiseFilter.setResonance (0.0f);
    // The offsets are drawn once per voice and reset keeps them, so each voice keeps its own
    // deviation, scaled by age.
    for (auto& offset : randomOffsets)
        offset = vl::nextRandom();
}

void Rozoz101Voice::setTargetPitch (float frequencyHz, float glideSeconds) noexcept
{
    if (! vl::isUsableFrequency (frequencyHz))
        return;
    // The pitch is held in octaves, so a glide moves evenly in musical intervals rather than in
    // Hz.
    targetPitch = std::log2 (frequencyHz);
    glideCoefficient = vl::smoothingCoefficient (glideSeconds, sampleRate);
    // With no glide the current pitch jumps at once instead of waiting for the next rendered
    // sample.
    if (glideCoefficient == 0.0f)
        currentPitch = targetPitch;
}

void Rozoz101Voice::enterStage (int stage) noexcept
{
    // The level is left alone, so the new stage starts from wherever the previous one stopped.
    envelope.stage = stage;
    envelope.stageCount = 0;
}

void Rozoz101Voice::restartAttack() noexcept
{
    enterStage (stageAttack);
    // The LFO delay starts over from zero depth with every new attack.
    lfoFade = 0.0f;
}

void Rozoz101Voice::setGate (bool on) noexcept
{
    if (on)
    {
        // A gate that is already open is not restarted, so a repeated gate-on keeps the running
        // envelope.
        if (! gate)
        {
            restartAttack();
            gate = true;
        }
        return;
    }
    // An idle envelope is not moved into release; the gate is cleared either way.
    if (gate && envelope.stage != stageIdle)
        enterStage (stageRelease);
    gate = false;
}

void Rozoz101Voice::reset() noexcept
{
    gate = false;
    envelope.stage = stageIdle;
    envelope.level = 0.0f;
    envelope.stageCount = 0;
    phase = 0.0;
    subCounter = 0;
    lfoPhase = 0.0f;
    lfoHeldValue = 0.0f;
    lfoNoiseValue = 0.0f;
    lfoNoiseCountdown = 0;
    gateLevel = 0.0f;
    pitchBend = 0.0f;
    pressure = 0.0f;
    smoothedPressure = 0.0f;
    // The pitch lands on its target, so the next note does not glide from a stale pitch. The LFO
    // comes back at full depth, and a zero countdown makes the first sample update the filter
    // control.
    currentPitch = targetPitch;
    lfoFade = 1.0f;
    controlCountdown = 0;
    filter.reset();
    subFilter.reset();
    noiseFilter.reset();
}

void Rozoz101Voice::setSampleRate (float sr) noexcept
{
    if (! vldsp::isUsableSampleRate (sr))
        return;
    sampleRate = sr;
    inverseSampleRate = 1.0f / sr;
    // The gate VCA fades over 2 ms.
    gateCoefficient = vl::smoothingCoefficient (0.002f, sr);
    // The drive is smoothed once every 16 samples: this is 20 ms of updates.
    driveCoefficient = vl::smoothingCoefficient (0.0625f * 0.02f, sr);
    // The LFO delay's increment and the pressure, envelope and filter coefficients all depend on
    // the rate, so they are recomputed here.
    setLfoDelay (lfoDelay);
    updatePressureCoefficients();
    envelope.sampleRate = sr;
    updateEnvelopeCoefficients();
    filter.setSampleRate (sr);
    subFilter.setSampleRate (sr);
    subFilter.setFrequency (subFilterHz);
    noiseFilter.setSampleRate (sr);
    noiseFilter.setFrequency (noiseFilterHz);
}

void Rozoz101Voice::updateEnvelopeCoefficients() noexcept
{
    stageTimeToCoefficients (envelope.attack, envelope.sampleRate, envelope.attackCoefficient, envelope.attackSamples);
    stageTimeToCoefficients (envelope.decay, envelope.sampleRate, envelope.decayCoefficient, envelope.decaySamples);
    stageTimeToCoefficients (envelope.release, envelope.sampleRate, envelope.releaseCoefficient, envelope.releaseSamples);
}

void Rozoz101Voice::setLfoDelay (float seconds) noexcept
{
    if (! std::isfinite (seconds))
        return;
    lfoDelay = seconds;
    // lfoFade climbs from 0 to 1 by this step each sample. For example, a 0.5 s delay at 48000 Hz
    // gives 1/24000; a zero or negative delay gives 1, full depth on the first sample.
    lfoDelayIncrement = seconds > 0.0f ? 1.0f / (seconds * sampleRate) : 1.0f;
}

void Rozoz101Voice::setResonance (float r) noexcept
{
    if (! std::isfinite (r))
        return;
    resonance = r;
    filter.setQ (r);
}

void Rozoz101Voice::updatePressureCoefficients() noexcept
{
    // With smoothing off both coefficients are 0, so the smoothed pressure equals the raw pressure
    // on every sample.
    pressureAttackCoefficient = pressureSmoothing ? vl::smoothingCoefficient (pressureAttack, sampleRate) : 0.0f;
    pressureReleaseCoefficient = pressureSmoothing ? vl::smoothingCoefficient (pressureRelease, sampleRate) : 0.0f;
}

void Rozoz101Voice::setPressureAttack (float seconds) noexcept
{
    if (! std::isfinite (seconds))
        return;
    pressureAttack = seconds;
    updatePressureCoefficients();
}

void Rozoz101Voice::setPressureRelease (float seconds) noexcept
{
    if (! std::isfinite (seconds))
        return;
    pressureRelease = seconds;
    updatePressureCoefficients();
}

void Rozoz101Voice::setPressureSmoothing (bool on) noexcept
{
    pressureSmoothing = on;
    updatePressureCoefficients();
}

bool Rozoz101Voice::isActive() const noexcept
{
    // The gateLevel test keeps a gate-mode voice rendering through its fade after release, even
    // once its envelope is idle.
    return gate || envelope.stage != stageIdle || gateLevel > 0.00001f;
}

void Rozoz101Voice::stepEnvelope() noexcept
{
    auto& e = envelope;
    // Attack, decay and release count their samples. Sustain does not; it keeps approaching the
    // sustain level with the decay coefficient, so a change of sustain glides instead of jumping.
    switch (e.stage)
    {
        case stageAttack:
            ++e.stageCount;
            e.level = (e.level - attackTarget) * e.attackCoefficient + attackTarget;
            break;
        case stageDecay:
            ++e.stageCount;
            e.level = (e.level - e.sustain) * e.decayCoefficient + e.sustain;
            break;
        case stageSustain:
            e.level = (e.level - e.sustain) * e.decayCoefficient + e.sustain;
            break;
        case stageRelease:
            ++e.stageCount;
            e.level = e.level * e.releaseCoefficient;
            break;
        default:
            break;
    }
    endStageWhenDue();
}

void Rozoz101Voice::endStageWhenDue() noexcept
{
    auto& e = envelope;
    switch (e.stage)
    {
        case stageAttack:
            // The attack ends by its count alone, and the level is set to exactly 1 to drop any
            // rounding.
            if (e.stageCount >= e.attackSamples)
            {
                e.level = 1.0f;
                enterStage (stageDecay);
            }
            break;
        case stageDecay:
            // Sustain keeps the count it reached, since it never reads it.
            if (e.stageCount >= e.decaySamples)
                e.stage = stageSustain;
            break;
        case stageRelease:
            // The release ends when its time runs out or when the level drops below releaseFloor,
            // whichever comes first.
            if (e.stageCount >= e.releaseSamples || e.level < releaseFloor)
            {
                e.stage = stageIdle;
                e.level = 0.0f;
            }
            break;
        default:
            break;
    }
}

void Rozoz101Voice::updateFilterControl (float lfo, float env, float pitch) noexcept
{
    const float p = smoothedPressure;
    const float a = age;

    // This runs once per control update, so the drive coefficient is set for 20 ms of 16-sample
    // steps.
    smoothedDrive = (smoothedDrive - filterDrive) * driveCoefficient + filterDrive;
    filter.setDrive (std::clamp (smoothedDrive, 0.0f, 1.0f));
    // 0 dB at drive 0 up to +12 dB at drive 1; the drive settles, so the last gain serves again.
    if (smoothedDrive != driveGainDrive)
    {
        driveGainDrive = smoothedDrive;
        // For example, a smoothed drive of 0.5 gives 10^0.3, about 1.995 (+6 dB).
        driveGain = std::pow (10.0f, smoothedDrive * 12.0f * 0.05f);
    }

    // The velocity term is 0 at velocity 1 and negative below it. With velocity 0.5 and
    // velToCutoff 1 it lowers the cutoff by 2 octaves.
    const float octaves = cutoffOctaves (p, lfo, env, pitch, atToCutoffMod, lfoToCutoff, envToCutoff,
                                         (velocity - 1.0f) * velToCutoff * 4.0f, atToCutoff, a * randomOffsets[2] * 0.25f,
                                         keyTracking);
    // For example, a cutoff of 1000 Hz with +2 octaves of modulation gives 4000 Hz, and the result
    // is clamped to 10 Hz..20 kHz.
    const float fc = std::min (std::max (std::exp2 (octaves) * cutoff, 10.0f), 20000.0f);
    filter.setFrequency (fc);
}

Rozoz101Voice::LfoOutput Rozoz101Voice::advanceLfo (float p) noexcept
{
    const float a = age;
    const float* r = randomOffsets;

    // With atToLfoRate 1 and full pressure the rate is multiplied by 1 + 3 = 4.
    lfoPhase += (1.0f + 3.0f * p * atToLfoRate) * lfoRate * (1.0f + 0.08f * a * r[3]) * inverseSampleRate;
    // wrapPhase brings the phase back into 0..1, and a positive return marks a wrap; the
    // sample-and-hold shape takes a new value only then.
    const bool wrapped = vl::wrapPhase (lfoPhase) > 0.0f;
    if (wrapped)
        lfoHeldValue = vl::nextRandomStep();

    // The triangle is 1 at phase 0, -1 at 0.5 and 1 again at 1.
    const float triangle = std::abs (lfoPhase - 0.5f) * 4.0f - 1.0f;
    const float square = lfoPhase < 0.5f ? 1.0f : -1.0f;

    // The noise shape holds each value for 64 samples. After reset the countdown is 0, so the
    // first sample draws.
    if (--lfoNoiseCountdown <= 0)
    {
        lfoNoiseCountdown = lfoNoiseInterval;
        lfoNoiseValue = lfoNoise.nextSample();
    }

    float shape;
    switch (lfoShape)
    {
        case 1: shape = square; break;
        case 2: shape = lfoHeldValue; break;
        case 3: shape = lfoNoiseValue; break;
        default: shape = triangle; break;
    }

    // Only the returned value is faded; pulseWidthNow fades the bare triangle itself.
    lfoFade = std::min (1.0f, lfoFade + lfoDelayIncrement);
    return { shape * lfoFade, triangle, wrapped };
}

float Rozoz101Voice::pulseWidthNow (float triangle, float env) const noexcept
{
    float w;
    switch (pwmSource)
    {
        // A width of 0.5 is a square. For example, pulseWidth 1 with the triangle at 1 and full
        // fade gives 0.5 - 0.48 = 0.02, while the triangle at -1 gives 0.5.
        case 1: w = 0.5f - (0.5f + 0.5f * triangle * lfoFade) * pulseWidth * 0.48f; break;
        case 2: w = 0.5f - pulseWidth * 0.48f * env; break;
        default: w = 0.5f - pulseWidth * 0.48f; break;
    }
    return w + 0.04f * age * randomOffsets[1];
}

float Rozoz101Voice::mixOscillators (float dt, float w) noexcept
{
    const float a = age;
    const float* r = randomOffsets;

    // The phase is kept in double so small increments are not lost to rounding as it nears 1.
    phase += static_cast<double> (dt);
    if (phase >= 1.0)
    {
        phase -= 1.0;
        // The counter cycles 0..3, one step per oscillator cycle.
        subCounter = (subCounter + 1) % 4;
    }
    const float t = static_cast<float> (phase);
    // polyBlep rounds off the saw's jump at the wrap to reduce aliasing.
    const float saw = 2.0f * t - 1.0f - vl::polyBlep (t, dt);

    // The pulse is the difference of two saws, the second one w of a cycle ahead.
    float t2 = t + w;
    if (t2 >= 1.0f)
        t2 -= 1.0f;
    const float saw2 = 2.0f * t2 - 1.0f - vl::polyBlep (t2, dt);
    const float pulse = saw - saw2;

    // The sub-oscillator counts cycles: bit 0 is one octave down, bit 1 two octaves.
    const int bit0 = subCounter & 1;
    const int bit1 = (subCounter >> 1) & 1;
    int subBit;
    switch (subType)
    {
        // For subType 2, bit0 | bit1 over counts 0, 1, 2, 3 gives 0, 1, 1, 1: a pulse two octaves
        // down that is high three quarters of the time.
        case 1: subBit = bit1; break;
        case 2: subBit = bit0 | bit1; break;
        default: subBit = bit0; break;
    }
    // The bit becomes -1 or +1 and is low-passed at 6 kHz. The DC blocker removes the offset of
    // the asymmetric type, whose mean is +0.5.
    const float sub = subDcBlocker.processSample (subFilter.processSample (static_cast<float> (2 * subBit - 1)));

    const float noiseSample = noiseFilter.processSample (noise.nextSample());

    // Age scales each source by its own 1 + 0.1 x age x offset. The sum is halved, scaled by
    // preFilterGain and soft-clipped.
    const float m = ((1.0f + 0.1f * a * r[5]) * pulse * pulseLevel
                     + (1.0f + 0.1f * a * r[4]) * saw * sawLevel
                     + (1.0f + 0.1f * a * r[6]) * sub * subLevel
                     + (1.0f + 0.1f * a * r[7]) * noiseSample * noiseLevel)
                    * 0.5f * preFilterGain;
    return vl::softClip (m);
}

float Rozoz101Voice::renderVoiceSample() noexcept
{
    // The attack coefficient applies while the pressure rises and the release coefficient while it
    // falls.
    const float c = pressure > smoothedPressure ? pressureAttackCoefficient : pressureReleaseCoefficient;
    smoothedPressure = (smoothedPressure - pressure) * c + pressure;
    const float p = smoothedPressure;

    const auto lfo = advanceLfo (p);

    // In LFO trigger mode every LFO cycle restarts the attack of a held note.
    if (lfo.wrapped && triggerMode == 2 && gate)
        enterStage (stageAttack);

    stepEnvelope();
    const float env = envelope.level;

    // Pitch, in octaves (log2 Hz): tune in cents, bend in semitones, the age detune up to a fifth of a semitone.
    currentPitch = (currentPitch - targetPitch) * glideCoefficient + targetPitch;
    const float u = tune * 0.0008333333535119891f + currentPitch + pitchBend * 0.0833333358168602f
                    + age * randomOffsets[0] * 0.01666666753590107f;
    // The LFO moves the pitch by lfoToPitch plus the pressure times atToPitchMod, in octaves.
    float f = std::exp2 ((p * atToPitchMod + lfoToPitch) * lfo.value + u) * octaveFactor;
    // The cap keeps dt at or below 0.45, less than half a cycle per sample.
    f = std::max (std::min (f, 0.45f * sampleRate), 0.0f);
    const float dt = f * inverseSampleRate;

    const float m = mixOscillators (dt, pulseWidthNow (lfo.triangle, env));

    if (--controlCountdown <= 0)
    {
        controlCountdown = controlInterval;
        // Key tracking gets u, the pitch without the LFO, so vibrato does not move the cutoff
        // through key tracking.
        updateFilterControl (lfo.value, env, u);
    }
    const float y = filter.processSample (m);

    // VCA: the envelope, or in gate mode a 2 ms fade that follows the key.
    const float g = gate ? 1.0f : 0.0f;
    // In gate mode this fade replaces the envelope, giving a 2 ms ramp on and off with the key.
    gateLevel = (gateLevel - g) * gateCoefficient + g;
    const float amp = vcaMode != 0 ? gateLevel : env;

    // With velToVca 1 and velocity 0.5 the output is halved; with velToVca 0 velocity has no
    // effect here. The filter output is also scaled by 1 + resonance and by the drive gain.
    return (1.0f - (1.0f - velocity) * velToVca) * amp * ((1.0f + resonance) * y * driveGain);
}
