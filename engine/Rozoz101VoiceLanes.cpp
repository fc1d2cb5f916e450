/*
 * Renders up to eight Rozoz101Voice objects at once, one per SIMD lane: four lanes, or eight when
 * the processor has AVX2, eight lanes are allowed and more than four voices are given. Each lane
 * follows the same steps as Rozoz101Voice::renderVoiceSample. render picks the width; renderIn
 * copies each voice into a VoiceState (load), reserves random steps for the LFO cycles the block
 * will end, renders 64-sample chunks into a lane buffer, mixes them into left and right with
 * per-voice gains, and finally writes the running state back (store). Rare per-lane events (LFO
 * wraps, noise-LFO draws, envelope stage ends, pitches that hold still) leave the vector path and
 * run scalar code, mostly the voice's own, before the lane state is reloaded.
 */
#include "engine/Rozoz101VoiceLanes.h"

#include "engine/SharedRandom.h"
#include "engine/SynthMath.h"
#include "engine/dsp/vldsp_lane_blocks.h"

#include <xmmintrin.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>

using namespace vldsp::lanes;

namespace
{
// Samples rendered into the lanes before they are mixed into the output.
constexpr int chunkSize = 64;

// Written by allowEightLanes from any thread and read with relaxed order by width at each render.
std::atomic<bool> eightLanesAllowed { true };

// Asked once when the library loads, so that the audio thread never waits on a first use.
const bool processorHasAvx2 = [] {
    // __builtin_cpu_init has to run before __builtin_cpu_supports when used in a static
    // initializer.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
}();

/** A phase that wrapPhase leaves alone: inside 0..1. Any other goes to the voice's own code. */
template <typename V>
VLDSP_LANES_INLINE auto phaseNeedsWrap (V phase) noexcept
{
    // The mask is set where the phase is below 0, at or above 1, or NaN, since every comparison
    // with NaN is false.
    return ~((phase >= 0.0f) & (phase < 1.0f));
}
} // namespace

/** The voices' state and per-block settings, one voice per lane. Lanes past `count` repeat
    the last voice and take part in nothing: their events are masked and they are not mixed. */
template <int W>
struct Rozoz101VoiceLanes::VoiceState
{
    static constexpr int width = W;
    using f32 = typename Lanes<W>::f32;
    using i32 = typename Lanes<W>::i32;

    // Lanes past count point at the last voice; load fills them in.
    Rozoz101Voice* voice[width] {};
    int count = 0;
    // active is all ones for used lanes and masks their events. activeOnes is 1 in them, so the
    // countdowns of padding lanes never move.
    i32 active {}, activeOnes {};
    std::uint32_t randomState[width] {}; // each voice's own run of the shared random sequence
    int reservedSteps[width] {};         // and the draws left in it

    f32 pressure {}, pressureAttack {}, pressureRelease {}, smoothedPressure {};

    f32 atToLfoRate {}, lfoRate {}, lfoRateAge {}, inverseSampleRate {};
    f32 lfoPhase {}, lfoHeldValue {}, lfoNoiseValue {}, lfoFade {}, lfoDelayIncrement {};
    i32 lfoNoiseCountdown {}, squareShape {}, heldShape {}, noiseShape {};

    // The envelope steps as level = (level - target) x coefficient + target in every stage.
    f32 level {}, envelopeTarget {}, envelopeCoefficient {};
    // counting is -1 in attack, decay and release, so subtracting it adds one per sample.
    // stageLimit is INT_MAX in stages that never end by count, and releasing is -1 only in
    // release, for the releaseFloor test.
    i32 stageCount {}, counting {}, stageLimit {}, releasing {};

    f32 currentPitch {}, targetPitch {}, glideCoefficient {}, tuneTerm {}, bendTerm {}, ageTerm {};
    f32 atToPitchMod {}, lfoToPitch {}, octaveFactor {}, highestFrequency {};
    // 2^argument of the pitch: the fast one while the argument moves, the standard one once it
    // holds still for a sample, so that a held pitch never runs off from the plain engine's by
    // the fast one's last bit.
    f32 pitchArgument = vldsp::lanes::splat<f32> (NAN), pitchPower {};
    // -1 where pitchPower holds the std::exp2 result rather than the fast one.
    i32 pitchPowerExact {};

    // Lane masks chosen from pwmSource: -1 for the LFO or envelope source, 0 otherwise.
    i32 lfoPulseWidth {}, envelopePulseWidth {};
    f32 pulseWidth {}, pulseWidthDepth {}, manualPulseWidth {}, pulseWidthAge {};

    // Each phase is a double, held as two halves of doubles.
    typename Lanes<W>::f64Pair phase {};
    i32 subCounter {}, subTwoOctaves {}, subPulse {};

