/*
 * Synthesizes the hidden game's drone, shot zaps and explosions on the audio thread, driven only
 * by flags and counters that the game writes. Each renderGameSounds call first honours a pending
 * reset, then starts one voice per new shot or explosion count by reusing the slot nearest its
 * end, then mixes the drone and every sounding slot into the buffers. The shotsStarted and
 * explosionsStarted counters trail the atomic request counters with unsigned wraparound, so
 * neither side ever needs resetting. Envelope coefficients come from sampleRate, so
 * prepareGameAudio sets it before rendering at any rate other than 48000 Hz.
 */
#include "engine/WraithGameAudio.h"

#include "engine/SynthMath.h"

#include <cmath>

namespace
{
constexpr float twoPi = 6.2831855f;
constexpr float defaultRate = 48000.0f;
// The fourth frequency is never heard as a tone: its phase only sways the drone's level between
// 0.7 and 1.0.
constexpr float droneFrequencies[4] = { 41.0f, 41.32f, 82.0f, 0.27f };
constexpr float droneFadeSeconds = 0.12f;

/** The drone level's one-pole coefficient at `rate`: a time constant of droneFadeSeconds. */
float droneSlewAt (float rate) noexcept
{
    // At 48000 Hz the exponent is -1/5760, so the level covers about 63% of its remaining gap
    // every 5760 samples.
    return std::exp (-1.0f / (rate * droneFadeSeconds));
}

void advancePhase (float& phase, float increment) noexcept
{
    // One subtraction is enough only while the increment stays below 1, that is, while every
    // frequency stays below the rate.
    phase += increment;
    if (phase >= 1.0f)
        phase -= 1.0f;
}

/** The slot with the fewest samples left; a later slot wins only with strictly fewer. */
template <typename Slot, int count>
Slot& slotNearestItsEnd (Slot (&slots)[count]) noexcept
{
    // Ties keep the lowest index, so with several free slots (samplesLeft 0) the first free one is
    // reused.
    int chosen = 0;
    for (int i = 1; i < count; ++i)
        if (slots[i].samplesLeft < slots[chosen].samplesLeft)
            chosen = i;
    return slots[chosen];
}

/** How many of the requests counted since `started` to start now. Each start overwrites
    the slot nearest its end, so beyond one per slot further starts only replace sounds
    that begin at the same sample with the same state: they are counted as taken without
    the work, which also keeps a large pile of requests from stalling the audio thread. */
int requestsToStart (const std::atomic<std::int32_t>& requested, std::int32_t& started, int slots) noexcept
{
    // Unsigned subtraction keeps the count right across int32 wraparound: requested at INT_MIN + 2
    // and started at INT_MAX give 3.
    const auto pending = static_cast<std::uint32_t> (requested.load (std::memory_order_relaxed))
                         - static_cast<std::uint32_t> (started);
    if (pending <= static_cast<std::uint32_t> (slots))
        return static_cast<int> (pending);
    // With 10 pending and 4 slots, started advances by 6 here and the caller's countStarted adds
    // the other 4.
    started = static_cast<std::int32_t> (static_cast<std::uint32_t> (started)
                                         + (pending - static_cast<std::uint32_t> (slots)));
    return slots;
}

void countStarted (std::int32_t& started) noexcept
{
    // The increment is done in unsigned arithmetic so that wrapping past INT_MAX is defined.
    started = static_cast<std::int32_t> (static_cast<std::uint32_t> (started) + 1u);
}
} // namespace

WraithGameAudio::WraithGameAudio() noexcept
{
    // Without this, droneSlew 0 would make the drone level jump to its target in a single sample.
    droneSlew = droneSlewAt (sampleRate);
}

void WraithGameAudio::silenceAllSounds() noexcept
{
    for (auto& s : shotVoices)
        s.samplesLeft = 0;
    for (auto& e : explosionVoices)
        e.samplesLeft = 0;
    droneLevel = 0.0f;
}

void WraithGameAudio::prepareGameAudio (double rate) noexcept
{
    const auto asFloat = static_cast<float> (rate);
    // A finite double too large for float becomes infinite and a tiny one rounds to 0; both of
    // these, and NaN, fall back to the default rate.
    sampleRate = (rate > 0.0 && std::isfinite (asFloat) && asFloat > 0.0f) ? asFloat : defaultRate;
    inverseSampleRate = 1.0f / sampleRate;
    droneSlew = droneSlewAt (sampleRate);
    silenceAllSounds();
    // Clearing the phases makes the drone restart from the same waveform point after every
    // prepare.
    for (auto& p : dronePhases)
        p = 0.0f;
    droneNoise = 0.0f;
}

float WraithGameAudio::nextNoise() noexcept
{
    // Xorshift32 with shifts 13, 17 and 5: a nonzero state never reaches zero, and the signed cast
    // below spreads the result over [-1, 1).
    auto x = noiseState;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    noiseState = x;
    return static_cast<float> (static_cast<std::int32_t> (x)) * 4.656612873077393e-10f; // 2^-31
}

