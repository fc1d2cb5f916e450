// Hostile input through the built plug-in, every row in its own process of the test host
// with a time limit and bounded memory: documents that made the framework's XML parser
// crash or expand without end, special files where documents are expected, and states and
// texts that are no value. Each row answers "no", or keeps working with the defaults where
// the file is read when an instance starts. A crash, a hang or runaway memory fails the row.
#include "tests/tools/IntegrationSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sys/stat.h>

namespace ombrex::test
{
namespace
{
// Limits that catch a hang or a read without end, not a speed figure: a row takes well
// under a second (several under ThreadSanitizer, which checks every byte a read copies).
#if defined(__SANITIZE_THREAD__)
constexpr double rowSeconds = 60.0;
#else
constexpr double rowSeconds = 10.0;
#endif
constexpr long addressSpaceMb = 4096;
constexpr long residentLimitKb = 768 * 1024;

std::string repeated (const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

enum class Kind { document, fifo, linkToDevZero };

struct Hostile
{
    const char* what;
    Kind kind;
    std::string text; // for a document
};

const std::vector<Hostile>& hostileInputs()
{
    static const std::vector<Hostile> inputs {
        { "a recursive entity", Kind::document,
          R"(<!DOCTYPE r [<!ENTITY a "&xa;">]><OmbrexSettings x="&a;"><Parameters/></OmbrexSettings>)" },
        { "entities that expand exponentially", Kind::document,
          "<!DOCTYPE r [<!ENTITY a \"" + repeated ("ha", 10) + "\">" + [] {
              std::string declarations;
              for (char c = 'b'; c <= 'j'; ++c)
                  declarations += std::string ("<!ENTITY ") + c + " \""
                                  + repeated (std::string ("&") + char (c - 1) + ";", 10) + "\">";
              return declarations;
          }() + "]><OmbrexSettings PresetName=\"&j;\"><Parameters/></OmbrexSettings>" },
        { "a comment with a quote inside the start tag", Kind::document,
          "<OmbrexSettings <!-- \" --> >" + repeated ("<a>", 50000) },
        { "an unknown entity whose name is markup", Kind::document,
          "<OmbrexSettings><Parameters>&" + repeated ("<a>", 50000) + ";</Parameters></OmbrexSettings>" },
        { "nesting far beyond any document", Kind::document, "<OmbrexSettings>" + repeated ("<Parameters>", 200000) },
        { "a FIFO", Kind::fifo, {} },
        { "a link to /dev/zero", Kind::linkToDevZero, {} },
    };
    return inputs;
}

/** A home of its own with the factory content installed. */
struct Home
{
    Home() : path (makeTempFolder ("home"))
    {
        std::filesystem::create_directories (path + "/.local/share");
        const auto r = runCommand (environment() + shellQuote (hostPath()) + " state " + shellQuote (ombrexPath()));
        EXPECT_EQ (r.exitCode, 0) << r.output;
    }

    std::string environment() const
    {
        return "env HOME=" + shellQuote (path) + " XDG_DATA_HOME=" + shellQuote (path + "/.local/share") + " ";
    }

    std::string presets() const { return path + "/.local/share/Velloran/Ombrex/Presets"; }
    std::string globals() const { return path + "/.local/share/Velloran/Ombrex/Ombrex_globals.txt"; }

    /** The test host with these arguments, bounded. */
    BoundedRun host (const std::vector<std::string>& args) const
    {
        std::string command = environment() + shellQuote (hostPath());
        for (const auto& a : args)
            command += " " + shellQuote (a);
        return runBounded (command, rowSeconds, addressSpaceMb);
    }

    const std::string path;
};

/** Puts the input at the path, replacing whatever is there. */
void place (const Hostile& input, const std::string& path, const std::string& documentText)
{
    std::filesystem::remove (path);
    switch (input.kind)
    {
        case Kind::document: std::ofstream (path, std::ios::binary) << documentText; break;
        case Kind::fifo: ASSERT_EQ (mkfifo (path.c_str(), 0600), 0); break;
        case Kind::linkToDevZero: std::filesystem::create_symlink ("/dev/zero", path); break;
    }
}

/** A host state record of the framework's binary form around a text. */
std::string hostState (const std::string& text)
{
    const auto length = uint32_t (text.size());
    std::string record = "VC2!";
    for (int shift = 0; shift < 32; shift += 8)
        record += char ((length >> shift) & 0xff);
    return record + text;
}

void expectBounded (const BoundedRun& run)
{
    EXPECT_FALSE (run.timedOut) << "no answer within " << rowSeconds << " s\n" << run.result.output;
    EXPECT_FALSE (run.killedBySignal) << run.result.output;
    EXPECT_LT (run.peakResidentKb, residentLimitKb);
    for (const char* complaint : { "AddressSanitizer", "runtime error", "misbehaving" })
        EXPECT_EQ (run.result.output.find (complaint), std::string::npos) << run.result.output;
}

/** The slowest run and the largest resident set among the rows, for the figures printed. */
struct WorstRun
{
    double seconds = 0.0;
    long peakResidentKb = 0;

    void note (const BoundedRun& run)
    {
        seconds = std::max (seconds, run.seconds);
        peakResidentKb = std::max (peakResidentKb, run.peakResidentKb);
    }
};

std::map<std::string, double> valuesOf (const std::string& output)
{
    std::map<std::string, double> values;
    for (const auto& v : recordsOf (output, "value"))
        values[v.text ("name")] = v.number ("value");
    return values;
}

/** The values an instance starts with when no default preset is there. */
const std::map<std::string, double>& layoutDefaults()
{
    static const auto values = []
    {
        const Home home;
        std::filesystem::remove (home.presets() + "/User/Default.vlpreset");
        return valuesOf (home.host ({ "state", ombrexPath() }).result.output);
    }();
    return values;
}

std::string fileType (const std::string& path)
{
    struct stat info {};
    if (lstat (path.c_str(), &info) != 0)
        return "missing";
    return S_ISLNK (info.st_mode) ? "link" : S_ISFIFO (info.st_mode) ? "fifo" : S_ISREG (info.st_mode) ? "file" : "other";
}

std::string readText (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    return std::string (std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>());
}

TEST (HostileInputThroughHost, EveryPlaceAnswersNoWithinTheLimits)
{
    ASSERT_EQ (layoutDefaults().size(), 42u);
    WorstRun worst;

    for (const auto& input : hostileInputs())
    {
        {
            SCOPED_TRACE (std::string ("host state: ") + input.what);
            // The test host streams a state file to the plug-in as it asks; a FIFO would only
            // stall the host's own reading.
            if (input.kind != Kind::fifo)
            {
                const Home home;
                const auto file = home.path + "/hostile.state";
                place (input, file, hostState (input.text));
                const auto run = home.host ({ "state", ombrexPath(), "--load", file });
                expectBounded (run);
                EXPECT_EQ (run.result.exitCode, 1) << run.result.output;
                EXPECT_NE (run.result.output.find ("state.load returned false"), std::string::npos) << run.result.output;
                worst.note (run);
            }
        }
        {
            SCOPED_TRACE (std::string ("preset file loaded by path: ") + input.what);
            const Home home;
            const auto file = home.path + "/Hostile.vlpreset";
            place (input, file, input.text);
            const auto run = home.host ({ "state", ombrexPath(), "--preset", file });
            expectBounded (run);
            EXPECT_EQ (run.result.exitCode, 1) << run.result.output;
            EXPECT_NE (run.result.output.find ("could not load the preset"), std::string::npos) << run.result.output;
            worst.note (run);
        }
        {
            SCOPED_TRACE (std::string ("globals file: ") + input.what);
            const Home home;
            place (input, home.globals(), input.text);
            const auto run = home.host ({ "state", ombrexPath() });
            expectBounded (run);
            EXPECT_EQ (run.result.exitCode, 0) << run.result.output;
            EXPECT_EQ (valuesOf (run.result.output).size(), 42u);
            // A file that is not read is not replaced either.
            EXPECT_EQ (fileType (home.globals()),
                       input.kind == Kind::fifo ? "fifo" : input.kind == Kind::document ? "file" : "link");
            if (input.kind == Kind::document)
            {
                EXPECT_EQ (readText (home.globals()), input.text);
            }
            worst.note (run);
        }
        {
            SCOPED_TRACE (std::string ("default preset: ") + input.what);
            const Home home;
            place (input, home.presets() + "/User/Default.vlpreset", input.text);
            const auto run = home.host ({ "state", ombrexPath() });
            expectBounded (run);
            EXPECT_EQ (run.result.exitCode, 0) << run.result.output;
            EXPECT_EQ (valuesOf (run.result.output), layoutDefaults());
            worst.note (run);
        }
        {
            SCOPED_TRACE (std::string ("among the user presets while indexing: ") + input.what);
            const Home home;
            const auto file = home.presets() + "/User/Hostile.vlpreset";
            place (input, file, input.text);
            const auto run = home.host ({ "index", ombrexPath() });
            expectBounded (run);
            EXPECT_EQ (run.result.exitCode, 0) << run.result.output;

            // Every other preset is still found. A document that does not parse is named
            // after its file; nothing can be read from a FIFO or a device.
            std::map<std::string, std::string> names;
            for (const auto& p : recordsOf (run.result.output, "preset"))
                names[p.text ("file")] = p.text ("name");
            const auto errors = recordsOf (run.result.output, "error");
            if (input.kind == Kind::document)
            {
                EXPECT_EQ (names.size(), 102u);
                EXPECT_EQ (names[file], "Hostile");
                EXPECT_TRUE (errors.empty()) << run.result.output;
            }
            else
            {
                EXPECT_EQ (names.size(), 101u);
                ASSERT_EQ (errors.size(), 1u) << run.result.output;
                EXPECT_EQ (errors[0].text ("file"), file);
                EXPECT_EQ (errors[0].text ("message"), "Ombrex: preset file could not be read");
            }
            worst.note (run);
        }
    }

    std::printf ("slowest row %.2f s, largest resident set %ld MB\n", worst.seconds, worst.peakResidentKb / 1024);
}

TEST (HostileInputThroughHost, WhatAppliesNothingIsRefused)
{
    const Home home;
    const std::string valid = readText (home.presets() + "/Factory/LEAD/Blipvert.vlpreset");
    ASSERT_FALSE (valid.empty());

    std::string randomBytes;
    for (int i = 0; i < 4096; ++i)
        randomBytes += char ((i * 7919 + 13) % 251);

    const struct
    {
        const char* what;
        std::string bytes;
    } states[] = {
        { "random bytes", randomBytes },
        { "an empty framework record", "VC2!" + std::string (4, '\0') },
        { "a framework record of nothing but blanks", hostState ("   ") },
        { "a document with another root tag", hostState ("<Foreign><Parameters/></Foreign>") },
        { "a settings document without parameters", hostState ("<OmbrexSettings PresetName=\"Empty\"/>") },
    };

    for (const auto& s : states)
    {
        SCOPED_TRACE (s.what);
        const auto file = home.path + "/refused.state";
        std::ofstream (file, std::ios::binary) << s.bytes;
        const auto run = home.host ({ "state", ombrexPath(), "--load", file });
        expectBounded (run);
        EXPECT_EQ (run.result.exitCode, 1) << run.result.output;
        EXPECT_NE (run.result.output.find ("state.load returned false"), std::string::npos) << run.result.output;
    }

    // A settings document without "Parameters" is no preset either: the host hears an error.
    const auto noParameters = home.path + "/No Parameters.vlpreset";
    std::ofstream (noParameters) << "<OmbrexSettings PresetName=\"No Parameters\" Version=\"65536\"/>";
    const auto preset = home.host ({ "state", ombrexPath(), "--preset", noParameters });
    expectBounded (preset);
    EXPECT_EQ (preset.result.exitCode, 1) << preset.result.output;
    EXPECT_NE (preset.result.output.find ("could not load the preset"), std::string::npos) << preset.result.output;

    // The same host takes a real state and a real preset.
    const auto saved = home.path + "/saved.state";
    expectBounded (home.host ({ "state", ombrexPath(), "--preset", "Factory/LEAD/Blipvert", "--save", saved }));
    const auto restored = home.host ({ "state", ombrexPath(), "--load", saved });
    expectBounded (restored);
    EXPECT_EQ (restored.result.exitCode, 0) << restored.result.output;
}

TEST (HostileInputThroughHost, TextThatIsNoValueIsRefused)
{
    const Home home;
    const auto run = home.host ({ "state", ombrexPath(), "--text", "Cutoff=banana", "--text", "Cutoff=",
                                  "--text", "Volume=loud", "--text", "LFO Sync=maybe", "--text", "Voices=Duo",
                                  "--text", "LFO Rate=1/3", "--text", "Cutoff=440 Hz", "--text", "Voices=Poly" });
    expectBounded (run);
    ASSERT_EQ (run.result.exitCode, 0) << run.result.output;

    const auto read = recordsOf (run.result.output, "text-value");
    ASSERT_EQ (read.size(), 8u) << run.result.output;
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ (read[i].text ("value"), "?") << read[i].text ("name") << " '" << read[i].text ("text") << "'";
    EXPECT_NEAR (read[6].number ("value"), 440.0, 1.0e-3);
    EXPECT_DOUBLE_EQ (read[7].number ("value"), 1.0);
}
} // namespace
} // namespace ombrex::test