    f32 pulseAge {}, sawAge {}, subAge {}, noiseAge {};
    f32 pulseLevel {}, sawLevel {}, subLevel {}, noiseLevel {}, preFilterGain {};

    vldsp::lanes::BiquadLanes<W> subFilter, noiseFilter;
    vldsp::lanes::DcBlockerLanes<W> subDcBlocker;
    vldsp::lanes::WhiteNoiseLanes<W> noise;
    vldsp::lanes::LadderLanes<W> ladder;
    i32 controlCountdown {};
    f32 driveGain {};

    // The filter control every 16 samples: the drive smoothing and the corner from its modulations.
    f32 smoothedDrive {}, filterDrive {}, driveCoefficient {}, driveGainDrive {}, drive {};
    f32 atToCutoffMod {}, lfoToCutoff {}, envToCutoff {}, velocityCutoff {}, atToCutoff {}, ageCutoff {}, keyTracking {};
    f32 cutoff {}, frequency {}, highestCorner {}, inverseFilterRate {};

    // gateTarget is read from the voice's gate once per render and stays fixed for the whole
    // block.
    f32 gateLevel {}, gateTarget {}, gateCoefficient {}, velocityFactor {}, resonanceFactor {};
    i32 gateVca {};

    /** Rozoz101Voice::updateFilterControl for the due lanes: the same arithmetic, with the
        corner's exp2 and the prewarping tan from vldsp_fast_math.h. */
    VLDSP_LANES_INLINE void updateFilterControl (i32 due, f32 p, f32 lfo, f32 env, f32 pitch) noexcept
    {
        using namespace vldsp::lanes;
        const f32 zero {}, one = splat<f32> (1.0f);
        const f32 changeThreshold = splat<f32> (1e-12f);

        // The smoothed drive, through std::clamp (0, 1) and the filter's own clamp into setDrive.
        const f32 sd = (smoothedDrive - filterDrive) * driveCoefficient + filterDrive;
        const f32 a = maxOf (zero, minOf (sd < zero ? zero : (one < sd ? one : sd), one));
        // Only lanes whose drive moved by at least 1e-12 recompute the ladder's drive; the rest
        // keep their coefficients.
        const i32 driveChanged = due & ~(abs (drive - a) < changeThreshold);
        drive = driveChanged ? a : drive;
        if (any (driveChanged))
            ladder.setDrive (driveChanged, 5.0f * a + 1.0f);
        // Lanes that are not due keep their smoothed drive, as the scalar path smooths only at
        // control updates.
        smoothedDrive = due ? sd : smoothedDrive;
        const i32 gainChanged = due & (sd != driveGainDrive);
        // The gain uses the same std::pow per lane as the scalar voice, and only where the
        // smoothed drive changed, so equal drives give equal gains.
        if (any (gainChanged))
        {
            for (int i = 0; i < W; ++i)
            {
                if (gainChanged[i] == 0)
                    continue;
                driveGainDrive[i] = sd[i];
                driveGain[i] = std::pow (10.0f, sd[i] * 12.0f * 0.05f);
            }
        }

        const f32 octaves = Rozoz101Voice::cutoffOctaves (p, lfo, env, pitch, atToCutoffMod, lfoToCutoff, envToCutoff,
                                                          velocityCutoff, atToCutoff, ageCutoff, keyTracking);
        const f32 fc = minOf (maxOf (fastExp2 (octaves) * cutoff, splat<f32> (10.0f)), splat<f32> (20000.0f));

        // setFrequency: the filter's clamp, and new coefficients only for a real change.
        const f32 f = minOf (maxOf (splat<f32> (vldsp_orvik_filters::minFrequency), fc), highestCorner);
        // Coefficients are recomputed only where the corner moved by at least 1e-12, and the
        // function returns early when no lane changed.
        const i32 cornerChanged = due & ~(abs (frequency - f) < changeThreshold);
        if (! any (cornerChanged))
            return;
        frequency = cornerChanged ? f : frequency;
        // The corner is prewarped as tan(pi x f / sampleRate). The coefficients are computed for
        // every lane but taken only where the corner changed.
        const auto c = vldsp_orvik_filters::ladderCoefficients (fastTan (frequency * 3.1415927f * inverseFilterRate),
                                                                ladder.K);
        ladder.G = cornerChanged ? c.G : ladder.G;
        ladder.c1 = cornerChanged ? c.c1 : ladder.c1;
        ladder.c2 = cornerChanged ? c.c2 : ladder.c2;
        ladder.c3 = cornerChanged ? c.c3 : ladder.c3;
        ladder.c4 = cornerChanged ? c.c4 : ladder.c4;
        ladder.inverseNorm = cornerChanged ? c.inverseNorm : ladder.inverseNorm;
    }

