// The test host on its own, driven against the small sine plug-in built beside it: command
// line, loading failures, what it lists, event timing, WAV output, state, preset loading and
// preset indexing. The sine logs "host-misbehaving" whenever the host calls it on the wrong thread.
#include "tests/tools/IntegrationSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace ombrex::test
{
namespace
{

// Writes text to a path, creating any missing parent folders first, and returns the path so a call
// can stand in an argument list.
std::string writeText (const std::string& path, const std::string& text)
{
    std::filesystem::create_directories (std::filesystem::path (path).parent_path());
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before any host runs.
    std::ofstream (path) << text;
    return path;
}

// Fixture for every test below: each test gets a temporary folder of its own and is skipped when
// the sine plug-in is absent.
class TestHost : public testing::Test
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP in SetUp skips the test body as well, so no test runs the host without the
        // plug-in.
        if (! std::filesystem::exists (testSinePath()))
            GTEST_SKIP() << "the test host was not built";
        folder = makeTempFolder ("host");
    }

    std::string folder;
};

// Each bad command line must end with status 2, print the usage, and name what was wrong.
TEST_F (TestHost, RefusesBadCommandLinesWithUsage)
{
    const std::string wav = folder + "/x.wav";
    // Each case pairs the arguments with a piece of text the output must contain, which also
    // labels a failing expectation.
    const struct
    {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        { {}, "usage: ombrex-host" },
        { { "play", testSinePath() }, "unknown command 'play'" },
        { { "info" }, "no plug-in path given" },
        { { "render", testSinePath() }, "render needs --out" },
        { { "render", testSinePath(), "--out" }, "--out needs a value" },
        { { "render", testSinePath(), "--out", wav, "--rate", "0" }, "--rate '0'" },
        { { "render", testSinePath(), "--out", wav, "--block", "0" }, "--block '0'" },
        { { "render", testSinePath(), "--out", wav, "--format", "mp3" }, "use float32 or pcm24" },
        { { "render", testSinePath(), "--out", wav, "--note", "t=0,key=200" }, "key='200'" },
        { { "render", testSinePath(), "--out", wav, "--note", "t=0,key=60.5" }, "whole numbers" },
        { { "render", testSinePath(), "--out", wav, "--note", "t=0,pitch=3" }, "unknown field 'pitch'" },
        { { "render", testSinePath(), "--out", wav, "--note", "t=0,,key=3" }, "not a key=value pair" },
        { { "render", testSinePath(), "--out", wav, "--param", "t=0,value=1" }, "id and value are required" },
        { { "render", testSinePath(), "--out", wav, "--param", "t=0,id=Gain,value=loud" }, "is not a number" },
        { { "render", testSinePath(), "--out", wav, "--phrase", "waltz" }, "unknown phrase" },
        { { "info", testSinePath(), "--block", "64" }, "not an option of info" },
        { { "index", testSinePath(), "--id", "x" }, "not an option of index" },
        { { "gui", testSinePath(), "--size", "12" }, "not a size like 1200x554" },
        { { "gui", testSinePath(), "--size", "0x10" }, "not a size like 1200x554" },
        { { "gui", testSinePath(), "--drag", "1" }, "not an offset like -300,-100" },
        { { "gui", testSinePath(), "--click", "-5,10" }, "not a point in the editor like 600,300" },
        { { "gui", testSinePath(), "--drag-at", "10,20" }, "not a point and an offset like 1100,120,0,-20" },
        { { "gui", testSinePath(), "--drag-at", "-1,20,0,5" }, "not a point and an offset like 1100,120,0,-20" },
        { { "gui", testSinePath(), "--values", "some" }, "use all" },
        { { "gui", testSinePath(), "--double-click", "5" }, "not a point in the editor like 600,300" },
        { { "gui", testSinePath(), "--key", "Esc ape" }, "not an X key name like Escape or Return" },
        { { "gui", testSinePath(), "--resize-requests", "maybe" }, "use accept or refuse" },
        { { "gui", testSinePath(), "--host-loop", "2" }, "use yes or no" },
        { { "gui", testSinePath(), "--out", wav }, "not an option of gui" },
        { { "gui", testSinePath(), "--desktop-atoms", "some" }, "use yes or no" },
        { { "race", testSinePath(), "--seconds", "0" }, "--seconds '0'" },
        { { "race", testSinePath(), "--host-loop", "2" }, "use yes or no" },
        { { "race", testSinePath(), "--png", "x.png" }, "not an option of race" },
    };
    // The cases run one after another in separate host processes, so one case's output never shows
    // in another's.
    for (const auto& c : cases)
    {
        const auto r = runHost (c.args);
        EXPECT_EQ (r.exitCode, 2) << c.says;
        EXPECT_NE (r.output.find (c.says), std::string::npos) << r.output;
        EXPECT_NE (r.output.find ("usage:"), std::string::npos) << c.says;
    }
}

