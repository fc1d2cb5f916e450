/*
 * Tests the shared synth math helpers and the Rozoz101Voice. Each voice test builds a voice with
 * makeVoice and sets its public fields directly. It then renders one sample at a time through
 * renderVoiceSample and checks internal state, such as envelope stage and level, oscillator phase
 * or LFO fields, or measures the rendered signal with the helpers below. Where a test needs the
 * derived stage lengths or coefficients, it calls updateEnvelopeCoefficients after setting the
 * envelope times. The shared random state is read around construction to pin down how many draws a
 * voice makes.
 */
#include "engine/Rozoz101Voice.h"
#include "engine/SharedRandom.h"
#include "engine/SynthMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Returns a default-constructed voice with only its sample rate set; each test assigns everything
// else it needs on the returned voice.
Rozoz101Voice makeVoice (float sampleRate)
{
    Rozoz101Voice v;
    v.setSampleRate (sampleRate);
    return v;
}

// Calls renderVoiceSample once per element, so the voice advances by exactly n samples; tests rely
// on this to land one sample before or on a stage boundary.
std::vector<float> render (Rozoz101Voice& v, int n)
{
    std::vector<float> out (static_cast<size_t> (n));
    for (auto& x : out)
        x = v.renderVoiceSample();
    return out;
}

// Share of samples strictly above zero, used as a duty-cycle measure, e.g. about 0.5 for a square;
// an empty vector would divide zero by zero, and the tests only pass rendered, non-empty blocks.
float positiveFraction (const std::vector<float>& x)
{
    int positive = 0;
    for (float s : x)
        positive += s > 0.0f ? 1 : 0;
    return static_cast<float> (positive) / static_cast<float> (x.size());
}

// Counts steps from a negative sample to a zero or positive one, so over a one-second block the
// count is the fundamental in Hz.
int upwardZeroCrossings (const std::vector<float>& x)
{
    int count = 0;
    for (size_t i = 1; i < x.size(); ++i)
        count += (x[i - 1] < 0.0f && x[i] >= 0.0f) ? 1 : 0;
    return count;
}

// Root mean square over the half-open range from..to, summed in double to keep precision over
// thousands of samples; from must be below to, or the division is by zero.
float rms (const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += double (x[i]) * x[i];
    return float (std::sqrt (sum / double (to - from)));
}
} // namespace