    /** Steps 1 and 2 of the voice: the pressure smoothing and the LFO phase. */
    VLDSP_LANES_INLINE void advancePressureAndLfo (f32& p, f32& lfo) const noexcept
    {
        // The same pressure smoothing and LFO phase increment as the scalar voice, with the age
        // factor on the rate already computed by load.
        const f32 c = pressure > p ? pressureAttack : pressureRelease;
        p = (p - pressure) * c + pressure;
        lfo += (1.0f + 3.0f * p * atToLfoRate) * lfoRate * lfoRateAge * inverseSampleRate;
    }
};

int Rozoz101VoiceLanes::width() noexcept
{
    // Eight lanes need AVX2 support and the eightLanesAllowed flag; otherwise four.
    return processorHasAvx2 && eightLanesAllowed.load (std::memory_order_relaxed) ? 8 : 4;
}

void Rozoz101VoiceLanes::allowEightLanes (bool allowed) noexcept
{
    eightLanesAllowed.store (allowed, std::memory_order_relaxed);
}

bool Rozoz101VoiceLanes::canRender (const Rozoz101Voice& voice) noexcept
{
    // The lane renderer has a ladder low-pass only, so a voice qualifies only with its filter in
    // that mode.
    return voice.filter.getMode() == Rozoz101Voice::ladderLowPassMode;
}

template <int W>
void Rozoz101VoiceLanes::loadEnvelope (VoiceState<W>& l, int i) noexcept
{
    // Every stage becomes level = (level - target) x coefficient + target. Idle keeps coefficient
    // 1 and target 0, which leaves the level unchanged; sustain approaches the sustain level and
    // never counts.
    const auto& e = l.voice[i]->envelope;
    l.level[i] = e.level;
    l.stageCount[i] = e.stageCount;
    float target = 0.0f, coefficient = 1.0f;
    int counting = 0, limit = INT_MAX, releasing = 0;
    switch (e.stage)
    {
        case Rozoz101Voice::stageAttack:
            // The limits match those in endStageWhenDue, so a lane flags a stage end on the same
            // sample on which the voice would end the stage.
            target = Rozoz101Voice::attackTarget, coefficient = e.attackCoefficient, counting = -1, limit = e.attackSamples;
            break;
        case Rozoz101Voice::stageDecay:
            target = e.sustain, coefficient = e.decayCoefficient, counting = -1, limit = e.decaySamples;
            break;
        case Rozoz101Voice::stageSustain:
            target = e.sustain, coefficient = e.decayCoefficient;
            break;
        case Rozoz101Voice::stageRelease:
            // level x coefficient, written as (level - 0) x coefficient + 0
            coefficient = e.releaseCoefficient, counting = -1, limit = e.releaseSamples, releasing = -1;
            break;
        default:
            break;
    }
    l.envelopeTarget[i] = target;
    l.envelopeCoefficient[i] = coefficient;
    l.counting[i] = counting;
    l.stageLimit[i] = limit;
    l.releasing[i] = releasing;
}