// Each failure to load the plug-in, find what was named or open a file must end with status 1 and
// a line prefixed "ombrex-host: error:".
TEST_F (TestHost, FailsClearlyWhenThePluginOrAFileFails)
{
    const std::string wav = folder + "/x.wav";
    // A file with the plug-in extension whose content is plain text, so the load itself fails.
    const auto notALibrary = writeText (folder + "/text.clap", "not a library");
    // Text that is not a test preset, so applying it fails.
    const auto notAPreset = writeText (folder + "/bad.testpreset", "nothing to apply");
    const struct
    {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        { { "info", folder + "/missing.clap" }, "is not a file" },
        { { "info", notALibrary }, "cannot load" },
        { { "info", "/lib/x86_64-linux-gnu/libm.so.6" }, "exports no clap_entry" },
        { { "index", "/lib/x86_64-linux-gnu/libm.so.6" }, "exports no clap_entry" },
        { { "info", testSinePath(), "--id", "org.example.other" }, "has no plug-in 'org.example.other'" },
        { { "render", testSinePath(), "--out", wav, "--param", "t=0,id=Cutoff,value=1" }, "no parameter 'Cutoff'" },
        { { "render", testSinePath(), "--out", wav, "--preset", notAPreset }, "not a test preset" },
        { { "state", testSinePath(), "--load", folder + "/missing.state" }, "cannot open" },
        { { "render", testSinePath(), "--out", folder + "/no/such/folder/x.wav" }, "cannot open" },
        { { "gui", testSinePath() }, "the plug-in offers no clap.gui" },
    };
    for (const auto& c : cases)
    {
        const auto r = runHost (c.args);
        EXPECT_EQ (r.exitCode, 1) << c.says;
        EXPECT_NE (r.output.find ("ombrex-host: error:"), std::string::npos) << r.output;
        EXPECT_NE (r.output.find (c.says), std::string::npos) << r.output;
    }
}

// The info command prints one record per thing the plug-in declares; the fields are compared with
// what the sine declares.
TEST_F (TestHost, InfoListsWhatThePluginDeclares)
{
    const auto r = runHost ({ "info", testSinePath() });
    expectCleanRun (r);

    const auto plugins = recordsOf (r.output, "plugin");
    ASSERT_EQ (plugins.size(), 1u);
    EXPECT_EQ (plugins[0].text ("id"), "org.example.test-sine");
    EXPECT_EQ (plugins[0].text ("features"), "instrument,synthesizer");
    EXPECT_EQ (plugins[0].text ("clap-version"), "1.2.7");

    const auto ports = recordsOf (r.output, "audio-port");
    ASSERT_EQ (ports.size(), 1u);
    EXPECT_EQ (ports[0].text ("direction"), "out");
    EXPECT_EQ (ports[0].number ("channels"), 2);
    EXPECT_EQ (ports[0].text ("main"), "yes");
    const auto notes = recordsOf (r.output, "note-port");
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].text ("dialects"), "clap,midi");

    const auto params = recordsOf (r.output, "param");
    // Two parameters: index 0 is the gain, with default 0.5, and index 1 is the stepped octave
    // running from -2 to +2.
    ASSERT_EQ (params.size(), 2u);
    EXPECT_EQ (params[1].text ("name"), "Octave");
    EXPECT_EQ (params[1].text ("flags"), "stepped,automatable");
    EXPECT_EQ (params[1].number ("min"), -2);
    EXPECT_EQ (params[1].text ("text-min"), "-2 oct");
    EXPECT_EQ (params[1].text ("text-max"), "+2 oct");
    EXPECT_EQ (params[0].number ("default"), 0.5);

    // The single remote page maps parameters 1 and 2 into its first two of eight slots; the empty
    // slots print "-" in params and nothing in names.
    const auto pages = recordsOf (r.output, "remote-page");
    ASSERT_EQ (pages.size(), 1u);
    EXPECT_EQ (pages[0].number ("id"), 7);
    EXPECT_EQ (pages[0].text ("params"), "1,2,-,-,-,-,-,-");
    EXPECT_EQ (pages[0].text ("names"), "Gain,Octave,,,,,,");
}

