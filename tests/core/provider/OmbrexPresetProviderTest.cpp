/*
 * Tests the CLAP preset-discovery provider made by createOmbrexPresetProvider by calling it
 * through the same C function tables a host would use. A Recorder owns both the indexer table and
 * the metadata receiver table. Their callbacks flatten each report into a string and append it to
 * a vector, so a test can check a whole call sequence with one EXPECT_EQ. The fixture creates the
 * provider against the recorder's indexer in SetUp and destroys it in TearDown. init reports the
 * file type and locations to the indexer, and get_metadata reports one file to the receiver. Files
 * are written under presetsRootFolder(), and whether they sit under Factory or User decides the
 * flags reported.
 */
#include "core/provider/OmbrexPresetProvider.h"
#include "core/state/SafeXml.h"
#include "core/presetfiles/PresetsFolder.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
/** What an indexer and a metadata receiver were told, recorded in order. */
struct Recorder
{
    Recorder() = default;
    // A copy would keep the original's `this` in indexer_data and receiver_data, so its callbacks
    // would write into the source object's vectors.
    Recorder (const Recorder&) = delete; // the records below point at this object

    std::vector<std::string> fileTypes; // "name|description|extension"
    std::vector<std::string> locations; // "flags|name|kind|location"
    // Returned from declare_filetype; setting it false makes the provider's init fail before any
    // location is declared.
    bool acceptFileType = true;
    // Returned from begin_preset; false makes the provider stop before reporting the plugin id,
    // flags or features.
    bool acceptPreset = true;

    std::vector<std::string> errors;
    std::vector<std::string> presets; // "name|load key"
    std::vector<std::string> pluginIds; // "abi|id"
    std::vector<std::string> creators;
    std::vector<uint32_t> flags;
    std::vector<std::string> features;

    // Clears only the receiver-side records: fileTypes and locations are filled by init alone,
    // while each get_metadata call in a loop must be checked on its own.
    void clearReports()
    {
        errors.clear();
        presets.clear();
        pluginIds.clear();
        creators.clear();
        flags.clear();
        features.clear();
    }

    // Recovers the Recorder from the opaque pointer set to `this` in the tables below, so it is
    // valid only while this object stays at the same address.
    static Recorder& of (const clap_preset_discovery_indexer_t* i) { return *static_cast<Recorder*> (i->indexer_data); }
    static Recorder& of (const clap_preset_discovery_metadata_receiver_t* r)
    {
        return *static_cast<Recorder*> (r->receiver_data);
    }

    // Fields follow the CLAP struct order: version, name, vendor, url, version string, data, then
    // callbacks. Soundpacks are accepted unrecorded, and get_extension offers the provider no
    // indexer extensions.
    clap_preset_discovery_indexer_t indexer {
        {}, "test indexer", "test", "", "1", this,
        [] (const clap_preset_discovery_indexer_t* i, const clap_preset_discovery_filetype_t* t) {
            of (i).fileTypes.push_back (std::string (t->name) + "|" + t->description + "|" + t->file_extension);
            return of (i).acceptFileType;
        },
        [] (const clap_preset_discovery_indexer_t* i, const clap_preset_discovery_location_t* l) {
            // Flags and kind are recorded as numbers, e.g. "1|Ombrex Factory|0|/path/Factory",
            // where kind 0 is CLAP_PRESET_DISCOVERY_LOCATION_FILE.
            of (i).locations.push_back (std::to_string (l->flags) + "|" + l->name + "|" + std::to_string (l->kind) + "|"
                                        + l->location);
            return true;
        },
        [] (const clap_preset_discovery_indexer_t*, const clap_preset_discovery_soundpack_t*) { return true; },
        [] (const clap_preset_discovery_indexer_t*, const char*) -> const void* { return nullptr; },
    };

    // Receiver callbacks in CLAP order; soundpack id, description, timestamps and extra info are
    // accepted and ignored, since no test checks them.
    clap_preset_discovery_metadata_receiver_t receiver {
        this,
        [] (const clap_preset_discovery_metadata_receiver_t* r, int32_t code, const char* message) {
            // Recorded as "code|message", so a test can check the error code along with the text.
            of (r).errors.push_back (std::to_string (code) + "|" + message);
        },
        [] (const clap_preset_discovery_metadata_receiver_t* r, const char* name, const char* loadKey) {
            of (r).presets.push_back (std::string (name) + "|" + loadKey);
            return of (r).acceptPreset;
        },
        [] (const clap_preset_discovery_metadata_receiver_t* r, const clap_universal_plugin_id_t* id) {
            of (r).pluginIds.push_back (std::string (id->abi) + "|" + id->id);
        },
        [] (const clap_preset_discovery_metadata_receiver_t*, const char*) {},
        [] (const clap_preset_discovery_metadata_receiver_t* r, uint32_t f) { of (r).flags.push_back (f); },
        [] (const clap_preset_discovery_metadata_receiver_t* r, const char* c) { of (r).creators.push_back (c); },
        [] (const clap_preset_discovery_metadata_receiver_t*, const char*) {},
        [] (const clap_preset_discovery_metadata_receiver_t*, clap_timestamp, clap_timestamp) {},
        [] (const clap_preset_discovery_metadata_receiver_t* r, const char* f) { of (r).features.push_back (f); },
        [] (const clap_preset_discovery_metadata_receiver_t*, const char*, const char*) {},
    };
};

class OmbrexPresetProviderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets a fresh provider bound to this recorder's indexer, so init reports land
        // in recorder.fileTypes and recorder.locations.
        provider = createOmbrexPresetProvider (&recorder.indexer);
        ASSERT_NE (provider, nullptr);
    }

    void TearDown() override { provider->destroy (provider); }

    // Asks for metadata on one absolute file path and returns the provider's verdict, with all
    // reports going to recorder.receiver.
    bool describe (const juce::File& file)
    {
        return provider->get_metadata (provider, CLAP_PRESET_DISCOVERY_LOCATION_FILE,
                                       file.getFullPathName().toRawUTF8(), &recorder.receiver);
    }

    static juce::File root() { return presetsRootFolder(); }

    // Creates missing parent folders first; uses EXPECT rather than ASSERT so it can return the
    // file inside expressions.
    static juce::File write (const juce::String& relativePath, const juce::String& text)
    {
        auto file = root().getChildFile (relativePath);
        EXPECT_TRUE (file.getParentDirectory().createDirectory());
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    Recorder recorder;
    const clap_preset_discovery_provider_t* provider = nullptr;
};

// A well-formed preset whose PresetName gives the reported name.
const juce::String zoneBells = "<?xml version=\"1.0\"?>\n<OmbrexSettings PresetName=\"Zone Bells\" Version=\"65536\"/>";
} // namespace

// A host that indexes before any instance has run finds the factory content, installed as a
// new instance installs it, and both folders declared.
TEST_F (OmbrexPresetProviderTest, OnAFreshHomeInitInstallsTheFactoryPresetsAndDeclaresBothFolders)
{
    // The presets root must not exist yet, so init itself has to create and fill it.
    ASSERT_FALSE (root().exists());
    EXPECT_EQ (provider->desc->id, std::string ("com.velloran.Ombrex.preset-provider"));
    ASSERT_TRUE (provider->init (provider));

    EXPECT_EQ (recorder.fileTypes, (std::vector<std::string> { "Ombrex Preset|Velloran Ombrex preset|vlpreset" }));
    const auto base = root().getFullPathName().toStdString();
    // Flag 1 marks factory content and 2 user content, per CLAP; both locations are folders (kind
    // 0) under the root.
    EXPECT_EQ (recorder.locations, (std::vector<std::string> { "1|Ombrex Factory|0|" + base + "/Factory",
                                                               "2|Ombrex User|0|" + base + "/User" }));
    // Counts recursively across the category subfolders, so the 100 factory presets are installed
    // whole.
    EXPECT_EQ (root().getChildFile ("Factory").findChildFiles (juce::File::findFiles, true, "*.vlpreset").size(), 100);
    EXPECT_TRUE (root().getChildFile ("User/Default.vlpreset").existsAsFile());
    EXPECT_TRUE (describe (root().getChildFile ("Factory/PERC/Zone Bells.vlpreset")));
}

// Where the presets folder cannot be made, no folder is declared; files there are unreadable.
TEST (OmbrexPresetProvider, DeclaresNoFolderThatDoesNotExist)
{
    // A regular file stands where the data home folder would be, so no folder can be created
    // beneath it.
    const juce::File blocker (juce::String (ombrex::test::makeTempFolder ("blocked")) + "/file");
    ASSERT_TRUE (blocker.replaceWithText ("a file where a folder would go"));
    const ombrex::test::ScopedEnvironmentVariable dataHome ("XDG_DATA_HOME", blocker.getFullPathName().toRawUTF8());

    Recorder recorder;
    const auto* provider = createOmbrexPresetProvider (&recorder.indexer);
    ASSERT_TRUE (provider->init (provider));
    EXPECT_EQ (recorder.fileTypes.size(), 1u);
    // init still succeeds and declares the file type; only the folder declarations are dropped.
    EXPECT_TRUE (recorder.locations.empty());

    const auto missing = presetsRootFolder().getChildFile ("Factory/PERC/Zone Bells.vlpreset").getFullPathName();
    EXPECT_FALSE (
        provider->get_metadata (provider, CLAP_PRESET_DISCOVERY_LOCATION_FILE, missing.toRawUTF8(), &recorder.receiver));
    // A file under the uncreatable root fails to read, and the provider reports error code 0
    // before returning false.
    EXPECT_EQ (recorder.errors, (std::vector<std::string> { "0|Ombrex: preset file could not be read" }));
    provider->destroy (provider);
}