template <int W>
void Rozoz101VoiceLanes::load (VoiceState<W>& l) noexcept
{
    for (int i = 0; i < W; ++i)
    {
        const bool used = i < l.count;
        // For example, three voices in four lanes leave lane 3 pointing at voice 2; its results
        // are masked and never mixed.
        l.voice[i] = l.voice[std::min (i, l.count - 1)];
        const auto& v = *l.voice[i];
        const float a = v.age;
        const float* r = v.randomOffsets;

        l.active[i] = used ? -1 : 0;
        l.activeOnes[i] = used ? 1 : 0;

        l.pressure[i] = v.pressure;
        l.pressureAttack[i] = v.pressureAttackCoefficient;
        l.pressureRelease[i] = v.pressureReleaseCoefficient;
        l.smoothedPressure[i] = v.smoothedPressure;

        l.atToLfoRate[i] = v.atToLfoRate;
        l.lfoRate[i] = v.lfoRate;
        // The parameter terms, including the age factors, pulse-width forms and velocity factors,
        // are computed once per block, as the setters do not run during a render.
        l.lfoRateAge[i] = 1.0f + 0.08f * a * r[3];
        l.inverseSampleRate[i] = v.inverseSampleRate;
        l.lfoPhase[i] = v.lfoPhase;
        l.lfoHeldValue[i] = v.lfoHeldValue;
        l.lfoNoiseValue[i] = v.lfoNoiseValue;
        l.lfoFade[i] = v.lfoFade;
        l.lfoDelayIncrement[i] = v.lfoDelayIncrement;
        l.lfoNoiseCountdown[i] = v.lfoNoiseCountdown;
        l.squareShape[i] = v.lfoShape == 1 ? -1 : 0;
        l.heldShape[i] = v.lfoShape == 2 ? -1 : 0;
        l.noiseShape[i] = v.lfoShape == 3 ? -1 : 0;

        loadEnvelope (l, i);

        l.currentPitch[i] = v.currentPitch;
        l.targetPitch[i] = v.targetPitch;
        l.glideCoefficient[i] = v.glideCoefficient;
        l.tuneTerm[i] = v.tune * 0.0008333333535119891f;
        l.bendTerm[i] = v.pitchBend * 0.0833333358168602f;
        l.ageTerm[i] = a * r[0] * 0.01666666753590107f;
        l.atToPitchMod[i] = v.atToPitchMod;
        l.lfoToPitch[i] = v.lfoToPitch;
        l.octaveFactor[i] = v.octaveFactor;
        // The same pitch cap as in renderVoiceSample.
        l.highestFrequency[i] = 0.45f * v.sampleRate;

        l.lfoPulseWidth[i] = v.pwmSource == 1 ? -1 : 0;
        l.envelopePulseWidth[i] = v.pwmSource == 2 ? -1 : 0;
        l.pulseWidth[i] = v.pulseWidth;
        l.pulseWidthDepth[i] = v.pulseWidth * 0.48f;
        l.manualPulseWidth[i] = 0.5f - v.pulseWidth * 0.48f;
        l.pulseWidthAge[i] = 0.04f * a * r[1];

        l.phase.set (i, v.phase);
        l.subCounter[i] = v.subCounter;
        l.subTwoOctaves[i] = v.subType == 1 ? -1 : 0;
        l.subPulse[i] = v.subType == 2 ? -1 : 0;

        l.pulseAge[i] = 1.0f + 0.1f * a * r[5];
        l.sawAge[i] = 1.0f + 0.1f * a * r[4];
        l.subAge[i] = 1.0f + 0.1f * a * r[6];
        l.noiseAge[i] = 1.0f + 0.1f * a * r[7];
        l.pulseLevel[i] = v.pulseLevel;
        l.sawLevel[i] = v.sawLevel;
        l.subLevel[i] = v.subLevel;
        l.noiseLevel[i] = v.noiseLevel;
        l.preFilterGain[i] = v.preFilterGain;

        l.subFilter.load (i, v.subFilter);
        l.noiseFilter.load (i, v.noiseFilter);
        l.subDcBlocker.load (i, v.subDcBlocker);
        l.noise.load (i, v.noise);
        l.ladder.load (i, v.filter);
        l.controlCountdown[i] = v.controlCountdown;
        l.driveGain[i] = v.driveGain;
        l.smoothedDrive[i] = v.smoothedDrive;
        l.filterDrive[i] = v.filterDrive;
        l.driveCoefficient[i] = v.driveCoefficient;
        l.driveGainDrive[i] = v.driveGainDrive;
        // The current drive and corner are read back from the filter, so updateFilterControl
        // recomputes coefficients only on a real change.
        l.drive[i] = v.filter.getDrive();
        l.atToCutoffMod[i] = v.atToCutoffMod;
        l.lfoToCutoff[i] = v.lfoToCutoff;
        l.envToCutoff[i] = v.envToCutoff;
        l.velocityCutoff[i] = (v.velocity - 1.0f) * v.velToCutoff * 4.0f;
        l.atToCutoff[i] = v.atToCutoff;
        l.ageCutoff[i] = a * r[2] * 0.25f;
        l.keyTracking[i] = v.keyTracking;
        l.cutoff[i] = v.cutoff;
        l.frequency[i] = v.filter.getFrequency();
        // The highest corner is the filter's own upper limit at its sample rate.
        l.highestCorner[i] = vldsp_orvik_filters::maxFrequencyRatio * v.filter.getSampleRate();
        l.inverseFilterRate[i] = 1.0f / v.filter.getSampleRate();

        l.gateLevel[i] = v.gateLevel;
        l.gateTarget[i] = v.gate ? 1.0f : 0.0f;
        l.gateCoefficient[i] = v.gateCoefficient;
        l.velocityFactor[i] = 1.0f - (1.0f - v.velocity) * v.velToVca;
        l.resonanceFactor[i] = 1.0f + v.resonance;
        l.gateVca[i] = v.vcaMode != 0 ? -1 : 0;
    }
}

