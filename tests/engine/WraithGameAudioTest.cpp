/*
 * Tests the game sound engine. Requests arrive as increments to shotCount and explosionCount. Each
 * renderGameSounds call compares them with the counts already started, starts new sounds in fixed
 * slots and renders them into the buffers. The drone plays while active is set, and resetRequested
 * silences playing sounds on the next render. prepareGameAudio sets the rate and silences sounds
 * but keeps pending requests. With nothing sounding and the game inactive, the buffers are left
 * untouched.
 */
#include "engine/WraithGameAudio.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Owns a game prepared at 48 kHz, plus left and right buffers that each render refills with zeros;
// withRight false passes a null right pointer.
struct GameFixture
{
    GameFixture() : game (std::make_unique<WraithGameAudio>()) { game->prepareGameAudio (48000.0); }

    void render (int n, bool withRight = true)
    {
        left.assign (size_t (n), 0.0f);
        right.assign (size_t (n), 0.0f);
        game->renderGameSounds (left.data(), withRight ? right.data() : nullptr, n);
    }

    float peak() const
    {
        float p = 0.0f;
        for (float x : left)
            p = std::max (p, std::abs (x));
        return p;
    }

    // Counts the shot slots that still have samples left.
    int shotsSounding() const
    {
        int n = 0;
        for (int i = 0; i < WraithGameAudio::shotSlots; ++i)
            n += game->getShotVoice (i).samplesLeft > 0 ? 1 : 0;
        return n;
    }

    std::unique_ptr<WraithGameAudio> game;
    std::vector<float> left, right;
};
} // namespace

// memcmp is used because a NaN never compares equal; byte equality shows that the idle path left
// both buffers exactly as they were.
TEST (WraithGameAudio, IdleLeavesTheBuffersBitForBitUnchanged)
{
    GameFixture f;
    std::vector<float> l (256), r (256);
    for (size_t i = 0; i < l.size(); ++i)
    {
        l[i] = float (i) * 0.37f - 20.0f;
        r[i] = -l[i];
    }
    l[3] = NAN;
    const auto l0 = l, r0 = r;
    f.game->renderGameSounds (l.data(), r.data(), 256);
    EXPECT_EQ (std::memcmp (l.data(), l0.data(), l.size() * sizeof (float)), 0);
    EXPECT_EQ (std::memcmp (r.data(), r0.data(), r.size() * sizeof (float)), 0);
}

TEST (WraithGameAudio, SoundsLastTheirDurationsAt48k)
{
    // At 48 kHz a shot lasts 14400 samples (0.3 s) and an explosion 43200 (0.9 s): one sample
    // short, one remains, and after the last one the engine goes back to leaving buffers
    // untouched.
    const struct { bool shot; int samples; } cases[] = { { true, 14400 }, { false, 43200 } };
    for (const auto& c : cases)
    {
        GameFixture f;
        (c.shot ? f.game->shotCount : f.game->explosionCount)++;
        f.render (c.samples - 1);
        const auto left = [&] {
            return c.shot ? f.game->getShotVoice (0).samplesLeft : f.game->getExplosionVoice (0).samplesLeft;
        };
        EXPECT_EQ (left(), 1) << c.samples;
        EXPECT_GT (f.peak(), 0.01f);
        f.render (1);
        EXPECT_EQ (left(), 0) << c.samples;
        // Nothing sounds any more and the game is closed: back to untouched buffers.
        std::vector<float> l (64, 5.0f), r (64, 5.0f);
        f.game->renderGameSounds (l.data(), r.data(), 64);
        EXPECT_EQ (l, std::vector<float> (64, 5.0f));
    }
}

