// What the built plug-in plays through the test host: pitch, release, both note dialects,
// automation, the output level, poly and mono voicing, and hostile host input.
#include "tests/tools/IntegrationSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace ombrex::test
{
namespace
{
// Every test starts at the parameters' defaults, so a User/Default preset left by an earlier test
// cannot change the sound.
class SoundThroughHost : public testing::Test
{
protected:
    void SetUp() override { startAtDefaults(); }
};

// Converts an amplitude ratio to decibels: 0.01 is -40 dB and 0.001 is -60 dB. A zero ratio gives
// minus infinity, which passes every "below" check.
double dB (double ratio) { return 20.0 * std::log10 (ratio); }

TEST_F (SoundThroughHost, KeySixtyNineAtTheDefaultsPlaysFourHundredForty)
{
    // Key 69 should sound at 440 Hz. The window from 0.2 to 0.9 s skips the attack and ends before
    // the note-off at 1.0 s.
    const auto w = renderWithHost ({ "--note", "t=0,key=69,vel=0.8,dur=1.0", "--seconds", "1.2" });
    ASSERT_EQ (w.error, "");
    for (const auto& channel : w.channels)
        EXPECT_NEAR (strongestFrequency (channel, w.frameAt (0.2), w.frameAt (0.9), 48000, 440.0), 440.0, 0.3);
}

TEST_F (SoundThroughHost, NoteOffDecaysToSilenceWithinTheReleaseTime)
{
    const struct
    {
        const char* release; // ms
        // Counted from the note-off at 0.55 s. The 5 ms ending at this time must stay above -40 dB
        // relative to the held level.
        double stillSounding; // seconds after the note-off
        // From this time to the end of the file, the peak must stay below -60 dB relative to the
        // held level. That is 60 ms after note-off for a 26 ms release and 600 ms for 400 ms.
        double silentBy;
    } cases[] = { { "26", 0.005, 0.06 }, { "400", 0.2, 0.6 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string ("Release ") + c.release + " ms");
        // Release is given in milliseconds, its own unit. The note lasts from 0.05 to 0.55 s.
        const auto w = renderWithHost ({ "--param", std::string ("t=0,id=Release,value=") + c.release, "--note",
                                         "t=0.05,key=57,vel=0.8,dur=0.5", "--seconds", "1.4" });
        ASSERT_EQ (w.error, "");
        const auto& x = w.channels[0];
        // The held level is taken on the sustain, from 0.35 to 0.55 s, ending exactly at the
        // note-off.
        const double held = rms (x, w.frameAt (0.35), w.frameAt (0.55));
        ASSERT_GT (held, 0.01);
        const double off = 0.55;
        // For the 26 ms case at 48000 Hz, this window runs from frame 26400 to frame 26640 (0.55
        // to 0.555 s).
        EXPECT_GT (dB (rms (x, w.frameAt (off + c.stillSounding - 0.005), w.frameAt (off + c.stillSounding)) / held), -40.0);
        EXPECT_LT (dB (peak (x, w.frameAt (off + c.silentBy), w.frames()) / held), -60.0);
    }
}

TEST_F (SoundThroughHost, ClapNotesAndMidiNotesPlayAlike)
{
    const auto clap = renderWithHost ({ "--note", "t=0,key=64,vel=0.8,dur=0.6", "--seconds", "1" });
    const auto midi = renderWithHost ({ "--midi-note", "t=0,key=64,vel=0.8,dur=0.6", "--seconds", "1" });
    ASSERT_EQ (clap.error, "");
    ASSERT_EQ (midi.error, "");
    // Key 64 is five semitones below key 69: 440 × 2^(-5/12) ≈ 329.63 Hz.
    const double f = 440.0 * std::pow (2.0, -5.0 / 12.0);
    EXPECT_NEAR (strongestFrequency (midi.channels[0], midi.frameAt (0.1), midi.frameAt (0.5), 48000, f), f, 0.3);
    const double a = rms (clap.channels[0], clap.frameAt (0.1), clap.frameAt (0.5));
    const double b = rms (midi.channels[0], midi.frameAt (0.1), midi.frameAt (0.5));
    EXPECT_GT (a, 0.01);
    // Over 0.1 to 0.5 s, the two dialects must play within 0.5 dB of each other.
    EXPECT_NEAR (dB (b / a), 0.0, 0.5);
    // The MIDI note-off at 0.6 s must have silenced the voice by 0.75 s, so an ignored MIDI
    // note-off fails here.
    EXPECT_LT (peak (midi.channels[0], midi.frameAt (0.75), midi.frames()), 1e-4);
}

TEST_F (SoundThroughHost, CutoffAutomationChangesTheSpectrumWithinTheBlockItLandsIn)
{
    // Blocks of 4096 frames; the change lands at frame 26624, half way into block 6.
    const auto w = renderWithHost ({ "--block", "4096", "--note", "t=0,key=45,vel=0.8", "--param",
                                     "t=0.5546666667,id=Cutoff,value=300", "--seconds", "0.8" });
    ASSERT_EQ (w.error, "");
    const auto& x = w.channels[0];
    // At 48000 Hz, 0.5546666667 s is frame 26624, which is 6.5 × 4096. Block 5 (frames 20480 to
    // 24576) is the bright reference. The "after" window (26624 to 28672) is the second half of
    // block 6, so the cutoff must take effect mid-block, not at the next block boundary.
    const double before = brightness (x, 5 * 4096, 6 * 4096);
    const double after = brightness (x, 26624, 7 * 4096);
    // The open filter at the defaults must give a clearly non-zero figure; otherwise the halving
    // below would prove nothing.
    EXPECT_GT (before, 0.05);
    EXPECT_LT (after, 0.5 * before);
}

TEST_F (SoundThroughHost, VolumeAtItsMinimumIsSilent)
{
    // Volume 0 is a linear gain of 0, shown as -INF dB.
    const auto w = renderWithHost ({ "--param", "t=0,id=Volume,value=0", "--note", "t=0.1,key=60,vel=1,dur=0.5",
                                     "--seconds", "0.8" });
    ASSERT_EQ (w.error, "");
    for (const auto& channel : w.channels)
        EXPECT_LT (peak (channel, w.frameAt (0.1), w.frames()), 1e-6);
}

TEST_F (SoundThroughHost, PolyPlaysAChordOfEightAndMonoPlaysOneNote)
{
    // Eight neighbouring keys: none is a harmonic of another, so each fundamental stands alone.
    const std::vector<int> keys { 60, 61, 62, 63, 64, 65, 66, 67 };
    const struct
    {
        const char* voices;
        // The number of the eight fundamentals that must lie within 20 dB (a factor of 10) of the
        // loudest.
        int sounding;
    } cases[] = { { "1", 8 }, { "0", 1 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string ("Voices ") + c.voices);
        // Per the parameter's texts, Voices 1 is Poly and 0 is Mono.
        std::vector<std::string> args { "--param", std::string ("t=0,id=Voices,value=") + c.voices, "--seconds", "1" };
        for (const int key : keys)
            args.insert (args.end(), { "--note", "t=0.05,key=" + std::to_string (key) + ",vel=0.8" });
        const auto w = renderWithHost (args);
        ASSERT_EQ (w.error, "");
        const auto levels = keyLevels (w.channels[0], w.frameAt (0.3), w.frameAt (0.9), 48000, keys);
        const double loudest = *std::max_element (levels.begin(), levels.end());
        // The threshold is relative to the loudest key, so the overall level does not matter.
        const auto sounding = std::count_if (levels.begin(), levels.end(), [&] (double l) { return l > 0.1 * loudest; });
        EXPECT_EQ (sounding, c.sounding);
    }
}

TEST_F (SoundThroughHost, HostileBlocksAndValuesDoNotPoisonLaterAudio)
{
    // Extreme block sizes, plus values outside each range: NaN, infinity, a huge negative Tune,
    // and 7 for a 0 to 1 choice.
    const std::vector<std::vector<std::string>> cases {
        { "--block", "1" },
        { "--block", "4096" },
        { "--param", "t=0.02,id=Cutoff,value=nan" },
        { "--param", "t=0.02,id=Volume,value=inf" },
        { "--param", "t=0.02,id=Tune,value=-1e300" },
        { "--param", "t=0.02,id=Voices,value=7" },
    };
    for (const auto& extra : cases)
    {
        SCOPED_TRACE (extra[0] + " " + extra[1]);
        std::vector<std::string> args { "--note", "t=0.1,key=60,vel=0.8,dur=0.4", "--seconds", "0.6" };
        args.insert (args.end(), extra.begin(), extra.end());
        // The true argument lets the plug-in report the misuse these values cause without failing
        // the clean-run check.
        const auto w = renderWithHost (args, ombrexPath(), true);
        ASSERT_EQ (w.error, "");
        const double level = rms (w.channels[0], w.frameAt (0.2), w.frameAt (0.5));
        EXPECT_TRUE (std::isfinite (level));
        EXPECT_GT (level, 1e-3);
        // The peak over the whole file must be at most 4.0, about +12 dBFS. A bad value may change
        // the sound but must not make it explode.
        EXPECT_LE (peak (w.channels[0], 0, w.frames()), 4.0);
    }

    // No output channels at all: the plug-in must simply get on with it.
    const std::string wav = makeTempFolder ("none") + "/none.wav";
    // With zero channels no file is written, and the host reports this as rendered file=none.
    const auto r = runHost ({ "render", ombrexPath(), "--out", wav, "--channels", "0", "--note", "t=0,key=60,dur=0.2",
                              "--seconds", "0.3" });
    expectCleanRun (r, true);
    EXPECT_NE (r.output.find ("rendered file=none"), std::string::npos) << r.output;
}
} // namespace
} // namespace ombrex::test