template <int W>
void Rozoz101VoiceLanes::store (const VoiceState<W>& l) noexcept
{
    // Only used lanes are written back, so padding lanes never overwrite the last voice. Only the
    // running state is stored; the parameters are left as they were.
    for (int i = 0; i < l.count; ++i)
    {
        auto& v = *l.voice[i];
        v.smoothedPressure = l.smoothedPressure[i];
        v.lfoPhase = l.lfoPhase[i];
        v.lfoHeldValue = l.lfoHeldValue[i];
        v.lfoNoiseValue = l.lfoNoiseValue[i];
        v.lfoFade = l.lfoFade[i];
        v.lfoNoiseCountdown = l.lfoNoiseCountdown[i];
        v.envelope.level = l.level[i];
        v.envelope.stageCount = l.stageCount[i];
        v.currentPitch = l.currentPitch[i];
        v.phase = l.phase[i];
        v.subCounter = l.subCounter[i];
        l.subFilter.store (i, v.subFilter);
        l.noiseFilter.store (i, v.noiseFilter);
        l.subDcBlocker.store (i, v.subDcBlocker);
        l.noise.store (i, v.noise);
        l.ladder.store (i, v.filter);
        v.controlCountdown = l.controlCountdown[i];
        v.driveGain = l.driveGain[i];
        v.driveGainDrive = l.driveGainDrive[i];
        v.smoothedDrive = l.smoothedDrive[i];
        // The filter takes the drive and corner and recomputes its coefficients its own way.
        v.filter.setDrive (l.drive[i]);
        v.filter.setFrequency (l.frequency[i]);
        v.gateLevel = l.gateLevel[i];
    }
}

template <int W>
bool Rozoz101VoiceLanes::mayEndLfoCycles (const VoiceState<W>& l, int n) noexcept
{
    // The smoothed pressure only moves toward its target, so the phase increment stays
    // between its values at both ends; the margin covers the rounding of the increments
    // and of their sum (each below 2^-25 while the phase is below 1).
    for (int i = 0; i < l.count; ++i)
    {
        const auto increment = [&] (float p) {
            return (1.0f + 3.0f * p * l.atToLfoRate[i]) * l.lfoRate[i] * l.lfoRateAge[i] * l.inverseSampleRate[i];
        };
        // The smoothed pressure only moves toward the raw pressure within the block, so these two
        // increments bound every increment in it.
        const float atStart = increment (l.smoothedPressure[i]), atEnd = increment (l.pressure[i]);
        const float phase = l.lfoPhase[i];
        // A negative or NaN value fails the test and falls back to counting cycles sample by
        // sample.
        if (! (atStart >= 0.0f && atEnd >= 0.0f && phase >= 0.0f))
            return true;
        // For example, 5 Hz at 48000 Hz is an increment of about 1.04e-4. With the phase at 0.9,
        // 512 samples reach about 0.953, so no cycle can end; 1024 samples reach about 1.007, so
        // one may.
        const double largest = std::max (atStart, atEnd) * (1.0 + 1e-5) + 6e-8;
        if (! (double (phase) + double (n) * largest < 1.0))
            return true;
    }
    return false;
}

template <int W>
VLDSP_LANES_INLINE void Rozoz101VoiceLanes::countLfoCycles (const VoiceState<W>& l, int n, int* cycles) noexcept
{
    // The LFO runs ahead on copies, so the lane state that renderChunk starts from is not touched.
    auto p = l.smoothedPressure, lfo = l.lfoPhase;
    for (int k = 0; k < n; ++k)
    {
        l.advancePressureAndLfo (p, lfo);
        const auto wraps = phaseNeedsWrap (lfo) & l.active;
        if (! any (wraps))
            continue;
        for (int i = 0; i < l.count; ++i)
        {
            float phase = lfo[i];
            // A cycle is counted only when wrapPhase really wraps. The wrapped phase is kept so
            // the run ahead continues as the real LFO will.
            if (wraps[i] != 0 && vl::wrapPhase (phase) > 0.0f)
                ++cycles[i];
            lfo[i] = phase;
        }
    }
}

template <int W>
void Rozoz101VoiceLanes::reserveRandomSteps (VoiceState<W>& l, int n) noexcept
{
    // The voices' LFOs run ahead over the block to count the cycles that end in it, so that
    // each voice can take its random steps from its own run of the sequence.
    if (! mayEndLfoCycles (l, n))
        return;
    // The array starts at zero for every lane.
    int cycles[W] {};
    // The eight-lane count goes through its AVX2-compiled wrapper.
    if constexpr (W == 8)
        countLfoCyclesEightLanes (l, n, cycles);
    else
        countLfoCycles (l, n, cycles);

    int total = 0;
    for (int i = 0; i < l.count; ++i)
        total += cycles[i];
    if (total == 0)
        return;
    // All the block's draws are taken from the shared sequence at once. Each voice starts at the
    // state just past the earlier voices' shares: with cycles 2, 0 and 1, voice 0 starts at the
    // returned state, and voices 1 and 2 start two steps after it.
    auto state = vl::reserveRandomDraws (total);
    for (int i = 0; i < l.count; ++i)
    {
        l.randomState[i] = state;
        l.reservedSteps[i] = cycles[i];
        for (int c = 0; c < cycles[i]; ++c)
            state = vl::nextRandomState (state);
    }
}

