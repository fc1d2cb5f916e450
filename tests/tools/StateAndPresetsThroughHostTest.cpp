// Host state, preset loading, preset indexing and the remote-control pages of the built
// plug-in, through the test host.
#include "tests/tools/IntegrationSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace ombrex::test
{
namespace
{
// Gathers the value records into a map keyed by parameter name. A repeated name keeps its last
// value, and a missing or non-numeric value becomes NaN.
std::map<std::string, double> valuesOf (const std::string& output)
{
    std::map<std::string, double> values;
    for (const auto& v : recordsOf (output, "value"))
        values[v.text ("name")] = v.number ("value");
    return values;
}

// Reads the whole file in binary mode, so the state comparison is byte for byte. A file that
// cannot be opened yields an empty string.
std::string readText (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void expectNear (double actual, double expected, const std::string& name)
{
    // A relative tolerance of 1e-4, with a floor of 1e-4 for values up to 1. Cutoff 523.25 allows
    // 0.052, and Voices 1 allows 0.0001.
    EXPECT_NEAR (actual, expected, 1e-4 * std::max (1.0, std::fabs (expected))) << name;
}

TEST (StateThroughHost, SavedStateRestoresTheSameValues)
{
    installFactoryContent();
    const std::string folder = makeTempFolder ("state");
    const std::string first = folder + "/first.state", second = folder + "/second.state";
    // Values are set at 0 s and at 0.1 s inside the 0.2 s render. The saved state must therefore
    // hold the values in force at the end, including those changed partway through.
    const auto played = runHost ({ "render", ombrexPath(), "--out", folder + "/x.wav", "--seconds", "0.2",
                                   "--param", "t=0,id=Cutoff,value=523.25", "--param", "t=0,id=Voices,value=1",
                                   "--param", "t=0,id=LFO Rate,value=0.625", "--param", "t=0.1,id=Volume,value=0.5",
                                   "--param", "t=0.1,id=Sub Type,value=2", "--state-out", first });
    expectCleanRun (played);

    // A separate process loads the saved file and saves it again, so only the file carries
    // anything over from the first run.
    const auto restored = runHost ({ "state", ombrexPath(), "--load", first, "--save", second });
    expectCleanRun (restored);
    const auto values = valuesOf (restored.output);
    // All 42 parameters must come back, not only the five that were changed.
    ASSERT_EQ (values.size(), 42u);
    expectNear (values.at ("Cutoff"), 523.25, "Cutoff");
    expectNear (values.at ("Voices"), 1, "Voices");
    expectNear (values.at ("LFO Rate"), 0.625, "LFO Rate");
    expectNear (values.at ("Volume"), 0.5, "Volume");
    expectNear (values.at ("Sub Type"), 2, "Sub Type");

    // Saving the restored instance gives the same state again, editor size included.
    EXPECT_EQ (readText (first), readText (second));
    // This guards the equality above, since two missing or empty files would also compare equal.
    EXPECT_FALSE (readText (first).empty());
}

/** The PARAM values of a preset file, by id. */
std::map<std::string, double> presetValues (const std::string& path)
{
    std::map<std::string, double> values;
    const std::string text = readText (path);
    // Matches each self-closing PARAM element that has id before value. An element written
    // differently is not counted, so the size check below would fail.
    const std::regex param (R"re(<PARAM id="([^"]+)" value="([^"]+)"\s*/>)re");
    for (auto it = std::sregex_iterator (text.begin(), text.end(), param); it != std::sregex_iterator(); ++it)
        values[(*it)[1]] = std::stod ((*it)[2]);
    return values;
}

TEST (PresetsThroughHost, LoadingAPresetByPathSetsItsValues)
{
    const std::string root = installFactoryContent();
    for (const char* preset : { "Factory/LEAD/Blipvert", "Factory/PERC/Zone Bells" })
    {
        SCOPED_TRACE (preset);
        const std::string path = root + "/" + preset + ".vlpreset";
        const auto expected = presetValues (path);
        // A full preset holds one value for each of the 42 parameters.
        ASSERT_EQ (expected.size(), 42u) << path;

        // Each preset is loaded twice: by its name relative to the presets folder and by its
        // absolute path. Both must give the same values.
        for (const std::string& given : { std::string (preset), path })
        {
            const auto r = runHost ({ "state", ombrexPath(), "--preset", given });
            expectCleanRun (r);
            const auto values = valuesOf (r.output);
            // The PARAM ids serve as keys for at(), so each one must match a name the host prints;
            // an unknown id throws.
            for (const auto& [name, value] : expected)
                expectNear (values.at (name), value, name);
        }
    }
}

TEST (PresetsThroughHost, EveryFactoryPresetPlaysThePhraseAudiblyAndUnclipped)
{
    const std::string root = installFactoryContent();
    const std::string out = makeTempFolder ("phrases");
    std::vector<std::string> presets;
    // Walks every subfolder of Factory and keeps only the .vlpreset files.
    for (const auto& entry : std::filesystem::recursive_directory_iterator (root + "/Factory"))
        if (entry.path().extension() == ".vlpreset")
            presets.push_back (entry.path().string());
    // 100 factory presets, which the indexer test divides into 20 in each of five categories.
    ASSERT_EQ (presets.size(), 100u);
    {
        // The inner block closes the stream, flushing the list before xargs reads it.
        std::ofstream list (out + "/list");
        for (const auto& p : presets)
            list << p << "\n";
    }

    // Eight renders at a time; each writes what the host printed and its exit status.
    const auto r = runCommand ("xargs -P 8 -d '\\n' -I{} sh -c "
                               + shellQuote ("name=\"$3/$(basename \"$2\" .vlpreset)\"; "
                                             "\"$0\" render \"$1\" --preset \"$2\" "
                                             "--phrase demo --format pcm24 --out \"$name.wav\" > \"$name.txt\" 2>&1; "
                                             "echo \"exit=$?\" >> \"$name.txt\"")
                               + " " + shellQuote (hostPath()) + " " + shellQuote (ombrexPath()) + " {} "
                               + shellQuote (out) + " < " + shellQuote (out + "/list"));
    // Inside sh -c, $0 is the host, $1 the plug-in, $2 the preset line and $3 the output folder.
    // -d '\n' keeps names with spaces whole. Each command ends with echo, so a failed render does
    // not fail xargs; the failures are read from each .txt file below.
    ASSERT_EQ (r.exitCode, 0) << r.output;

    for (const auto& preset : presets)
    {
        SCOPED_TRACE (preset);
        // The .txt name is the preset's stem, matching basename "$2" .vlpreset in the script.
        const std::string printed = readText (out + "/" + std::filesystem::path (preset).stem().string() + ".txt");
        EXPECT_NE (printed.find ("exit=0"), std::string::npos) << printed;
        const auto rendered = recordsOf (printed, "rendered");
        ASSERT_EQ (rendered.size(), 1u) << printed;
        EXPECT_EQ (rendered[0].text ("nonfinite"), "0");
        // A peak below 0 dBFS means the phrase never clips, and an RMS above -60 dBFS means it is
        // audible.
        EXPECT_LT (rendered[0].number ("peak-dbfs"), 0.0);
        EXPECT_GT (rendered[0].number ("rms-dbfs"), -60.0);
    }
}

TEST (PresetsThroughHost, MissingOrBrokenPresetFilesAreReportedAsFailures)
{
    const std::string root = installFactoryContent();
    const std::string folder = makeTempFolder ("broken");
    // Each bad file fails in a different way: one ends inside an attribute, one has a well-formed
    // but foreign root element, one is a folder carrying the extension, and one exceeds the size
    // cap.
    std::ofstream (folder + "/Broken.vlpreset") << "<OmbrexSettings PresetName=\"Half";
    std::ofstream (folder + "/Foreign.vlpreset") << "<SomethingElse/>";
    std::filesystem::create_directories (folder + "/Folder.vlpreset");
    // A well-formed document, but larger than any preset: files from the host are read with a cap.
    std::ofstream (folder + "/Huge.vlpreset") << "<OmbrexSettings PresetName=\"Huge\"><!--"
                                              << std::string (17 << 20, 'x') << "--><Parameters/></OmbrexSettings>";
    // The huge file holds 17 << 20 bytes, which is 17 MiB of filler inside an XML comment. Only
    // its size can make it fail. A missing name under Factory/LEAD is the fifth case.
    for (const std::string& preset : { std::string ("Factory/LEAD/No Such Preset"), folder + "/Broken.vlpreset",
                                       folder + "/Foreign.vlpreset", folder + "/Folder.vlpreset",
                                       folder + "/Huge.vlpreset" })
    {
        SCOPED_TRACE (preset);
        const auto r = runHost ({ "state", ombrexPath(), "--preset", preset });
        // Each case must exit with code 1 and print the message, so a crash or any other exit code
        // fails.
        EXPECT_EQ (r.exitCode, 1) << r.output;
        EXPECT_NE (r.output.find ("could not load the preset"), std::string::npos) << r.output;
    }
}

TEST (PresetsThroughHost, IndexerFindsEveryPresetWithItsMetadata)
{
    const std::string root = installFactoryContent();
    // 101 is the 100 factory presets plus User/Default, which installing the content leaves in
    // place.
    const auto fresh = runHost ({ "index", ombrexPath() });
    EXPECT_EQ (fresh.exitCode, 0) << fresh.output;
    EXPECT_EQ (recordsOf (fresh.output, "preset").size(), 101u) << fresh.output;
    EXPECT_TRUE (recordsOf (fresh.output, "error").empty()) << fresh.output;

    std::filesystem::create_directories (root + "/User/bass");
    // The additions are a valid preset copied into a User subfolder, a file that is not a
    // document, and a link to a path that does not exist.
    std::filesystem::copy_file (root + "/Factory/BASS/Hyperalloy Chassis.vlpreset", root + "/User/bass/Mine.vlpreset");
    std::ofstream (root + "/User/Garbage.vlpreset") << "not a document";
    std::filesystem::create_symlink (root + "/User/gone", root + "/User/Gone.vlpreset");

    const auto r = runHost ({ "index", ombrexPath() });
    // The broken link must show up as an error record, not as a non-zero exit.
    EXPECT_EQ (r.exitCode, 0) << r.output;

    const auto providers = recordsOf (r.output, "provider");
    ASSERT_EQ (providers.size(), 1u);
    EXPECT_EQ (providers[0].text ("id"), "com.velloran.Ombrex.preset-provider");
    EXPECT_EQ (providers[0].text ("name"), "Ombrex Presets");
    EXPECT_EQ (providers[0].text ("vendor"), "Velloran, Inc.");
    const auto types = recordsOf (r.output, "filetype");
    ASSERT_EQ (types.size(), 1u);
    EXPECT_EQ (types[0].text ("name"), "Ombrex Preset");
    EXPECT_EQ (types[0].text ("description"), "Velloran Ombrex preset");
    EXPECT_EQ (types[0].text ("extension"), "vlpreset");
    const auto locations = recordsOf (r.output, "location");
    ASSERT_EQ (locations.size(), 2u);
    EXPECT_EQ (locations[0].text ("name"), "Ombrex Factory");
    // These are the CLAP preset-discovery flags: 1 is the factory-content bit and 2 the
    // user-content bit.
    EXPECT_EQ (locations[0].number ("flags"), 1);
    EXPECT_EQ (std::filesystem::path (locations[0].text ("location")), std::filesystem::path (root + "/Factory"));
    EXPECT_EQ (locations[1].text ("name"), "Ombrex User");
    EXPECT_EQ (locations[1].number ("flags"), 2);
    EXPECT_EQ (std::filesystem::path (locations[1].text ("location")), std::filesystem::path (root + "/User"));

    const std::map<std::string, std::string> categoryFeature { { "BASS", "bass" }, { "LEAD", "lead" }, { "PAD", "pad" },
                                                               { "PERC", "percussion" }, { "FX", "sound-effect" } };
    std::map<std::string, int> perCategory;
    std::map<std::string, Record> byFile;
    for (const auto& p : recordsOf (r.output, "preset"))
    {
        const std::filesystem::path file (p.text ("file"));
        // Keyed by the path relative to the presets root, for example "Factory/PERC/Zone
        // Bells.vlpreset". A file listed twice would overwrite its entry and lower the count
        // checked later.
        byFile[file.lexically_relative (root).string()] = p;
        // For a file-based preset, the load key is the file path itself.
        EXPECT_EQ (p.text ("key"), p.text ("file"));
        EXPECT_EQ (p.text ("plugins"), "clap:com.velloran.Ombrex");
        EXPECT_EQ (p.text ("creators"), "Velloran, Inc.");
        const auto features = splitList (p.text ("features"));
        ASSERT_GE (features.size(), 2u) << p.text ("file");
        EXPECT_EQ (features[0], "instrument");
        EXPECT_EQ (features[1], "synthesizer");
        if (p.text ("location") == "Ombrex Factory")
        {
            // The category is the name of the factory file's folder, for example BASS.
            // categoryFeature.at throws for any folder not in the map.
            const std::string category = file.parent_path().filename().string();
            ++perCategory[category];
            EXPECT_EQ (p.number ("flags"), 1) << file;
            ASSERT_EQ (features.size(), 3u) << file;
            EXPECT_EQ (features[2], categoryFeature.at (category)) << file;
            const std::string text = readText (file.string());
            std::smatch name;
            // The indexed name must equal the PresetName attribute read directly from the file.
            ASSERT_TRUE (std::regex_search (text, name, std::regex ("PresetName=\"([^\"]*)\""))) << file;
            EXPECT_EQ (p.text ("name"), name[1].str()) << file;
        }
        else
            EXPECT_EQ (p.number ("flags"), 2) << file;
    }
    for (const auto& [category, feature] : categoryFeature)
        EXPECT_EQ (perCategory[category], 20) << category;

    // The fresh 101, then the copy in "User/bass" and the file that does not parse (named
    // after its file); the dangling link is the one error.
    EXPECT_EQ (byFile.size(), 103u) << r.output;
    // A factory preset carries its category as a third feature, User/Default has only the two
    // common ones, and the copy in User/bass adds bass.
    EXPECT_EQ (byFile.at ("Factory/PERC/Zone Bells.vlpreset").text ("features"), "instrument,synthesizer,percussion");
    EXPECT_EQ (byFile.at ("User/Default.vlpreset").text ("features"), "instrument,synthesizer");
    EXPECT_EQ (byFile.at ("User/bass/Mine.vlpreset").text ("features"), "instrument,synthesizer,bass");
    // A file that does not parse is still listed, under its file stem.
    EXPECT_EQ (byFile.at ("User/Garbage.vlpreset").text ("name"), "Garbage");

    const auto errors = recordsOf (r.output, "error");
    ASSERT_EQ (errors.size(), 1u) << r.output;
    // The error names the link's own path, not its missing target.
    EXPECT_EQ (errors[0].text ("file"), root + "/User/Gone.vlpreset");
    EXPECT_EQ (errors[0].text ("message"), "Ombrex: preset file could not be read");
}

// A host's first index on a fresh home, before any instance has run: the provider installs the
// factory content as a new instance would and declares both folders. Two indexers started at
// once each list all 101 presets (one installs, the other waits for it), and the independent
// host does too.
TEST (PresetsThroughHost, AFirstIndexOnAFreshHomeFindsEveryPreset)
{
    // Collects the listed preset files into a set, so a duplicate listing does not raise the size.
    const auto presetsIn = [] (const std::string& output)
    {
        std::set<std::string> files;
        for (const auto& p : recordsOf (output, "preset"))
            files.insert (p.text ("file"));
        return files;
    };

    // The test needs a home with no presets folder yet, so it never calls installFactoryContent.
    ASSERT_FALSE (std::filesystem::exists (presetsFolder()));
    const auto outputs = makeTempFolder ("indexers");
    const auto index = shellQuote (hostPath()) + " index " + shellQuote (ombrexPath());
    // The first indexer runs in the background while the second runs in the foreground. The
    // shell's status is that of wait, so each indexer's result is judged from its output file
    // below.
    const auto both = runCommand (index + " > " + outputs + "/a.txt & " + index + " > " + outputs + "/b.txt; wait");
    ASSERT_EQ (both.exitCode, 0) << both.output;

    for (const auto* name : { "/a.txt", "/b.txt" })
    {
        const auto output = readText (outputs + name);
        EXPECT_EQ (recordsOf (output, "location").size(), 2u) << output;
        EXPECT_EQ (presetsIn (output).size(), 101u) << output;
        EXPECT_TRUE (recordsOf (output, "error").empty()) << output;
        // A given FX preset must be listed under the fresh home's presets folder, the place where
        // the install wrote it.
        EXPECT_EQ (presetsIn (output).count (presetsFolder() + "/Factory/FX/Phenomenology.vlpreset"), 1u);
    }

    if (! clapProbeAvailable())
        GTEST_SKIP() << clapProbeMissing();

    // Switches to a new temporary home, so the Python host also indexes a home that has no presets
    // folder yet.
    useFreshTempHome();
    const auto probe = runProbe ({ ombrexPath(), "index" });
    ASSERT_EQ (probe.exitCode, 0) << probe.output;
    // Counts the "path" entries ending in .vlpreset in the Python host's JSON-like output. 101 are
    // expected, with an empty errors list.
    const std::regex presetPath ("\"path\": \"[^\"]*\\.vlpreset\"");
    EXPECT_EQ (std::distance (std::sregex_iterator (probe.output.begin(), probe.output.end(), presetPath),
                              std::sregex_iterator()), 101)
        << probe.output;
    EXPECT_NE (probe.output.find ("\"errors\": []"), std::string::npos) << probe.output;
}

TEST (PresetsThroughHost, EightRemoteControlPagesNameTheirParameters)
{
    const struct
    {
        const char* name;
        // Each page has eight slots, and unused slots appear as empty items. Output therefore
        // lists three names followed by five empty ones.
        const char* parameters;
    } pages[] = {
        { "Main", "Cutoff,Resonance,Env To Cutoff,Attack,Decay,Sustain,Release,Volume" },
        { "VCO", "Range,Pulse Width,PW Mod Source,Saw Level,Pulse Level,Sub Level,Sub Type,Noise Level" },
        { "VCF", "Cutoff,Resonance,Filter Drive,Env To Cutoff,LFO To Cutoff,Key Tracking,Vel To VCF,Pre-Filter Sat" },
        { "ENV / VCA", "Attack,Decay,Sustain,Release,VCA Mode,Vel To VCA,Trigger Mode,Volume" },
        { "LFO", "LFO Rate,LFO Shape,LFO Sync,LFO Retrig,LFO Delay,LFO To Pitch,LFO To Cutoff,AT To LFO Rate" },
        { "Keyboard", "Voices,Spread,Age,Tune,Portamento,Portamento Mode,," },
        { "Aftertouch", "AT To VCF Freq,AT To VCF Mod,AT To VCO Mod,AT To LFO Rate,Vel To VCF,Vel To VCA,," },
        { "Output", "Volume,Post Dist,Tilt,,,,," },
    };
    const auto r = runHost ({ "info", ombrexPath() });
    expectCleanRun (r);
    const auto found = recordsOf (r.output, "remote-page");
    ASSERT_EQ (found.size(), std::size (pages));
    for (size_t i = 0; i < found.size(); ++i)
    {
        SCOPED_TRACE (pages[i].name);
        EXPECT_EQ (found[i].text ("name"), pages[i].name);
        EXPECT_EQ (found[i].text ("section"), "Ombrex");
        // Page ids run from 0 to 7 in listing order.
        EXPECT_EQ (found[i].number ("id"), double (i));
        // This compares the names field; the cross-host test compares the params field.
        EXPECT_EQ (found[i].text ("names"), pages[i].parameters);
    }
}
} // namespace
} // namespace ombrex::test