float WraithGameAudio::renderDrone() noexcept
{
    for (int i = 0; i < 4; ++i)
        advancePhase (dronePhases[i], droneFrequencies[i] * inverseSampleRate);
    const float w = nextNoise();
    // A one-pole low-pass with coefficient 0.01 turns the white noise into a slow rumble.
    droneNoise = (w - droneNoise) * 0.01f + droneNoise;
    return (0.45f * std::sin (twoPi * dronePhases[1]) + 0.55f * std::sin (twoPi * dronePhases[0])
            + 0.14f * std::sin (twoPi * dronePhases[2]) + 0.9f * droneNoise)
           * (0.85f + 0.15f * std::sin (twoPi * dronePhases[3])) * 0.5f;
}

void WraithGameAudio::startRequestedSounds() noexcept
{
    for (int i = requestsToStart (shotCount, shotsStarted, shotSlots); i > 0; --i)
    {
        auto& s = slotNearestItsEnd (shotVoices);
        s.phase = 0.0f;
        s.frequency = 1150.0f;
        // Pitch glides toward 130 Hz with a 55 ms time constant and amplitude decays with 75 ms;
        // 0.3 s is 14400 samples at 48000 Hz.
        s.frequencyCoefficient = std::exp (-1.0f / (sampleRate * 0.055f));
        s.amplitude = 1.0f;
        s.amplitudeCoefficient = std::exp (-1.0f / (sampleRate * 0.075f));
        s.samplesLeft = vl::truncateToSampleCount (sampleRate * 0.3f);
        countStarted (shotsStarted);
    }
    for (int i = requestsToStart (explosionCount, explosionsStarted, explosionSlots); i > 0; --i)
    {
        auto& e = slotNearestItsEnd (explosionVoices);
        e.noiseLowPass = 0.0f;
        e.noiseCoefficient = 0.55f;
        e.noiseGlide = std::exp (-1.0f / (sampleRate * 0.22f));
        e.amplitude = 1.0f;
        e.amplitudeCoefficient = std::exp (-1.0f / (sampleRate * 0.3f));
        e.phase = 0.0f;
        e.frequency = 95.0f;
        // 0.9 s is 43200 samples at 48000 Hz.
        e.samplesLeft = vl::truncateToSampleCount (sampleRate * 0.9f);
        countStarted (explosionsStarted);
    }
}

bool WraithGameAudio::anySlotSounding() const noexcept
{
    for (const auto& s : shotVoices)
        if (s.samplesLeft > 0)
            return true;
    for (const auto& e : explosionVoices)
        if (e.samplesLeft > 0)
            return true;
    return false;
}

void WraithGameAudio::renderGameSounds (float* left, float* right, int n) noexcept
{
    // exchange reads and clears the flag in one step, so a reset posted during rendering is not
    // lost.
    if (resetRequested.exchange (false))
        silenceAllSounds();

    // Requests are started before the idle test, so a shot posted while the game is closed still
    // sounds.
    startRequestedSounds();

    const bool running = active.load (std::memory_order_relaxed);
    // Returns early only when nothing can be heard: no game running, a drone level near zero and
    // every slot free.
    if (! running && droneLevel < 0.0001f && ! anySlotSounding())
        return;
    const float target = running ? 1.0f : 0.0f;

    for (int i = 0; i < n; ++i)
    {
        droneLevel = (droneLevel - target) * droneSlew + target;
        float sum = renderDrone() * droneLevel;

        for (auto& s : shotVoices)
        {
            if (s.samplesLeft <= 0)
                continue;
            s.amplitude *= s.amplitudeCoefficient;
            s.frequency = (s.frequency - 130.0f) * s.frequencyCoefficient + 130.0f;
            advancePhase (s.phase, s.frequency * inverseSampleRate);
            --s.samplesLeft;
            sum += std::tanh (2.2f * std::sin (twoPi * s.phase)) * s.amplitude * 0.32f;
        }

        for (auto& e : explosionVoices)
        {
            if (e.samplesLeft <= 0)
                continue;
            // The noise low-pass coefficient closes from 0.55 toward 0.02, so the explosion's
            // noise darkens as it fades.
            e.noiseCoefficient = (e.noiseCoefficient - 0.02f) * e.noiseGlide + 0.02f;
            const float w = nextNoise();
            // This fixed per-sample factor does not depend on the rate, so the pitch falls from 95
            // Hz toward 38 Hz faster at higher rates.
            e.frequency = (e.frequency - 38.0f) * 0.99985f + 38.0f;
            e.amplitude *= e.amplitudeCoefficient;
            e.noiseLowPass = (w - e.noiseLowPass) * e.noiseCoefficient + e.noiseLowPass;
            advancePhase (e.phase, e.frequency * inverseSampleRate);
            --e.samplesLeft;
            sum += (0.5f * std::sin (twoPi * e.phase) + 1.5f * e.noiseLowPass) * e.amplitude * 0.55f;
        }

        // The sound is added, not written, on top of what the buffers already hold.
        left[i] += 0.22f * sum;
        if (right != nullptr)
            right[i] += 0.22f * sum;
    }
}