template <int W>
void Rozoz101VoiceLanes::handleLfoEvents (VoiceState<W>& l, const typename Lanes<W>::i32& events) noexcept
{
    for (int i = 0; i < l.count; ++i)
    {
        if (events[i] == 0)
            continue;
        auto& v = *l.voice[i];

        float phase = l.lfoPhase[i];
        // Events also fire for the noise countdown, so only a phase outside 0..1 that really wraps
        // takes a random step.
        if (! (phase >= 0.0f && phase < 1.0f) && vl::wrapPhase (phase) > 0.0f)
        {
            if (l.reservedSteps[i] > 0)
            {
                --l.reservedSteps[i];
                l.randomState[i] = vl::nextRandomState (l.randomState[i]);
                l.lfoHeldValue[i] = vl::toRandomStep (vl::randomValueOfState (l.randomState[i]));
            }
            else
            {
                l.lfoHeldValue[i] = vl::nextRandomStep(); // a cycle the count ahead did not foresee
            }
            // In LFO trigger mode every LFO cycle restarts the attack of a held note.
            if (v.triggerMode == 2 && v.gate)
            {
                // The lane level goes back to the voice, enterStage restarts the attack from it,
                // and loadEnvelope reloads the lane. This happens before the envelope step, in the
                // same order as in renderVoiceSample.
                v.envelope.level = l.level[i];
                v.enterStage (Rozoz101Voice::stageAttack);
                loadEnvelope (l, i);
            }
        }
        // The phase is stored back whether it wrapped or not.
        l.lfoPhase[i] = phase;

        // renderChunk has already decremented the countdown. The voice's own lfoNoise draws the
        // value, so each voice's noise sequence matches the one renderVoiceSample would draw.
        if (l.lfoNoiseCountdown[i] <= 0)
        {
            l.lfoNoiseCountdown[i] = Rozoz101Voice::lfoNoiseInterval;
            l.lfoNoiseValue[i] = v.lfoNoise.nextSample();
        }
    }
}

template <int W>
void Rozoz101VoiceLanes::takeExactPitchPowers (VoiceState<W>& l, const typename Lanes<W>::i32& settled) noexcept
{
    for (int i = 0; i < l.count; ++i)
    {
        if (settled[i] == 0)
            continue;
        // A pitch that held still for a sample takes the standard exp2, giving the plain engine's
        // value as long as the argument stays unchanged.
        l.pitchPower[i] = std::exp2 (l.pitchArgument[i]);
        l.pitchPowerExact[i] = -1;
    }
}

template <int W>
void Rozoz101VoiceLanes::handleStageEnds (VoiceState<W>& l, const typename Lanes<W>::i32& stageEnds) noexcept
{
    for (int i = 0; i < l.count; ++i)
    {
        if (stageEnds[i] == 0)
            continue;
        // The lane level and count go back to the voice, and its own endStageWhenDue decides the
        // next stage (setting the level to 1 at the end of the attack, and to 0 at the end of the
        // release) before the lane is reloaded.
        auto& e = l.voice[i]->envelope;
        e.level = l.level[i];
        e.stageCount = l.stageCount[i];
        l.voice[i]->endStageWhenDue();
        loadEnvelope (l, i);
    }
}