// Note on at 0.1 s for 0.5 s, gain to 0 at 0.4 s and back to 1 at 0.45 s; both note options and
// both block sizes must place every event at the same frame.
TEST_F (TestHost, PlaysNotesAndParameterChangesAtTheirFrames)
{
    // 0.4 s at 48 kHz is frame 19200, in the middle of a 512-frame block.
    for (const char* noteOption : { "--note", "--midi-note" })
        for (const char* block : { "1", "512" })
        {
            SCOPED_TRACE (std::string (noteOption) + " block " + block);
            const std::string wav = folder + "/notes.wav";
            const auto r = runHost ({ "render", testSinePath(), "--out", wav, "--block", block, noteOption,
                                      "t=0.1,key=69,vel=1,dur=0.5", "--param", "t=0.4,id=Gain,value=0", "--param",
                                      "t=0.45,id=Gain,value=1", "--seconds", "0.8" });
            expectCleanRun (r);
            const auto w = readWav (wav);
            ASSERT_EQ (w.error, "");
            // 0.8 s at 48000 Hz is 38400 frames.
            ASSERT_EQ (w.frames(), 38400u);
            const auto& x = w.channels[0];
            // Silence before the note starts at 0.1 s.
            EXPECT_EQ (peak (x, 0, w.frameAt (0.1)), 0.0);
            // Key 69 is 440 Hz in equal temperament with A at 440.
            EXPECT_NEAR (strongestFrequency (x, w.frameAt (0.15), w.frameAt (0.4), 48000, 440.0), 440.0, 0.5);
            EXPECT_GT (rms (x, w.frameAt (0.39), w.frameAt (0.4)), 0.15); // amplitude 0.25 at the default gain
            // The gain is 0 from the frame after the change at 0.4 s up to 0.45 s, so the peak
            // must be exactly 0 and not merely small.
            EXPECT_EQ (peak (x, w.frameAt (0.4) + 1, w.frameAt (0.45)), 0.0);
            // With gain 1 the amplitude is 0.5, so the RMS of the sine is about 0.35, well above
            // 0.2.
            EXPECT_GT (rms (x, w.frameAt (0.46), w.frameAt (0.59)), 0.2);
            // The note ends at 0.6 s; from 0.61 s on nothing may sound.
            EXPECT_EQ (peak (x, w.frameAt (0.61), w.frames()), 0.0);
        }
}

// The same render written as 32-bit float and as 24-bit PCM must agree to within the 24-bit
// rounding.
TEST_F (TestHost, WritesFloatAnd24BitFilesOfTheSameAudio)
{
    const auto render = [&] (const char* format) {
        const std::string wav = folder + "/" + format + ".wav";
        // 0.5 s at 44100 Hz gives the 22050 frames checked below.
        const auto r = runHost ({ "render", testSinePath(), "--out", wav, "--format", format, "--rate", "44100",
                                  "--note", "t=0,key=57,vel=1", "--seconds", "0.5" });
        expectCleanRun (r);
        const auto rendered = recordsOf (r.output, "rendered");
        EXPECT_EQ (rendered.size(), 1u);
        // The rendered record counts the non-finite samples, which must be zero.
        EXPECT_EQ (rendered.at (0).text ("nonfinite"), "0");
        return readWav (wav);
    };
    const auto f = render ("float32");
    const auto i = render ("pcm24");
    ASSERT_EQ (f.error, "");
    ASSERT_EQ (i.error, "");
    EXPECT_EQ (f.sampleRate, 44100);
    EXPECT_EQ (i.sampleRate, 44100);
    ASSERT_EQ (f.channels.size(), 2u);
    ASSERT_EQ (i.channels.size(), 2u);
    ASSERT_EQ (f.frames(), 22050u);
    ASSERT_EQ (i.frames(), 22050u);
    double worst = 0.0;
    for (size_t c = 0; c < 2; ++c)
        for (size_t n = 0; n < f.frames(); ++n)
            worst = std::max (worst, double (std::fabs (f.channels[c][n] - i.channels[c][n])));
    // 8388608 is 2 to the 23rd, one step of 24-bit PCM at full scale; 1.5 steps covers rounding.
    EXPECT_LT (worst, 1.5 / 8388608.0);
    // Channel 1 is checked as well, so the stereo output is not silent on its second channel.
    EXPECT_GT (rms (f.channels[1], 0, f.frames()), 0.15);
}