// The cases trace the curve: identity up to magnitude 0.5, then 1 gives 0.75 and 2 gives 0.875,
// odd-symmetric, and still below 1 at an input of 1e6.
TEST (SynthMath, SoftClipIsLinearToHalfThenBends)
{
    const struct { float in, out; } cases[] = {
        { 0.4f, 0.4f }, { 0.5f, 0.5f }, { 1.0f, 0.75f }, { 2.0f, 0.875f }, { -1.0f, -0.75f }, { -0.3f, -0.3f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (vl::softClip (c.in), c.out) << c.in;
    EXPECT_LT (vl::softClip (1.0e6f), 1.0f);
}

// With dt 0.1 the correction is -1 at the step, -0.25 and +0.25 half a step width after and before
// it, zero mid-cycle, and zero at any phase when dt is 0.
TEST (SynthMath, PolyBlepCorrectsOnlyNearTheStep)
{
    const struct { float t, dt, expected; } cases[] = {
        { 0.0f, 0.1f, -1.0f }, { 0.05f, 0.1f, -0.25f }, { 0.95f, 0.1f, 0.25f }, { 0.5f, 0.1f, 0.0f }, { 0.3f, 0.0f, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (vl::polyBlep (c.t, c.dt), c.expected, 1e-6f) << c.t << " " << c.dt;
}

// The four-lane forms must equal the scalar ones bit for bit, since ASSERT_EQ has no tolerance,
// over phases 0 to 0.999 and clip inputs from -5 to 4.99.
TEST (SynthMath, LaneFormsGiveTheScalarValues)
{
    // Every phase near and between the steps, for slow and fast oscillators and a stopped one.
    for (const float dt : { 0.0f, 0.001f, 0.02f, 0.3f })
    {
        for (int i = 0; i < 1000; i += 4)
        {
            vldsp::lanes::f32x4 t {}, x {};
            for (int k = 0; k < 4; ++k)
            {
                t[k] = float (i + k) / 1000.0f;
                x[k] = (float (i + k) - 500.0f) / 100.0f;
            }
            const auto blep = vl::lanes::polyBlep (t, vldsp::lanes::splat<vldsp::lanes::f32x4> (dt));
            const auto clipped = vl::lanes::softClip (x);
            for (int k = 0; k < 4; ++k)
            {
                ASSERT_EQ (blep[k], vl::polyBlep (t[k], dt)) << t[k] << " " << dt;
                ASSERT_EQ (clipped[k], vl::softClip (x[k])) << x[k];
            }
        }
    }
}

// A non-positive time gives 0, an immediate jump; for 10 ms at 48 kHz, 480 multiplications by c
// must leave 0.001 of the distance, which is -60 dB.
TEST (SynthMath, SmoothingCoefficientClosesSixtyDecibelsInItsTime)
{
    EXPECT_EQ (vl::smoothingCoefficient (0.0f, 48000.0f), 0.0f);
    EXPECT_EQ (vl::smoothingCoefficient (-1.0f, 48000.0f), 0.0f);
    const float c = vl::smoothingCoefficient (0.01f, 48000.0f);
    EXPECT_NEAR (std::pow (double (c), 480.0), 0.001, 1e-5);
}

// Truncates toward zero and clamps first, so negatives and NaN become 0, and huge or infinite
// values become maximumSampleCount instead of an out-of-range conversion.
TEST (SynthMath, SampleCountsAreClampedBeforeConversion)
{
    EXPECT_EQ (vl::truncateToSampleCount (4.8f), 4);
    EXPECT_EQ (vl::truncateToSampleCount (-3.0f), 0);
    EXPECT_EQ (vl::truncateToSampleCount (NAN), 0);
    EXPECT_EQ (vl::truncateToSampleCount (1.0e30f), vl::maximumSampleCount);
    EXPECT_EQ (vl::truncateToSampleCount (INFINITY), vl::maximumSampleCount);
}

// A new voice makes exactly eight draws from the shared generator, each multiplying the state by
// 16807 with 32-bit wrap-around, and keeps them in draw order; the final check proves there is no
// ninth draw.
TEST (Rozoz101Voice, ConstructorDrawsItsEightOffsetsInOrder)
{
    std::uint32_t state = vl::peekRandomState();
    const Rozoz101Voice v;
    for (int i = 0; i < 8; ++i)
    {
        state *= 16807u;
        EXPECT_EQ (v.randomOffsets[i], vl::randomValueOfState (state)) << i;
    }
    EXPECT_EQ (vl::peekRandomState(), state);
}

TEST (Rozoz101Voice, EnvelopeStagesLastTheirTimeInSamples)
{
    // Lengths are seconds times rate, truncated: 0.125 s at 44.1 kHz is 5512.5, so 5512; the
    // zero-attack column is the 0.1 ms floor, where 4.41, 4.8 and 9.6 samples truncate to 4, 4 and
    // 9.
    const struct { float rate; int attack, decay, release, zeroAttack; } cases[] = {
        { 44100.0f, 22050, 11025, 5512, 4 },
        { 48000.0f, 24000, 12000, 6000, 4 },
        { 96000.0f, 48000, 24000, 12000, 9 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        auto v = makeVoice (c.rate);
        v.envelope.attack = 0.5f;
        v.envelope.decay = 0.25f;
        v.envelope.release = 0.125f;
        v.envelope.sustain = 0.5f;
        v.updateEnvelopeCoefficients();
        EXPECT_EQ (v.envelope.attackSamples, c.attack);
        EXPECT_EQ (v.envelope.decaySamples, c.decay);
        EXPECT_EQ (v.envelope.releaseSamples, c.release);

        v.setGate (true);
        // One sample short of the attack length the stage is still attack and the level just under
        // 1; the next sample lands exactly on 1 and moves to decay.
        render (v, c.attack - 1);
        EXPECT_EQ (v.envelope.stage, Rozoz101Voice::stageAttack);
        EXPECT_LT (v.envelope.level, 1.0f);
        EXPECT_GT (v.envelope.level, 0.98f);
        render (v, 1);
        EXPECT_EQ (v.envelope.stage, Rozoz101Voice::stageDecay);
        EXPECT_EQ (v.envelope.level, 1.0f);

        render (v, c.decay - 1);
        EXPECT_EQ (v.envelope.stage, Rozoz101Voice::stageDecay);
        render (v, 1);
        EXPECT_EQ (v.envelope.stage, Rozoz101Voice::stageSustain);
        // e^-4 of the way from 1 to the sustain level is left when the decay time runs out.
        EXPECT_NEAR (v.envelope.level, 0.5f + 0.5f * std::exp (-4.0f), 1e-4f);

        v.setGate (false);
        // The release ratio is taken from the level at gate-off, so it holds whatever level the
        // decay reached; e^-4 remains one sample before the end, and the last sample snaps to
        // exactly 0 and idle.
        const float start = v.envelope.level;
        render (v, c.release - 1);
        EXPECT_EQ (v.envelope.stage, Rozoz101Voice::stageRelease);
        EXPECT_NEAR (v.envelope.level / start, std::exp (-4.0f), 1e-3f);
        render (v, 1);
        EXPECT_EQ (v.envelope.stage, Rozoz101Voice::stageIdle);
        EXPECT_EQ (v.envelope.level, 0.0f);

        // A zero attack time is raised to 0.1 ms and still ends exactly at 1.
        v.envelope.attack = 0.0f;
        v.updateEnvelopeCoefficients();
        EXPECT_EQ (v.envelope.attackSamples, c.zeroAttack);
        v.setGate (true);
        render (v, c.zeroAttack);
        EXPECT_EQ (v.envelope.stage, Rozoz101Voice::stageDecay);
        EXPECT_EQ (v.envelope.level, 1.0f);
    }
}

// With sustain 0 and a 1 ms decay, 480 held samples (10 ms) leave a negligible level, so the
// release ends within one sample instead of running its 1440 samples (0.03 s at 48 kHz).
TEST (Rozoz101Voice, ReleaseEndsEarlyOnceTheLevelIsNegligible)
{
    auto v = makeVoice (48000.0f);
    v.envelope.release = 0.03f;
    v.envelope.sustain = 0.0f;
    v.envelope.decay = 0.001f;
    v.updateEnvelopeCoefficients();
    EXPECT_EQ (v.envelope.releaseSamples, 1440);
    v.setGate (true);
    render (v, 480);
    v.setGate (false);
    render (v, 1);
    EXPECT_EQ (v.envelope.stage, Rozoz101Voice::stageIdle);
}

// An attack of 1e30 s must clamp its sample count and still give a finite coefficient, so no
// infinity or NaN reaches the envelope.
TEST (Rozoz101Voice, HugeEnvelopeTimesStayBounded)
{
    auto v = makeVoice (48000.0f);
    v.envelope.attack = 1.0e30f;
    v.updateEnvelopeCoefficients();
    EXPECT_EQ (v.envelope.attackSamples, vl::maximumSampleCount);
    EXPECT_TRUE (std::isfinite (v.envelope.attackCoefficient));
}

TEST (Rozoz101Voice, OscillatorFrequencyFollowsRangeAndIsLimited)
{
    // The expected frequency is note times octaveFactor, but it is capped: 10000 x 4 = 40000 Hz at
    // 44.1 kHz is held at 19845 Hz, which is 0.45 of the rate.
    const struct { float noteHz, octave, rate, expectedHz; } cases[] = {
        { 440.0f, 4.0f, 44100.0f, 1760.0f },
        { 440.0f, 0.5f, 48000.0f, 220.0f },
        { 440.0f, 1.0f, 96000.0f, 440.0f },
        { 10000.0f, 4.0f, 44100.0f, 19845.0f },
    };
    for (const auto& c : cases)
    {
        auto v = makeVoice (c.rate);
        v.octaveFactor = c.octave;
        v.setTargetPitch (c.noteHz, 0.0f);
        v.setGate (true);
        render (v, 1);
        // The phase after one sample is read as one increment, so phase times rate should give the
        // frequency in Hz.
        EXPECT_NEAR (v.phase * c.rate, c.expectedHz, c.expectedHz * 1e-5) << c.noteHz << " x " << c.octave;
    }
}

// targetPitch is kept as log2 of Hz; zero, negative, NaN and infinite requests leave the earlier
// 440 Hz target in place.
TEST (Rozoz101Voice, UnusableTargetFrequencyIsIgnored)
{
    auto v = makeVoice (48000.0f);
    v.setTargetPitch (440.0f, 0.0f);
    for (float bad : { 0.0f, -20.0f, NAN, INFINITY })
    {
        v.setTargetPitch (bad, 0.0f);
        EXPECT_FLOAT_EQ (v.targetPitch, std::log2 (440.0f)) << bad;
    }
}

TEST (Rozoz101Voice, PulseWidthSetsTheDutyCycle)
{
    const struct { float width; int source; float expectedFraction; } cases[] = {
        { 0.0f, 0, 0.5f },  // a square
        { 1.0f, 0, 0.02f }, // a 2 % pulse
        { 1.0f, 2, 0.02f }, // envelope source, held at full envelope level
    };
    for (const auto& c : cases)
    {
        auto v = makeVoice (48000.0f);
        v.sawLevel = 0.0f;
        v.pulseLevel = 1.0f;
        v.pulseWidth = c.width;
        v.pwmSource = c.source;
        v.envelope.sustain = 1.0f;
        v.updateEnvelopeCoefficients();
        v.keyTracking = 0.0f; // the filter fully open, so it hardly smears the edges
        v.setTargetPitch (25.0f, 0.0f);
        v.setGate (true);
        // The first 0.1 s is discarded so the attack and filter settle; the duty cycle is then
        // measured over one second, 25 cycles of the 25 Hz pitch.
        render (v, 4800);
        EXPECT_NEAR (positiveFraction (render (v, 48000)), c.expectedFraction, 0.005f) << c.width << " " << c.source;
    }
}

TEST (Rozoz101Voice, SubOscillatorTypes)
{
    // Oscillator at 1000 Hz: one octave down is 500 Hz, two octaves down 250 Hz; type 2 is
    // high for three of its four oscillator cycles.
    const struct { int type; int crossingsPerSecond; float positive; } cases[] = {
        { 0, 500, 0.5f }, { 1, 250, 0.5f }, { 2, 250, 0.75f },
    };
    for (const auto& c : cases)
    {
        auto v = makeVoice (48000.0f);
        v.sawLevel = 0.0f;
        v.subLevel = 1.0f;
        v.subType = c.type;
        v.envelope.sustain = 1.0f;
        v.setTargetPitch (1000.0f, 0.0f);
        v.setGate (true);
        // 4800 samples let the voice settle; in the following second, upward crossings equal the
        // sub frequency in Hz to within one.
        render (v, 4800);
        const auto second = render (v, 48000);
        EXPECT_NEAR (upwardZeroCrossings (second), c.crossingsPerSecond, 1) << c.type;
        EXPECT_NEAR (positiveFraction (second), c.positive, 0.02f) << c.type;
    }
}

TEST (Rozoz101Voice, VcaModeGateKeepsLevelAndFadesQuickly)
{
    // Mode 1 stays loud while held even though the envelope has decayed to its sustain of 0 within
    // 10 ms. After gate-off it is silent by sample 200 although the envelope release is 1 s, so it
    // does not follow the release stage.
    const struct { int vcaMode; bool loudWhileHeld; } cases[] = { { 0, false }, { 1, true } };
    for (const auto& c : cases)
    {
        auto v = makeVoice (48000.0f);
        v.vcaMode = c.vcaMode;
        v.envelope.decay = 0.01f;
        v.envelope.sustain = 0.0f;
        v.envelope.release = 1.0f;
        v.updateEnvelopeCoefficients();
        v.setTargetPitch (220.0f, 0.0f);
        v.setGate (true);
        // Samples 19200 to 24000 are the last 0.1 s of the held half second, long after the decay
        // has ended.
        const auto held = render (v, 24000);
        EXPECT_EQ (rms (held, 19200, 24000) > 0.1f, c.loudWhileHeld) << c.vcaMode;
        v.setGate (false);
        const auto released = render (v, 480);
        // 2 ms of gate smoothing is 96 samples: afterwards the gate mode is silent.
        EXPECT_LT (rms (released, 200, 480), 0.001f) << c.vcaMode;
    }
}

// Without smoothing, smoothedPressure copies pressure on the very next sample. With a 50 ms
// attack, 2400 samples are exactly that time and leave 0.1 % of the step, the 60 dB figure of
// smoothingCoefficient. Turning smoothing off zeroes both coefficients.
TEST (Rozoz101Voice, PressureSmoothing)
{
    auto v = makeVoice (48000.0f);
    v.pressure = 0.7f;
    render (v, 1);
    EXPECT_EQ (v.smoothedPressure, 0.7f);

    v.setPressureAttack (0.05f);
    v.setPressureSmoothing (true);
    // smoothedPressure is forced to 0 and pressure ends at 1, so the smoothing measures a full
    // step from 0 to 1.
    v.pressure = 0.0f;
    v.smoothedPressure = 0.0f;
    v.pressure = 1.0f;
    render (v, 2400);
    EXPECT_NEAR (v.smoothedPressure, 0.999f, 1e-4f);
    v.setPressureSmoothing (false);
    EXPECT_EQ (v.pressureAttackCoefficient, 0.0f);
    EXPECT_EQ (v.pressureReleaseCoefficient, 0.0f);
}

// A 0.5 s delay is 24000 samples: lfoFade is 0 at gate-on, half way at 12000, 1 at 24000, and then
// stays clamped at 1.
TEST (Rozoz101Voice, LfoDelayFadesTheDepthInLinearly)
{
    auto v = makeVoice (48000.0f);
    v.setLfoDelay (0.5f);
    v.setGate (true);
    EXPECT_EQ (v.lfoFade, 0.0f);
    render (v, 12000);
    EXPECT_NEAR (v.lfoFade, 0.5f, 1e-3f);
    render (v, 12000);
    EXPECT_NEAR (v.lfoFade, 1.0f, 1e-3f);
    render (v, 10);
    EXPECT_EQ (v.lfoFade, 1.0f);
}

// Trigger mode 2 restarts the attack once per LFO cycle; 50000 samples at 4800 per cycle hold ten
// cycle boundaries after the start. A 1 ms attack and 10 ms decay reach sustain long before each
// boundary, so every restart is seen as a sustain-to-attack move.
TEST (Rozoz101Voice, LfoTriggerModeRestartsTheAttackEveryCycleFromTheCurrentLevel)
{
    auto v = makeVoice (48000.0f);
    v.triggerMode = 2;
    v.lfoRate = 10.0f; // a cycle every 4800 samples
    v.envelope.attack = 0.001f;
    v.envelope.decay = 0.01f;
    v.envelope.sustain = 0.2f;
    v.updateEnvelopeCoefficients();
    v.setGate (true);
    int restarts = 0;
    float previous = 0.0f;
    for (int i = 0; i < 50000; ++i)
    {
        const int before = v.envelope.stage;
        v.renderVoiceSample();
        if (before == Rozoz101Voice::stageSustain && v.envelope.stage == Rozoz101Voice::stageAttack)
        {
            ++restarts;
            EXPECT_GT (v.envelope.level, previous); // rising from where it was, not from 0
        }
        previous = v.envelope.level;
    }
    EXPECT_EQ (restarts, 10);
}

TEST (Rozoz101Voice, AgeDetunesVoicesByTheirOffsets)
{
    // Two fresh voices hold different offsets because each draws its own eight values from the
    // shared generator. At age 0 they must render identically, and at age 1 they must differ by 20
    // cents per unit of offset difference.
    for (float age : { 0.0f, 1.0f })
    {
        auto a = makeVoice (48000.0f);
        auto b = makeVoice (48000.0f);
        for (auto* v : { &a, &b })
        {
            v->age = age;
            v->setTargetPitch (440.0f, 0.0f);
            v->setGate (true);
        }
        a.renderVoiceSample();
        b.renderVoiceSample();
        // One sample's phase is proportional to frequency, so the ratio of the two phases gives
        // the detune in cents.
        const double cents = 1200.0 * std::log2 (a.phase / b.phase);
        const auto outA = render (a, 4800);
        const auto outB = render (b, 4800);
        if (age == 0.0f)
        {
            EXPECT_EQ (outA, outB);
            EXPECT_EQ (cents, 0.0);
        }
        else
        {
            EXPECT_NE (outA, outB);
            EXPECT_LE (std::abs (cents), 40.0);
            // r0 / 60 octave is 20 cents per unit of offset.
            EXPECT_NEAR (cents, 20.0 * (a.randomOffsets[0] - b.randomOffsets[0]), 0.05);
        }
    }
}

// Reset is called after a setTargetPitch with a nonzero second argument; afterwards currentPitch
// must equal the target, the LFO fade must be full, and level, phase, bend and pressure must be
// zero.
TEST (Rozoz101Voice, ResetSilencesAndClearsRunningState)
{
    auto v = makeVoice (48000.0f);
    v.setTargetPitch (300.0f, 0.0f);
    v.setGate (true);
    v.pitchBend = 2.0f;
    v.pressure = 0.5f;
    render (v, 1000);
    v.setTargetPitch (600.0f, 1.0f);
    v.reset();
    EXPECT_FALSE (v.isActive());
    EXPECT_EQ (v.envelope.level, 0.0f);
    EXPECT_EQ (v.phase, 0.0);
    EXPECT_EQ (v.pitchBend, 0.0f);
    EXPECT_EQ (v.pressure, 0.0f);
    EXPECT_EQ (v.currentPitch, v.targetPitch);
    EXPECT_EQ (v.lfoFade, 1.0f);
}

// A rate near the float maximum must keep every output sample finite and the LFO phase wrapped
// into the range from 0 up to but not including 1.
TEST (Rozoz101Voice, HugeLfoRateStaysFinite)
{
    auto v = makeVoice (48000.0f);
    v.lfoRate = 3.0e38f;
    v.lfoToPitch = 1.0f;
    v.lfoShape = 2;
    v.setGate (true);
    for (float x : render (v, 2000))
        ASSERT_TRUE (std::isfinite (x));
    EXPECT_GE (v.lfoPhase, 0.0f);
    EXPECT_LT (v.lfoPhase, 1.0f);
}

// The noise LFO takes a new value on the first sample and on every 64th after it, so 640 samples
// show changes at 0, 64 and so on up to 576.
TEST (Rozoz101Voice, NoiseShapeLfoTakesANewValueEvery64Samples)
{
    auto v = makeVoice (48000.0f);
    v.lfoShape = 3;
    std::vector<int> changes;
    float previous = v.lfoNoiseValue;
    for (int i = 0; i < 640; ++i)
    {
        v.renderVoiceSample();
        if (v.lfoNoiseValue != previous)
            changes.push_back (i);
        previous = v.lfoNoiseValue;
    }
    const std::vector<int> expected { 0, 64, 128, 192, 256, 320, 384, 448, 512, 576 };
    EXPECT_EQ (changes, expected);
}