template <int W>
VLDSP_LANES_INLINE void Rozoz101VoiceLanes::renderChunk (VoiceState<W>& l, Out<W>* out, int n) noexcept
{
    using namespace vldsp::lanes;
    using f32 = typename Lanes<W>::f32;
    using i32 = typename Lanes<W>::i32;
    using f64 = typename Lanes<W>::f64;
    const f32 one = splat<f32> (1.0f), minusOne = splat<f32> (-1.0f), zero {};
    for (int k = 0; k < n; ++k)
    {
        // Pressure, LFO phase and the noise LFO's countdown; cycle ends and new noise values.
        l.advancePressureAndLfo (l.smoothedPressure, l.lfoPhase);
        const f32 p = l.smoothedPressure;
        // The countdown is decremented before it is tested, as --lfoNoiseCountdown <= 0 does in
        // the scalar voice.
        l.lfoNoiseCountdown -= l.activeOnes;
        const i32 lfoEvents = (phaseNeedsWrap (l.lfoPhase) | (l.lfoNoiseCountdown <= 0)) & l.active;
        if (any (lfoEvents))
            handleLfoEvents (l, lfoEvents);

        const f32 triangle = abs (l.lfoPhase - 0.5f) * 4.0f - 1.0f;
        const f32 square = l.lfoPhase < 0.5f ? one : minusOne;
        // The masks are tested in the same order as the cases of the scalar switch, with the
        // triangle as the default.
        const f32 shape = l.squareShape ? square
                                        : (l.heldShape ? l.lfoHeldValue : (l.noiseShape ? l.lfoNoiseValue : triangle));
        l.lfoFade = minOf (one, l.lfoFade + l.lfoDelayIncrement);
        const f32 lfo = shape * l.lfoFade;

        // Envelope, glide and the pitch without the LFO; stage ends and the control update.
        l.stageCount -= l.counting;
        l.level = (l.level - l.envelopeTarget) * l.envelopeCoefficient + l.envelopeTarget;
        l.currentPitch = (l.currentPitch - l.targetPitch) * l.glideCoefficient + l.targetPitch;
        const f32 u = l.tuneTerm + l.currentPitch + l.bendTerm + l.ageTerm;
        // Sustain and idle lanes have counting and releasing at 0, so they never end here.
        const i32 stageEnds = ((l.counting & (l.stageCount >= l.stageLimit))
                               | (l.releasing & (l.level < Rozoz101Voice::releaseFloor)))
                              & l.active;
        if (any (stageEnds))
            handleStageEnds (l, stageEnds);
        const f32 env = l.level;
        l.controlCountdown -= l.activeOnes;
        const i32 controlDue = (l.controlCountdown <= 0) & l.active;
        if (any (controlDue))
        {
            // Only due lanes restart their countdown at 16.
            l.controlCountdown = controlDue ? i32 {} + Rozoz101Voice::controlInterval : l.controlCountdown;
            l.updateFilterControl (controlDue, p, lfo, env, u);
        }

        const f32 argument = (p * l.atToPitchMod + l.lfoToPitch) * lfo + u;
        // moved is set for any lane whose argument differs from the last sample's; settled picks
        // lanes that held still while their power is still the fast one.
        const i32 moved = argument != l.pitchArgument;
        const i32 settled = ~moved & ~l.pitchPowerExact & l.active;
        if (any (moved))
        {
            l.pitchArgument = argument;
            l.pitchPower = moved ? fastExp2 (argument) : l.pitchPower;
            l.pitchPowerExact &= ~moved;
        }
        if (any (settled))
            takeExactPitchPowers (l, settled);
        f32 f = l.pitchPower * l.octaveFactor;
        f = maxOf (minOf (f, l.highestFrequency), zero);
        const f32 dt = f * l.inverseSampleRate;

        // All three width forms are computed for every lane, and the masks pick one per lane.
        const f32 fromLfo = 0.5f - (0.5f + 0.5f * triangle * l.lfoFade) * l.pulseWidth * 0.48f;
        const f32 fromEnvelope = 0.5f - l.pulseWidthDepth * env;
        const f32 w = (l.lfoPulseWidth ? fromLfo : (l.envelopePulseWidth ? fromEnvelope : l.manualPulseWidth))
            + l.pulseWidthAge;

        // Oscillator in double precision, its cycles counted for the sub-oscillator.
        const auto step = widen (dt);
        const f64 lo = l.phase.lo + step.lo, hi = l.phase.hi + step.hi;
        const auto cycledLo = lo >= 1.0, cycledHi = hi >= 1.0;
        l.phase = { cycledLo ? lo - 1.0 : lo, cycledHi ? hi - 1.0 : hi };
        // A cycle in either half of the phase advances that lane's sub counter; & 3 matches the
        // scalar % 4 for these non-negative counts.
        l.subCounter = foldMask (cycledLo, cycledHi) ? (l.subCounter + 1) & 3 : l.subCounter;
        const f32 t = narrow (l.phase);
        const f32 saw = 2.0f * t - 1.0f - vl::lanes::polyBlep (t, dt);
        f32 t2 = t + w;
        t2 = t2 >= 1.0f ? t2 - 1.0f : t2;
        const f32 pulse = saw - (2.0f * t2 - 1.0f - vl::lanes::polyBlep (t2, dt));

        const i32 bit0 = l.subCounter & 1, bit1 = (l.subCounter >> 1) & 1;
        const i32 subBit = l.subTwoOctaves ? bit1 : (l.subPulse ? bit0 | bit1 : bit0);
        const f32 sub = l.subDcBlocker.process (l.subFilter.process (toFloat (2 * subBit - 1)));
        const f32 noise = l.noiseFilter.process (l.noise.next());

        const f32 m = vl::lanes::softClip ((l.pulseAge * pulse * l.pulseLevel + l.sawAge * saw * l.sawLevel
                                            + l.subAge * sub * l.subLevel + l.noiseAge * noise * l.noiseLevel)
                                           * 0.5f * l.preFilterGain);
        const f32 y = l.ladder.process (m);

        l.gateLevel = (l.gateLevel - l.gateTarget) * l.gateCoefficient + l.gateTarget;
        const f32 amp = l.gateVca ? l.gateLevel : env;
        // Each out row holds one sample for every lane, W floats per sample.
        out[k] = l.velocityFactor * amp * (l.resonanceFactor * y * l.driveGain);
    }
}