TEST (WraithGameAudio, ShotAndExplosionTimeConstants)
{
    GameFixture f;
    f.game->shotCount++;
    f.game->explosionCount++;
    f.render (2640); // 55 ms
    // After 55 ms the shot frequency has fallen one time constant, from 1150 towards 130 Hz; at 75
    // ms its amplitude is 1/e.
    EXPECT_NEAR (f.game->getShotVoice (0).frequency, 130.0f + 1020.0f * std::exp (-1.0f), 0.5f);
    f.render (960); // 75 ms in all
    EXPECT_NEAR (f.game->getShotVoice (0).amplitude, std::exp (-1.0f), 1e-3f);
    // The explosion's sine falls by a fixed factor per sample; its noise filter closes in 0.22 s.
    EXPECT_NEAR (f.game->getExplosionVoice (0).frequency, 38.0f + 57.0f * std::pow (0.99985f, 3600.0f), 0.05f);
    // 10560 samples in all is 0.22 s, one time constant of the noise coefficient's fall from 0.55
    // towards 0.02.
    f.render (10560 - 3600); // 0.22 s
    EXPECT_NEAR (f.game->getExplosionVoice (0).noiseCoefficient, 0.02f + 0.53f * std::exp (-1.0f), 1e-3f);
}

// Five requests in one block count as five started, but only four slots exist, so all four begin
// together with equal state. A sixth request later takes the slot with the fewest samples left; on
// a tie that is the lowest index.
TEST (WraithGameAudio, FiveShotsInOneBlockFillAllFourSlots)
{
    GameFixture f;
    for (int i = 0; i < 5; ++i)
        f.game->shotCount.fetch_add (1);
    f.render (100);
    EXPECT_EQ (f.game->getShotsStarted(), 5);
    for (int i = 0; i < WraithGameAudio::shotSlots; ++i)
    {
        EXPECT_EQ (f.game->getShotVoice (i).samplesLeft, 14400 - 100) << i;
        EXPECT_EQ (f.game->getShotVoice (i).frequency, f.game->getShotVoice (0).frequency) << i;
    }
    // A sixth shot later restarts the slot nearest its end (all equal: the first).
    f.game->shotCount++;
    f.render (10);
    EXPECT_EQ (f.game->getShotVoice (0).samplesLeft, 14400 - 10);
    EXPECT_EQ (f.game->getShotVoice (1).samplesLeft, 14400 - 110);
}

TEST (WraithGameAudio, PiledUpRequestsStartAtMostOneSoundPerSlot)
{
    GameFixture f;
    f.game->shotCount.fetch_add (1000000);
    f.game->explosionCount.fetch_add (1000000);
    f.render (64);
    // The started counts catch up to the requests in one block, so no backlog carries into later
    // blocks.
    EXPECT_EQ (f.game->getShotsStarted(), 1000000);
    EXPECT_EQ (f.game->getExplosionsStarted(), 1000000);
    EXPECT_EQ (f.shotsSounding(), 4);
    // The same loudness as exactly four shots and three explosions requested together.
    GameFixture exact;
    exact.game->shotCount.fetch_add (4);
    exact.game->explosionCount.fetch_add (3);
    exact.render (64);
    EXPECT_EQ (f.left, exact.left);

    // Nothing more is pending: the next block starts nothing new.
    f.render (64);
    EXPECT_EQ (f.game->getShotVoice (0).samplesLeft, 14400 - 128);
}

// Requests are counted as differences that may wrap: going from INT_MAX to INT_MIN is one new
// shot, not a huge negative backlog.
TEST (WraithGameAudio, RequestCountersMayWrapAround)
{
    GameFixture f;
    f.game->shotCount.store (INT_MAX);
    f.render (1);
    EXPECT_EQ (f.game->getShotsStarted(), INT_MAX);
    f.render (14400);
    EXPECT_EQ (f.shotsSounding(), 0);

    f.game->shotCount.fetch_add (1); // wraps to INT_MIN
    f.render (1);
    EXPECT_EQ (f.game->getShotsStarted(), INT_MIN);
    EXPECT_EQ (f.shotsSounding(), 1);
}

