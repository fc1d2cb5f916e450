// The preset-discovery provider's metadata reader, as a host's indexer calls it through
// clap_entry's preset-discovery factory: the bytes are a preset file, placed in one of the
// preset folders (chosen by the input's length, so every folder sees every kind of text).
// An existing file is always reported, exactly once, with a name that is valid UTF-8, our
// plug-in id, the flags of its folder and the features of its category.
#include "fuzz/support/FuzzSupport.h"

#include "core/presetfiles/PresetsFolder.h"

#include <string>
#include <vector>

// The plug-in's exported entry point; the provider is reached only through it, as a host reaches
// it.
extern "C" const clap_plugin_entry_t clap_entry;

using namespace ombrex::fuzz;

namespace
{
// One folder an input can be placed in, with the flags and category feature the provider must
// report for a file there.
struct Place
{
    const char* folder;
    uint32_t flags;
    const char* category; // the category feature, or null
};

// Indexed by the input length modulo four: a 6-byte input gives index 2, "User", user flags and no
// category, so its features must be exactly "instrument" and "synthesizer".
constexpr Place places[] = {
    { "Factory/PERC", CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT, "percussion" },
    { "Factory/Bass", CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT, "bass" },
    { "User", CLAP_PRESET_DISCOVERY_IS_USER_CONTENT, nullptr },
    { "User/My Stuff/pad", CLAP_PRESET_DISCOVERY_IS_USER_CONTENT, "pad" },
};

// Null fails; the byte count includes the terminating zero, so the check covers the whole string
// up to its end.
bool isValidText (const char* text)
{
    return text != nullptr && juce::CharPointer_UTF8::isValidString (text, (int) std::strlen (text) + 1);
}

/** What the provider told the receiver about one file. */
struct Report
{
    // Each counter is bumped by one receiver callback, so the run can require exactly one
    // begin_preset, add_plugin_id and set_flags and no on_error.
    int presets = 0, pluginIds = 0, flagCalls = 0, errors = 0;
    // Only the last set_flags value is kept; flagCalls shows whether there was more than one.
    uint32_t flags = 0;
    std::string name, loadKey;
    std::vector<std::string> features;

    // The callbacks follow the receiver struct's field order, from on_error to add_extra_info;
    // receiver_data points at this Report, so a copied Report's receiver would still fill the
    // original.
    clap_preset_discovery_metadata_receiver_t receiver {
        this,
        [] (const clap_preset_discovery_metadata_receiver_t* r, int32_t, const char* message)
        {
            require (isValidText (message), "on_error without a valid message");
            ++of (r).errors;
        },
        [] (const clap_preset_discovery_metadata_receiver_t* r, const char* name, const char* loadKey)
        {
            // Returning true asks the provider to go on with this preset's metadata.
            require (isValidText (name) && isValidText (loadKey), "begin_preset without valid texts");
            auto& report = of (r);
            ++report.presets;
            report.name = name;
            report.loadKey = loadKey;
            return true;
        },
        [] (const clap_preset_discovery_metadata_receiver_t* r, const clap_universal_plugin_id_t* id)
        {
            require (id != nullptr && isValidText (id->abi) && isValidText (id->id), "add_plugin_id without valid texts");
            // Runs only after the previous check passed, so neither string is built from a null
            // pointer.
            require (std::string (id->abi) == "clap" && std::string (id->id) == "com.velloran.Ombrex", "another plug-in id");
            ++of (r).pluginIds;
        },
        [] (const clap_preset_discovery_metadata_receiver_t*, const char* id)
        { require (isValidText (id), "soundpack id"); },
        [] (const clap_preset_discovery_metadata_receiver_t* r, uint32_t flags)
        {
            ++of (r).flagCalls;
            of (r).flags = flags;
        },
        [] (const clap_preset_discovery_metadata_receiver_t*, const char* creator)
        { require (isValidText (creator), "creator"); },
        [] (const clap_preset_discovery_metadata_receiver_t*, const char* text)
        { require (isValidText (text), "description"); },
        [] (const clap_preset_discovery_metadata_receiver_t*, clap_timestamp, clap_timestamp) {},
        [] (const clap_preset_discovery_metadata_receiver_t* r, const char* feature)
        {
            // Features are kept in call order, and the ordered comparison against the expected
            // list makes that order part of the check.
            require (isValidText (feature), "add_feature without a valid text");
            of (r).features.emplace_back (feature);
        },
        [] (const clap_preset_discovery_metadata_receiver_t*, const char* key, const char* value)
        { require (isValidText (key) && isValidText (value), "extra info"); },
    };