TEST_F (OmbrexPresetProviderTest, InitFailsWhenTheIndexerRefusesTheFileType)
{
    recorder.acceptFileType = false;
    // A refused file type ends init at once, before any location is declared.
    EXPECT_FALSE (provider->init (provider));
    EXPECT_TRUE (recorder.locations.empty());
}

TEST_F (OmbrexPresetProviderTest, DescribesEachPresetFile)
{
    // Repeats the 6-byte "<Pad/>" maxXmlFileBytes/6+1 times, so the body alone passes the size
    // limit; the expected name "Big" shows an oversized file falls back to its file stem without
    // an error.
    const juce::String bigDocument = "<OmbrexSettings PresetName=\"Big Doc\">"
                                     + juce::String::repeatedString ("<Pad/>", (int) vl::maxXmlFileBytes / 6 + 1)
                                     + "</OmbrexSettings>";
    struct Case
    {
        const char* path;
        juce::String content;
        const char* name;
        uint32_t flags;
        const char* category; // null: none
    };
    // Name rules as traced: lowercase presetName beats PresetName, an empty presetName falls back
    // to the stem rather than PresetName, and unparseable or attribute-less files use the stem.
    // The root tag is not checked, the extension matches in any case, and inner dots stay in the
    // stem. A backslash splits the name. The category comes from a recognised folder name in any
    // case (FX gives sound-effect). Other folders give none, and a file directly in the root gets
    // the factory flag.
    const Case cases[] = {
        { "Factory/PERC/Zone Bells.vlpreset", zoneBells, "Zone Bells", 1, "percussion" },
        { "Factory/BASS/Deep.vlpreset", "<OmbrexSettings presetName=\"Lower Case Wins\" PresetName=\"Upper\"/>",
          "Lower Case Wins", 1, "bass" },
        { "Factory/lead/Thin.vlpreset", "<OmbrexSettings PresetName=\"Thin Lead\"/>", "Thin Lead", 1, "lead" },
        { "Factory/PAD/Wide.vlpreset", "<OmbrexSettings/>", "Wide", 1, "pad" },
        { "Factory/FX/Boom.vlpreset", "<Anything PresetName=\"Boom!\"/>", "Boom!", 1, "sound-effect" },
        { "Factory/LEAD/Empty Name.vlpreset", "<OmbrexSettings presetName=\"\" PresetName=\"Not This\"/>",
          "Empty Name", 1, "lead" },
        { "Factory/LEAD/Broken.vlpreset", "<OmbrexSettings PresetName=\"Cut Short\"><Parameters>", "Broken", 1, "lead" },
        { "Factory/LEAD/Big.vlpreset", bigDocument, "Big", 1, "lead" },
        { "Factory/LEAD/Capitals.VLPRESET", "<OmbrexSettings/>", "Capitals", 1, "lead" },
        { "Factory/LEAD/Two.Dots.vlpreset", "<OmbrexSettings/>", "Two.Dots", 1, "lead" },
        { "Factory/LEAD/Back\\Slash.vlpreset", "<OmbrexSettings/>", "Slash", 1, "lead" },
        { "Factory/Other/Plain.vlpreset", "<OmbrexSettings/>", "Plain", 1, nullptr },
        { "User/My Stuff/Mine.vlpreset", "<OmbrexSettings PresetName=\"Mine\"/>", "Mine", 2, nullptr },
        { "User/bass/Low.vlpreset", "<OmbrexSettings/>", "Low", 2, "bass" },
        { "User/a/b/c/Deep Down.vlpreset", "<OmbrexSettings/>", "Deep Down", 2, nullptr },
        { "User.vlpreset", "<OmbrexSettings/>", "User", 1, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        // Without this, reports from earlier files would pile up and every comparison after the
        // first would fail.
        recorder.clearReports();
        const auto file = write (c.path, c.content);
        const auto path = file.getFullPathName().toStdString();

        ASSERT_TRUE (describe (file));
        EXPECT_TRUE (recorder.errors.empty());
        // The load key is the file's absolute path, exactly as given to get_metadata.
        EXPECT_EQ (recorder.presets, (std::vector<std::string> { std::string (c.name) + "|" + path }));
        EXPECT_EQ (recorder.pluginIds, (std::vector<std::string> { "clap|com.velloran.Ombrex" }));
        EXPECT_EQ (recorder.creators, (std::vector<std::string> { "Velloran, Inc." }));
        EXPECT_EQ (recorder.flags, (std::vector<uint32_t> { c.flags }));

        // Every preset carries these two features, followed by its category when it has one.
        std::vector<std::string> features { "instrument", "synthesizer" };
        if (c.category != nullptr)
            features.push_back (c.category);
        EXPECT_EQ (recorder.features, features);
    }
}

TEST_F (OmbrexPresetProviderTest, RefusesWhatIsNotAPresetFile)
{
    // A folder with the preset extension, so the extension alone cannot decide.
    const auto folder = root().getChildFile ("Factory/LEAD/Folder.vlpreset");
    ASSERT_TRUE (folder.createDirectory());
    const auto text = write ("Factory/LEAD/notes.txt", "<OmbrexSettings/>");
    const auto preset = write ("Factory/LEAD/Good.vlpreset", zoneBells);
    const auto fifo = root().getChildFile ("Factory/LEAD/Fifo.vlpreset");
    // A FIFO would block any reader, so the provider must refuse it without opening it.
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto zero = root().getChildFile ("Factory/LEAD/Zero.vlpreset");
    // A link to a device that never ends; reading it whole would not finish.
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (zero, false));
    // Import staging folders hold half-extracted packs and must not be indexed.
    const auto staged = write ("User/.importing(2)/Pack/Staged.vlpreset", zoneBells);

    struct Case
    {
        const char* what;
        uint32_t kind;
        const char* location;
        bool withReceiver;
        bool reportsError;
    };
    const std::string folderPath = folder.getFullPathName().toStdString();
    const std::string missingPath = root().getChildFile ("Factory/LEAD/Missing.vlpreset").getFullPathName().toStdString();
    const std::string textPath = text.getFullPathName().toStdString();
    const std::string presetPath = preset.getFullPathName().toStdString();
    const std::string fifoPath = fifo.getFullPathName().toStdString();
    const std::string zeroPath = zero.getFullPathName().toStdString();
    const std::string stagedPath = staged.getFullPathName().toStdString();
    // Paths that look like presets but cannot be read report one error. Wrong extensions, staging
    // folders, other location kinds, a null location and a null receiver are refused silently.
    const Case cases[] = {
        { "a folder", CLAP_PRESET_DISCOVERY_LOCATION_FILE, folderPath.c_str(), true, true },
        { "a missing file", CLAP_PRESET_DISCOVERY_LOCATION_FILE, missingPath.c_str(), true, true },
        { "a FIFO, never read", CLAP_PRESET_DISCOVERY_LOCATION_FILE, fifoPath.c_str(), true, true },
        { "a link to a device", CLAP_PRESET_DISCOVERY_LOCATION_FILE, zeroPath.c_str(), true, true },
        { "a relative path", CLAP_PRESET_DISCOVERY_LOCATION_FILE, "Factory/LEAD/Good.vlpreset", true, true },
        { "a relative path with another extension", CLAP_PRESET_DISCOVERY_LOCATION_FILE, "LEAD/notes.txt", true, false },
        { "another extension", CLAP_PRESET_DISCOVERY_LOCATION_FILE, textPath.c_str(), true, false },
        { "a preset in an import's staging folder", CLAP_PRESET_DISCOVERY_LOCATION_FILE, stagedPath.c_str(), true, false },
        { "another location kind", CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, presetPath.c_str(), true, false },
        { "no location", CLAP_PRESET_DISCOVERY_LOCATION_FILE, nullptr, true, false },
        { "no receiver", CLAP_PRESET_DISCOVERY_LOCATION_FILE, presetPath.c_str(), false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        recorder.clearReports();
        // Every case returns false, with a null receiver passed where the case says so.
        EXPECT_FALSE (provider->get_metadata (provider, c.kind, c.location, c.withReceiver ? &recorder.receiver : nullptr));
        EXPECT_EQ (recorder.errors.size(), c.reportsError ? 1u : 0u);
        // begin_preset is never reached for any refused input.
        EXPECT_TRUE (recorder.presets.empty());
    }
}

TEST_F (OmbrexPresetProviderTest, StopsWhenTheReceiverRefusesThePreset)
{
    recorder.acceptPreset = false;
    // Refusal at begin_preset makes get_metadata return false after the one begin_preset call,
    // with no plugin id, flags or features reported.
    EXPECT_FALSE (describe (write ("Factory/PERC/Zone Bells.vlpreset", zoneBells)));
    EXPECT_EQ (recorder.presets.size(), 1u);
    EXPECT_TRUE (recorder.pluginIds.empty());
    EXPECT_TRUE (recorder.flags.empty());
    EXPECT_TRUE (recorder.features.empty());
}
