// The built plug-in as hosts see it: its life cycle through the test host at the usual rates
// and block sizes, its descriptor and ports through the test host, the independent Python
// host and Debian's Qtractor scanner.
#include "tests/tools/IntegrationSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace ombrex::test
{
namespace
{
TEST (PluginShell, TwoInstancesLiveOneAfterTheOtherAtEachRateAndBlockSize)
{
    // Rates and block sizes are kept as strings because they go straight onto the host's command
    // line. Only the frame check converts the rate, with std::stod.
    const struct
    {
        const char* rate;
        const char* block;
    } cases[] = { { "44100", "1" }, { "44100", "64" }, { "44100", "4096" },
                  { "48000", "1" }, { "48000", "64" }, { "48000", "4096" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.rate) + " Hz, block " + c.block);
        const std::string wav = makeTempFolder ("life") + "/out.wav";
        const auto r = runHost ({ "render", ombrexPath(), "--out", wav, "--instances", "2", "--rate", c.rate, "--block",
                                  c.block, "--seconds", "1", "--note", "t=0.1,key=60,vel=0.8,dur=0.5" });
        expectCleanRun (r);
        const auto instances = recordsOf (r.output, "instance");
        // The host prints one instance record per instance, so --instances 2 must yield exactly
        // two.
        ASSERT_EQ (instances.size(), 2u) << r.output;
        for (const auto& i : instances)
        {
            // With --seconds 1, each instance must process exactly rate frames, 44100 or 48000,
            // whatever the block size. The count does not round up to whole blocks, since 44100 is
            // not a multiple of 4096.
            EXPECT_EQ (i.number ("frames"), std::stod (c.rate));
            // The nonfinite field must read "0" for both instances, at every rate and block size.
            EXPECT_EQ (i.text ("nonfinite"), "0");
        }
    }
}

/** The descriptor and ports that every host must find. */
void expectDescriptorAndPorts (const std::string& output)
{
    // Both hosts' outputs pass through this helper, so any descriptor or port field on which the
    // two hosts disagree fails here.
    const auto plugins = recordsOf (output, "plugin");
    ASSERT_EQ (plugins.size(), 1u) << output;
    EXPECT_EQ (plugins[0].text ("id"), "com.velloran.Ombrex");
    EXPECT_EQ (plugins[0].text ("name"), "Ombrex");
    EXPECT_EQ (plugins[0].text ("vendor"), "Velloran, Inc.");
    EXPECT_EQ (plugins[0].text ("version"), "1.0.0");
    EXPECT_EQ (plugins[0].text ("description"), "Audio Synth");
    EXPECT_EQ (plugins[0].text ("features"), "instrument");
    EXPECT_EQ (plugins[0].text ("clap-version"), "1.2.7");

    const auto ports = recordsOf (output, "audio-port");
    ASSERT_EQ (ports.size(), 1u) << output;
    EXPECT_EQ (ports[0].text ("direction"), "out");
    EXPECT_EQ (ports[0].text ("name"), "Output");
    // A single output port of two channels, typed stereo.
    EXPECT_EQ (ports[0].number ("channels"), 2);
    EXPECT_EQ (ports[0].text ("type"), "stereo");

    const auto notes = recordsOf (output, "note-port");
    ASSERT_EQ (notes.size(), 1u) << output;
    EXPECT_EQ (notes[0].text ("direction"), "in");
    // The descriptor check also fixes the parameter count at 42, the same as the parameters table.
    EXPECT_EQ (recordsOf (output, "param").size(), 42u);
}

TEST (PluginShell, TestHostAndPythonHostSeeTheSamePlugin)
{
    const auto ours = runHost ({ "info", ombrexPath() });
    expectCleanRun (ours);
    expectDescriptorAndPorts (ours.output);
    const auto descriptor = recordsOf (ours.output, "plugin").at (0);
    EXPECT_FALSE (descriptor.text ("url").empty());
    EXPECT_FALSE (descriptor.text ("support-url").empty());
    const auto factories = recordsOf (ours.output, "factory");
    // Three factory records, each reported present. The id is streamed on failure to show which
    // one is missing.
    ASSERT_EQ (factories.size(), 3u);
    for (const auto& f : factories)
        EXPECT_EQ (f.text ("present"), "yes") << f.text ("id");
    const auto notePort = recordsOf (ours.output, "note-port").at (0);
    // The test host prints the note dialects as names.
    EXPECT_EQ (notePort.text ("dialects"), "clap,midi");

    // Everything above runs without the Python host. From here on, a clone without it skips
    // instead of failing.
    if (! clapProbeAvailable())
        GTEST_SKIP() << clapProbeMissing();

    const auto probe = runProbeScript ("probe_records.py", { ombrexPath() });
    ASSERT_EQ (probe.exitCode, 0) << probe.output;
    expectDescriptorAndPorts (probe.output);
    // The Python host prints the dialects as a bit mask. The CLAP dialect is bit 0 and MIDI is bit
    // 1, so 3 means both.
    EXPECT_EQ (recordsOf (probe.output, "note-port").at (0).number ("dialects"), 3); // CLAP | MIDI

    // Parameter by parameter: ids, names, groups, ranges, defaults and the default's text.
    const auto mine = recordsOf (ours.output, "param");
    // Records are compared position by position, so both hosts must list parameters in the same
    // order.
    const auto theirs = recordsOf (probe.output, "param");
    ASSERT_EQ (mine.size(), theirs.size());
    for (size_t i = 0; i < mine.size(); ++i)
    {
        SCOPED_TRACE (mine[i].text ("name"));
        for (const char* field : { "id", "name", "module", "text-default" })
            EXPECT_EQ (mine[i].text (field), theirs[i].text (field)) << field;
        for (const char* field : { "min", "max", "default" })
            EXPECT_DOUBLE_EQ (mine[i].number (field), theirs[i].number (field)) << field;
    }

    const auto myPages = recordsOf (ours.output, "remote-page");
    const auto theirPages = recordsOf (probe.output, "remote-page");
    ASSERT_EQ (myPages.size(), theirPages.size());
    for (size_t i = 0; i < myPages.size(); ++i)
        for (const char* field : { "id", "section", "name", "params" })
            EXPECT_EQ (myPages[i].text (field), theirPages[i].text (field)) << field;

    // Neither host-misbehaving nor plugin-misbehaving logs may appear in the Python host's output.
    for (const auto& log : recordsOf (probe.output, "log"))
        EXPECT_EQ (log.text ("severity").find ("misbehaving"), std::string::npos) << log.text ("message");
}

TEST (PluginShell, BothHostsHearANote)
{
    // The note is held from 0 to 1 s in a 1.5 s render. Levels are measured from 0.1 to 0.9 s,
    // inside the held part, on both channels.
    const auto ours = renderWithHost ({ "--note", "t=0,key=69,vel=0.8,dur=1.0", "--seconds", "1.5" });
    ASSERT_EQ (ours.error, "");
    EXPECT_GT (rms (ours.channels[0], ours.frameAt (0.1), ours.frameAt (0.9)), 0.01);
    EXPECT_GT (rms (ours.channels[1], ours.frameAt (0.1), ours.frameAt (0.9)), 0.01);

    if (! clapProbeAvailable())
        GTEST_SKIP() << clapProbeMissing();

    const std::string wav = makeTempFolder ("probe") + "/probe.wav";
    // The Python host takes a key list and a release time instead of the test host's note syntax.
    const auto probe = runProbe ({ ombrexPath(), "render", wav, "--notes", "69", "--seconds", "1.5",
                                   "--release-at", "1.0" });
    ASSERT_EQ (probe.exitCode, 0) << probe.output;
    std::smatch m;
    // Captures the number after the first "rms": in the Python host's JSON-like output.
    ASSERT_TRUE (std::regex_search (probe.output, m, std::regex (R"("rms": ([0-9.eE+-]+))"))) << probe.output;
    EXPECT_GT (std::stod (m[1]), 0.01);
    EXPECT_NE (probe.output.find (R"("finite": true)"), std::string::npos) << probe.output;
    const auto heard = readWav (wav);
    ASSERT_EQ (heard.error, "");
    // The pitch is measured on the Python host's own WAV at 48000 Hz. It must be within 1 Hz of
    // 440, looser than the 0.3 Hz used through the test host.
    EXPECT_NEAR (strongestFrequency (heard.channels[0], heard.frameAt (0.2), heard.frameAt (0.9), 48000, 440.0), 440.0,
                 1.0);
}

TEST (PluginShell, QtractorsScannerReadsThePlugin)
{
    // A fixed install path. Where the scanner is absent, the test skips instead of failing.
    const std::string scanner = "/usr/lib/x86_64-linux-gnu/qtractor/qtractor_plugin_scan";
    if (! std::filesystem::exists (scanner))
        GTEST_SKIP() << "qtractor is not installed";

    // One line per plug-in: CLAP|name|audio ins:outs|midi ins:outs|params ins:outs|flags|file|index|unique id
    const auto r = runCommand ("echo " + shellQuote ("CLAP:" + ombrexPath() + ":0") + " | "
                               + std::string (OMBREX_FOREIGN_HOST_ENV) + " " + shellQuote (scanner));
    // The scanner reads a file:index request on standard input. The environment prefix comes from
    // the build.
    ASSERT_EQ (r.exitCode, 0) << r.output;
    std::smatch m;
    // Capture groups: 1 is the name, 2 and 3 audio ins:outs, 4 and 5 MIDI ins:outs, 6 and 7
    // parameter ins:outs. The flags are skipped, 8 is the file, the index must be 0, and 9 is the
    // hexadecimal unique id.
    ASSERT_TRUE (std::regex_search (r.output, m, std::regex (R"(CLAP\|([^|]*)\|(\d+):(\d+)\|(\d+):(\d+)\|(\d+):(\d+)\|)"
                                                             R"([^|]*\|([^|]*)\|0\|(0x[0-9a-f]+))")))
        << r.output;
    EXPECT_EQ (m[1], "Ombrex");
    EXPECT_EQ (m[2], "0");  // no audio input
    EXPECT_EQ (m[3], "2");  // one stereo output
    EXPECT_EQ (m[4], "1");  // one note input
    // No note output.
    EXPECT_EQ (m[5], "0");
    EXPECT_EQ (m[6], "42"); // the parameters
    EXPECT_EQ (m[8], ombrexPath());
    // Any non-zero id passes; its exact value is not pinned.
    EXPECT_NE (m[9], "0x0");
}
} // namespace
} // namespace ombrex::test
