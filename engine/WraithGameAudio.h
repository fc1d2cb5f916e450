#pragma once

#include <atomic>
#include <cstdint>

/** The sound of the hidden arcade game: a low drone while the game runs, a falling
    laser-like zap per shot and a rumbling explosion per explosion.

    The game (message thread) only posts requests: it sets `active`, sets `resetRequested`,
    and increments `shotCount` or `explosionCount` once per event. The audio thread renders
    with renderGameSounds, which adds the sound on top of what the buffers already hold and
    costs one check while the game is closed and nothing sounds. No allocation, no locks. */
class WraithGameAudio
{
public:
    /** A slot of a falling-pitch shot. samplesLeft 0 means free. */
    struct ShotVoice
    {
        float phase = 0.0f;
        float frequency = 0.0f;
        float frequencyCoefficient = 0.0f;
        float amplitude = 0.0f;
        float amplitudeCoefficient = 0.0f;
        std::int32_t samplesLeft = 0;
    };

    /** A slot of an explosion: a falling sine plus closing low-passed noise. */
    struct ExplosionVoice
    {
        float noiseLowPass = 0.0f;
        float noiseCoefficient = 0.0f;
        float noiseGlide = 0.0f;
        float amplitude = 0.0f;
        float amplitudeCoefficient = 0.0f;
        float phase = 0.0f;
        float frequency = 0.0f;
        std::int32_t samplesLeft = 0;
    };

    static constexpr int shotSlots = 4;
    static constexpr int explosionSlots = 3;

    /** Ready at 48000 Hz; prepareGameAudio sets another rate. */
    WraithGameAudio() noexcept;

    /** Silences everything and takes the rate; a rate that is not positive (or not a usable
        float) means 48000 Hz. Pending requests and the noise state are kept. */
    void prepareGameAudio (double sampleRate) noexcept;

    /** Adds n samples of game sound to left and, when it is not null, to right. */
    void renderGameSounds (float* left, float* right, int n) noexcept;

    /** One drone sample. */
    float renderDrone() noexcept;

    // Requests, written by the game.
    std::atomic<bool> active { false };
    std::atomic<bool> resetRequested { false };
    std::atomic<std::int32_t> shotCount { 0 };
    std::atomic<std::int32_t> explosionCount { 0 };

    // Read-only views for tests.
    float getSampleRate() const noexcept { return sampleRate; }
    float getDroneLevel() const noexcept { return droneLevel; }
    const ShotVoice& getShotVoice (int i) const noexcept { return shotVoices[i]; }
    const ExplosionVoice& getExplosionVoice (int i) const noexcept { return explosionVoices[i]; }
    std::int32_t getShotsStarted() const noexcept { return shotsStarted; }
    std::int32_t getExplosionsStarted() const noexcept { return explosionsStarted; }

private:
    /** Frees every shot and explosion slot and drops the drone level to silence. */
    void silenceAllSounds() noexcept;
    void startRequestedSounds() noexcept;
    bool anySlotSounding() const noexcept;
    float nextNoise() noexcept;

    std::int32_t shotsStarted = 0;
    std::int32_t explosionsStarted = 0;
    float sampleRate = 48000.0f;
    float inverseSampleRate = 1.0f / 48000.0f;
    float droneLevel = 0.0f;
    float droneSlew = 0.0f; // per-sample coefficient of the drone level's fade in and out
    float dronePhases[4] {};
    float droneNoise = 0.0f;
    std::uint32_t noiseState = 6531u;
    ShotVoice shotVoices[shotSlots] {};
    ExplosionVoice explosionVoices[explosionSlots] {};
};