void Rozoz101VoiceLanes::renderChunkFourLanes (VoiceState<4>& l, Out<4>* out, int n) noexcept
{
    renderChunk (l, out, n);
}

// The AVX2 target lets the inlined renderChunk use eight-lane code in this function only; width()
// chooses eight lanes only when the processor reports AVX2.
__attribute__ ((target ("avx2"))) void Rozoz101VoiceLanes::renderChunkEightLanes (VoiceState<8>& l, Out<8>* out,
                                                                                  int n) noexcept
{
    renderChunk (l, out, n);
}

__attribute__ ((target ("avx2"))) void Rozoz101VoiceLanes::countLfoCyclesEightLanes (const VoiceState<8>& l, int n,
                                                                                     int* cycles) noexcept
{
    countLfoCycles (l, n, cycles);
}

void Rozoz101VoiceLanes::mix (const float* out, int stride, int count, const float* gainsLeft, const float* gainsRight,
                              float* left, float* right, int n) noexcept
{
    // Voice after voice for every output sample, as when the voices render one after another:
    // four samples of four lanes at a time, transposed so that each lane's four samples add
    // to four output samples at once.
    for (int first = 0; first < count; first += 4)
    {
        const int lanes = std::min (4, count - first);
        int k = 0;
        for (; k + 4 <= n; k += 4)
        {
            // out is sample-major with stride floats per sample, so four rows give four samples of
            // lanes first..first+3.
            const float* rows = out + k * stride + first;
            __m128 v0 = _mm_loadu_ps (rows), v1 = _mm_loadu_ps (rows + stride);
            __m128 v2 = _mm_loadu_ps (rows + 2 * stride), v3 = _mm_loadu_ps (rows + 3 * stride);
            // After the transpose, vector i holds lane i's four consecutive samples.
            _MM_TRANSPOSE4_PS (v0, v1, v2, v3);
            const __m128 byLane[4] = { v0, v1, v2, v3 };
            __m128 sumLeft = _mm_loadu_ps (left + k), sumRight = _mm_loadu_ps (right + k);
            // Only the lanes that hold voices are added; the rest of the group was loaded but is
            // ignored.
            for (int i = 0; i < lanes; ++i)
            {
                sumLeft = _mm_add_ps (sumLeft, _mm_mul_ps (byLane[i], _mm_set1_ps (gainsLeft[first + i])));
                sumRight = _mm_add_ps (sumRight, _mm_mul_ps (byLane[i], _mm_set1_ps (gainsRight[first + i])));
            }
            _mm_storeu_ps (left + k, sumLeft);
            _mm_storeu_ps (right + k, sumRight);
        }
        // The last n mod 4 samples are added one at a time.
        for (; k < n; ++k)
        {
            for (int i = 0; i < lanes; ++i)
            {
                left[k] += out[k * stride + first + i] * gainsLeft[first + i];
                right[k] += out[k * stride + first + i] * gainsRight[first + i];
            }
        }
    }
}

template <int W>
void Rozoz101VoiceLanes::renderIn (Rozoz101Voice* const* voices, const float* gainsLeft, const float* gainsRight,
                                   int count, float* left, float* right, int n) noexcept
{
    // The state and the chunk buffer live on the stack, so rendering allocates nothing.
    VoiceState<W> l;
    l.count = count;
    std::copy (voices, voices + count, l.voice);
    load (l);
    reserveRandomSteps (l, n);

    Out<W> out[chunkSize];
    for (int start = 0; start < n; start += chunkSize)
    {
        const int m = std::min (chunkSize, n - start);
        if constexpr (W == 8)
            renderChunkEightLanes (l, out, m);
        else
            renderChunkFourLanes (l, out, m);
        // mix adds into left and right and does not clear them first.
        mix (reinterpret_cast<const float*> (out), W, count, gainsLeft, gainsRight, left + start, right + start, m);
    }
    // The state is written back once, after the last chunk.
    store (l);
}

void Rozoz101VoiceLanes::render (Rozoz101Voice* const* voices, const float* gainsLeft, const float* gainsRight,
                                 int count, float* left, float* right, int n) noexcept
{
    // Nothing is rendered when there are no voices or no samples.
    if (count <= 0 || n <= 0)
        return;
    // Eight lanes are used only for more than four voices, and count is capped at the chosen
    // width. For example, 6 voices with AVX2 take 8 lanes with two padding lanes, while without it
    // only the first 4 are rendered here.
    if (count > 4 && width() == 8)
        renderIn<8> (voices, gainsLeft, gainsRight, std::min (count, 8), left, right, n);
    else
        renderIn<4> (voices, gainsLeft, gainsRight, std::min (count, 4), left, right, n);
}