    // Recovers the Report from the receiver's receiver_data.
    static Report& of (const clap_preset_discovery_metadata_receiver_t* r)
    {
        return *static_cast<Report*> (r->receiver_data);
    }
};

// An indexer that accepts every declared file type, location and soundpack and offers no
// extension; the provider is created against it.
const clap_preset_discovery_indexer_t indexer {
    CLAP_VERSION_INIT, "ombrex fuzz indexer", "Velloran", "", "1", nullptr,
    [] (const clap_preset_discovery_indexer_t*, const clap_preset_discovery_filetype_t*) { return true; },
    [] (const clap_preset_discovery_indexer_t*, const clap_preset_discovery_location_t*) { return true; },
    [] (const clap_preset_discovery_indexer_t*, const clap_preset_discovery_soundpack_t*) { return true; },
    [] (const clap_preset_discovery_indexer_t*, const char*) -> const void* { return nullptr; },
};

const clap_preset_discovery_provider_t& provider()
{
    // Made once, on first use, and never destroyed.
    static const auto* made = []
    {
        // The entry must be initialised before get_factory is asked for a factory.
        require (clap_entry.init ("Ombrex.clap"), "clap_entry.init");
        const auto* factory = static_cast<const clap_preset_discovery_factory_t*> (
            clap_entry.get_factory (CLAP_PRESET_DISCOVERY_FACTORY_ID));
        // Exactly one provider is expected; the first descriptor's id selects it.
        require (factory != nullptr && factory->count (factory) == 1, "no preset-discovery factory");
        const auto* created = factory->create (factory, &indexer, factory->get_descriptor (factory, 0)->id);
        // The provider must be initialised before get_metadata is called.
        require (created != nullptr && created->init (created), "the provider could not be created");
        return created;
    }();
    return *made;
}
} // namespace

void ombrex::fuzz::prepareTarget()
{
    // Builds the provider before the first input, so a set-up failure shows at start-up and no run
    // pays for it.
    provider();
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto& place = places[size % std::size (places)];
    // The same file name every run, rewritten by placeFile, so each run sees only its own bytes.
    const auto file = presetsRootFolder().getChildFile (place.folder).getChildFile ("Fuzzed.vlpreset");
    placeFile (file, data, size);

    // Kept alive for c_str and compared with the reported load key.
    const auto location = file.getFullPathName().toStdString();
    // A fresh Report per run, so every counter starts at zero.
    Report report;
    const auto& p = provider();
    require (p.get_metadata (&p, CLAP_PRESET_DISCOVERY_LOCATION_FILE, location.c_str(), &report.receiver),
             "an existing preset file was not reported");

    require (report.presets == 1 && report.pluginIds == 1 && report.flagCalls == 1 && report.errors == 0,
             "a preset reported other than once");
    // The load key must be exactly the path that was passed in.
    require (! report.name.empty() && report.loadKey == location, "a preset without a name or with another load key");
    require (report.flags == place.flags, "a preset with the flags of another folder");

    // The expected features: the two shared ones first, then the folder's category last when there
    // is one.
    std::vector<std::string> features { "instrument", "synthesizer" };
    if (place.category != nullptr)
        features.emplace_back (place.category);
    require (report.features == features, "a preset with other features");
    return 0;
}