// The reset clears the explosion playing at that moment and restarts the drone fade from 0, but
// the shot requested alongside it still starts. One sample in, the drone is 1 - s with s = exp(-1
// / (48000 x 0.12)), a one-pole rise with a 0.12 s time constant. 5759 more samples make 5760,
// giving 1 - 1/e.
TEST (WraithGameAudio, ResetSilencesAndTheDroneFadesBackIn)
{
    GameFixture f;
    f.game->active = true;
    f.game->explosionCount++;
    f.render (4800);
    EXPECT_GT (f.game->getDroneLevel(), 0.5f);

    f.game->resetRequested = true;
    f.game->shotCount++; // pending during the reset: played afterwards
    f.render (1);
    EXPECT_FALSE (f.game->resetRequested.load());
    EXPECT_EQ (f.game->getExplosionVoice (0).samplesLeft, 0);
    EXPECT_EQ (f.shotsSounding(), 1);
    const float s = std::exp (-1.0f / (48000.0f * 0.12f));
    EXPECT_FLOAT_EQ (f.game->getDroneLevel(), 1.0f - s);

    // 0.12 s later the drone is at 1 - 1/e.
    f.render (5759);
    EXPECT_NEAR (f.game->getDroneLevel(), 1.0f - std::exp (-1.0f), 1e-3f);

    // With the game closed too, a reset leaves nothing to render.
    f.game->active = false;
    f.game->resetRequested = true;
    std::vector<float> l (32, 2.0f);
    f.game->renderGameSounds (l.data(), nullptr, 32);
    EXPECT_EQ (l, std::vector<float> (32, 2.0f));
}

// A mono render writes only the left buffer, and that signal equals the stereo left, whose right
// channel is a copy of it.
TEST (WraithGameAudio, WithoutARightBufferOnlyTheLeftReceivesSound)
{
    GameFixture f;
    f.game->shotCount++;
    f.render (512, false);
    EXPECT_GT (f.peak(), 0.01f);
    EXPECT_EQ (f.right, std::vector<float> (512, 0.0f));

    GameFixture stereo;
    stereo.game->shotCount++;
    stereo.render (512);
    EXPECT_EQ (stereo.left, f.left);
    EXPECT_EQ (stereo.right, stereo.left);
}

// Zero, negative, NaN, infinite, tiny and huge rates all give 48 kHz; at 96 kHz a shot lasts 28800
// samples, twice its length at 48 kHz.
TEST (WraithGameAudio, UnusableRatesMean48k)
{
    for (double rate : { 0.0, -44100.0, double (NAN), double (INFINITY), 1.0e-300, 1.0e300 })
    {
        WraithGameAudio game;
        game.prepareGameAudio (rate);
        EXPECT_EQ (game.getSampleRate(), 48000.0f) << rate;
    }
    WraithGameAudio game;
    game.prepareGameAudio (96000.0);
    EXPECT_EQ (game.getSampleRate(), 96000.0f);
    game.shotCount++;
    std::vector<float> l (16);
    game.renderGameSounds (l.data(), nullptr, 16);
    EXPECT_EQ (game.getShotVoice (0).samplesLeft, 28800 - 16);
}

// prepare stops the sounding shot, but the explosion requested before it still starts on the next
// render with its full 43200 samples.
TEST (WraithGameAudio, PrepareSilencesButKeepsPendingRequests)
{
    GameFixture f;
    f.game->shotCount++;
    f.render (100);
    f.game->explosionCount++;
    f.game->prepareGameAudio (48000.0);
    EXPECT_EQ (f.shotsSounding(), 0);
    f.render (1);
    EXPECT_EQ (f.game->getExplosionVoice (0).samplesLeft, 43200 - 1);
}

// The drone's fade coefficient is derived from the rate once, not per block: it must be right
// before any prepare and follow each new rate.
TEST (WraithGameAudio, TheDroneFadesInWithTheTimeConstantOfTheCurrentRate)
{
    struct Case
    {
        const char* name;
        double preparedRate; // 0: never prepared
        float expectedRate;
    };
    const Case cases[] = {
        { "never prepared", 0.0, 48000.0f },
        { "prepared at 96 kHz", 96000.0, 96000.0f },
        { "prepared at 22.05 kHz", 22050.0, 22050.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        WraithGameAudio game;
        if (c.preparedRate > 0.0)
        {
            // Preparing at 48 kHz first shows that a second prepare replaces the fade coefficient
            // instead of keeping the first one.
            game.prepareGameAudio (48000.0);
            game.prepareGameAudio (c.preparedRate);
        }
        game.active = true;
        float l = 0.0f;
        game.renderGameSounds (&l, nullptr, 1);
        EXPECT_FLOAT_EQ (game.getDroneLevel(), 1.0f - std::exp (-1.0f / (c.expectedRate * 0.12f)));
    }
}