// A preset applied before saving must come back through the saved state, both as reported values
// and as audio.
TEST_F (TestHost, SavesAndRestoresStateAndLoadsPresets)
{
    const auto preset = writeText (folder + "/quiet.testpreset", "gain=0.125\noctave=-1\n");
    const std::string state = folder + "/sine.state";
    const auto saved = runHost ({ "state", testSinePath(), "--preset", preset, "--save", state });
    expectCleanRun (saved);
    // The host reports the preset it loaded, naming it by the path it was given.
    EXPECT_NE (saved.output.find ("preset-loaded location=\"" + preset + "\""), std::string::npos) << saved.output;

    const auto restored = runHost ({ "state", testSinePath(), "--load", state });
    expectCleanRun (restored);
    const auto values = recordsOf (restored.output, "value");
    ASSERT_EQ (values.size(), 2u);
    // The gain set by the preset; values[1] is the octave, checked by its text.
    EXPECT_EQ (values[0].number ("value"), 0.125);
    EXPECT_EQ (values[1].text ("text"), "-1 oct");

    const std::string wav = folder + "/restored.wav";
    expectCleanRun (runHost ({ "render", testSinePath(), "--out", wav, "--state-in", state, "--note",
                               "t=0,key=69,vel=1", "--seconds", "0.5" }));
    const auto w = readWav (wav);
    ASSERT_EQ (w.error, "");
    // Amplitude is half the gain, as 0.25 at the default 0.5 shows, so a gain of 0.125 peaks at
    // 0.0625.
    EXPECT_NEAR (peak (w.channels[0], 0, w.frames()), 0.0625, 1e-3);
    // Octave -1 halves key 69's 440 Hz to 220 Hz; the window starts at 0.1 s, past the note's
    // onset.
    EXPECT_NEAR (strongestFrequency (w.channels[0], w.frameAt (0.1), w.frames(), 48000, 220.0), 220.0, 0.5);
}

// Presets are found by their extension in any letter case and at any depth; other files are
// ignored and an unreadable one is reported as an error, not listed.
TEST_F (TestHost, IndexesEveryFileOfTheDeclaredTypeBelowTheLocations)
{
    const std::string root = tempHome() + "/.local/share/test-sine";
    // Starts from an empty folder, so files left by an earlier run cannot change the counts.
    std::filesystem::remove_all (root);
    writeText (root + "/alpha.testpreset", "gain=0.2\n");
    writeText (root + "/deeper/still/beta.TESTPRESET", "gain=0.3\n");
    // An empty file has the right extension but gives the one error record expected below.
    writeText (root + "/empty.testpreset", "");
    // The right content under another extension, which must not be listed.
    writeText (root + "/notes.txt", "gain=0.4\n");

    const auto r = runHost ({ "index", testSinePath() });
    EXPECT_EQ (r.exitCode, 0) << r.output;
    const auto locations = recordsOf (r.output, "location");
    ASSERT_EQ (locations.size(), 1u);
    EXPECT_EQ (locations[0].text ("location"), root);

    const auto presets = recordsOf (r.output, "preset");
    // alpha and beta only: the empty preset is an error and notes.txt is not a preset.
    ASSERT_EQ (presets.size(), 2u) << r.output;
    EXPECT_EQ (presets[0].text ("name"), "alpha");
    EXPECT_EQ (presets[1].text ("name"), "beta");
    EXPECT_EQ (presets[1].text ("location"), "Test Presets");
    EXPECT_EQ (presets[1].text ("plugins"), "clap:org.example.test-sine");
    EXPECT_EQ (presets[1].number ("flags"), 1);

    const auto errors = recordsOf (r.output, "error");
    ASSERT_EQ (errors.size(), 1u);
    EXPECT_EQ (errors[0].text ("file"), root + "/empty.testpreset");
    EXPECT_EQ (errors[0].text ("message"), "unreadable test preset");
    // The summary counts only the presets indexed, not the file that failed.
    EXPECT_EQ (recordsOf (r.output, "summary").at (0).number ("presets"), 2);
}

// Three instances rendered in turn with the same note must each produce the same output.
TEST_F (TestHost, RunsInstancesOneAfterAnother)
{
    const std::string wav = folder + "/three.wav";
    // 0.3 s at 48000 Hz is 14400 frames, which a block size of 64 splits into 225 blocks.
    const auto r = runHost ({ "render", testSinePath(), "--out", wav, "--instances", "3", "--block", "64", "--note",
                              "t=0,key=60,vel=1,dur=0.2", "--seconds", "0.3" });
    expectCleanRun (r);
    const auto instances = recordsOf (r.output, "instance");
    ASSERT_EQ (instances.size(), 3u);
    for (const auto& i : instances)
    {
        // Every instance's level must match the first's, as its text, so each instance starts from
        // the same state.
        EXPECT_EQ (i.text ("rms-dbfs"), instances[0].text ("rms-dbfs"));
        EXPECT_EQ (i.number ("frames"), 14400);
        EXPECT_EQ (i.number ("blocks"), 225);
    }
}
} // namespace
} // namespace ombrex::test
