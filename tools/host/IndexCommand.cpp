/*
 * Lists the presets that a plug-in library's preset-discovery providers can find, printing one
 * record for each provider, file type, location, soundpack, preset, error and unindexed file.
 * runIndex opens the library, finds the discovery factory under its main id or its compat id, and
 * hands each descriptor to indexWith. indexWith creates the provider with an indexer whose
 * callbacks collect the file types and locations the provider declares during init. It then walks
 * the matching files of each file location and asks the provider for their metadata through a
 * receiver. The receiver fills one PresetRecord per provider, and each preset is printed when the
 * next one begins or when its file is done. The exit status is 1 if any provider fails to create
 * or init.
 */
#include "tools/host/Commands.h"
#include "tools/host/Output.h"
#include "platform/clap/abi/Clap.h"
#include "tools/host/PluginLibrary.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

namespace ombrex::host
{
namespace
{
/** What one provider declared while it was initialised. */
struct Declarations
{
    // Filled by declare_filetype. An empty entry makes matchesExtension accept any file.
    std::vector<std::string> extensions; // lower case, without the dot
    struct Location
    {
        uint32_t flags;
        std::string name;
        uint32_t kind;
        std::string location;
    };
    // Collected by declare_location. indexWith walks only the entries of file kind.
    std::vector<Location> locations;
};

/** The metadata of the preset being reported, printed when the next one begins or at the end. */
struct PresetRecord
{
    // True from begin_preset until the flush that prints the preset, so each preset is printed
    // once and a second flush does nothing.
    bool open = false;
    std::string name, key, file, location;
    std::vector<std::string> pluginIds, creators, features;
    uint32_t flags = 0;
    // count and errors are never cleared by begin_preset, so they add up over every file of one
    // provider and indexWith reports them as that provider's totals.
    int count = 0;
    int errors = 0;

    static std::string joined (const std::vector<std::string>& items)
    {
        std::string out;
        for (const auto& i : items)
            out += (out.empty() ? "" : ",") + i;
        return out;
    }

    void flush()
    {
        if (! open)
            return;
        printRecord ("preset name=" + quote (name) + " key=" + quote (key) + " file=" + quote (file)
                     + " location=" + quote (location) + " plugins=" + quote (joined (pluginIds))
                     + " creators=" + quote (joined (creators)) + " flags=" + std::to_string (flags)
                     + " features=" + quote (joined (features)));
        open = false;
    }
};

std::string lower (std::string s)
{
    // Goes through unsigned char because std::tolower is undefined for negative char values.
    std::transform (s.begin(), s.end(), s.begin(), [] (unsigned char c) { return char (std::tolower (c)); });
    return s;
}

PresetRecord& recordOf (const clap_preset_discovery_metadata_receiver_t* r)
{
    // receiver_data is set by makeReceiver to the PresetRecord, so that record must outlive every
    // call made through the receiver.
    return *static_cast<PresetRecord*> (r->receiver_data);
}

clap_preset_discovery_metadata_receiver_t makeReceiver (PresetRecord& record)
{
    // Each callback is a captureless lambda so it converts to a plain function pointer; all of
    // them reach their state only through receiver_data.
    clap_preset_discovery_metadata_receiver_t r {};
    r.receiver_data = &record;
    r.on_error = [] (const clap_preset_discovery_metadata_receiver_t* rc, int32_t osError, const char* message) {
        auto& rec = recordOf (rc);
        // Counts the error but leaves any open preset open, so the preset is still printed later.
        ++rec.errors;
        printRecord ("error file=" + quote (rec.file) + " os-error=" + std::to_string (osError)
                     + " message=" + quote (textOrEmpty (message)));
    };
    r.begin_preset = [] (const clap_preset_discovery_metadata_receiver_t* rc, const char* name, const char* key) {
        auto& rec = recordOf (rc);
        // Prints the previous preset of the same file before its fields are overwritten.
        rec.flush();
        rec.open = true;
        ++rec.count;
        rec.name = textOrEmpty (name);
        rec.key = textOrEmpty (key);
        rec.pluginIds.clear();
        rec.creators.clear();
        rec.features.clear();
        rec.flags = 0;
        // Returning true tells the provider to go on sending metadata for this preset.
        return true;
    };
    r.add_plugin_id = [] (const clap_preset_discovery_metadata_receiver_t* rc, const clap_universal_plugin_id_t* id) {
        if (id != nullptr)
            recordOf (rc).pluginIds.push_back (std::string (textOrEmpty (id->abi)) + ":" + textOrEmpty (id->id));
    };
    // Soundpack id, description, timestamps and extra info are accepted but not recorded.
    r.set_soundpack_id = [] (const clap_preset_discovery_metadata_receiver_t*, const char*) {};
    r.set_flags = [] (const clap_preset_discovery_metadata_receiver_t* rc, uint32_t flags) { recordOf (rc).flags = flags; };
    r.add_creator = [] (const clap_preset_discovery_metadata_receiver_t* rc, const char* creator) {
        recordOf (rc).creators.push_back (textOrEmpty (creator));
    };
    r.set_description = [] (const clap_preset_discovery_metadata_receiver_t*, const char*) {};
    r.set_timestamps = [] (const clap_preset_discovery_metadata_receiver_t*, clap_timestamp, clap_timestamp) {};
    r.add_feature = [] (const clap_preset_discovery_metadata_receiver_t* rc, const char* feature) {
        recordOf (rc).features.push_back (textOrEmpty (feature));
    };
    r.add_extra_info = [] (const clap_preset_discovery_metadata_receiver_t*, const char*, const char*) {};
    return r;
}

clap_preset_discovery_indexer_t makeIndexer (Declarations& declared)
{
    clap_preset_discovery_indexer_t ix {};
    ix.clap_version = CLAP_VERSION_INIT;
    ix.name = "ombrex-host";
    ix.vendor = "Velloran, Inc.";
    ix.url = "";
    ix.version = "1.0.0";
    // The declare callbacks run while the provider initialises and write into the Declarations
    // owned by indexWith.
    ix.indexer_data = &declared;
    ix.declare_filetype = [] (const clap_preset_discovery_indexer_t* i, const clap_preset_discovery_filetype_t* ft) {
        if (ft == nullptr)
            return false;
        printRecord ("filetype name=" + quote (textOrEmpty (ft->name)) + " description="
                     + quote (textOrEmpty (ft->description)) + " extension=" + quote (textOrEmpty (ft->file_extension)));
        // Stored in lower case so that matching file extensions ignores case.
        static_cast<Declarations*> (i->indexer_data)->extensions.push_back (lower (textOrEmpty (ft->file_extension)));
        return true;
    };
    ix.declare_location = [] (const clap_preset_discovery_indexer_t* i, const clap_preset_discovery_location_t* loc) {
        if (loc == nullptr)
            return false;
        printRecord ("location name=" + quote (textOrEmpty (loc->name)) + " flags=" + std::to_string (loc->flags)
                     + " kind=" + std::to_string (loc->kind) + " location=" + quote (textOrEmpty (loc->location)));
        static_cast<Declarations*> (i->indexer_data)
            ->locations.push_back ({ loc->flags, textOrEmpty (loc->name), loc->kind, textOrEmpty (loc->location) });
        return true;
    };
    ix.declare_soundpack = [] (const clap_preset_discovery_indexer_t*, const clap_preset_discovery_soundpack_t* sp) {
        if (sp != nullptr)
            printRecord ("soundpack id=" + quote (textOrEmpty (sp->id)) + " name=" + quote (textOrEmpty (sp->name)));
        // A null soundpack is declined with false.
        return sp != nullptr;
    };
    // The indexer offers no extensions to the provider.
    ix.get_extension = [] (const clap_preset_discovery_indexer_t*, const char*) -> const void* { return nullptr; };
    return ix;
}

bool matchesExtension (const std::filesystem::path& file, const std::vector<std::string>& extensions)
{
    // An empty extension in a file type stands for every file.
    const std::string ext = lower (file.extension().string());
    for (const auto& e : extensions)
        if (e.empty() || ext == "." + e)
            return true;
    return false;
}

/** The files of a declared file location: the file itself, or every matching file below
    the folder, in sorted order. */
std::vector<std::filesystem::path> filesOf (const std::string& location, const std::vector<std::string>& extensions)
{
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // The error-code overloads do not throw, so a missing or unreadable location just yields an
    // empty list.
    if (std::filesystem::is_regular_file (location, ec))
        return { location };
    if (! std::filesystem::is_directory (location, ec))
        return files;
    // skip_permission_denied steps over folders that cannot be opened; any other error ends the
    // walk and keeps the files found so far.
    for (auto it = std::filesystem::recursive_directory_iterator (location,
                                                                  std::filesystem::directory_options::skip_permission_denied,
                                                                  ec);
         ! ec && it != std::filesystem::recursive_directory_iterator(); it.increment (ec))
        if (! it->is_directory (ec) && matchesExtension (it->path(), extensions))
            files.push_back (it->path());
    // Sorting makes the output order independent of the order in which the directory is
    // enumerated.
    std::sort (files.begin(), files.end());
    return files;
}

/** Runs one provider; returns the number of presets reported. */
int indexWith (const clap_preset_discovery_factory_t& factory, const clap_preset_discovery_provider_descriptor_t& desc,
               bool& ok)
{
    printRecord ("provider id=" + quote (textOrEmpty (desc.id)) + " name=" + quote (textOrEmpty (desc.name))
                 + " vendor=" + quote (textOrEmpty (desc.vendor)) + " clap-version=" + versionText (desc.clap_version));
    Declarations declared;
    const auto indexer = makeIndexer (declared);
    // The indexer lives on this function's stack, so the provider may use it only until destroy is
    // called below.
    const auto* provider = factory.create (&factory, &indexer, desc.id);
    // All three entry points are called below. A provider that lacks any of them is destroyed if
    // it can be, and reported as a create failure.
    if (provider == nullptr || provider->init == nullptr || provider->destroy == nullptr
        || provider->get_metadata == nullptr)
    {
        if (provider != nullptr && provider->destroy != nullptr)
            provider->destroy (provider);
        printRecord ("provider-failed id=" + quote (textOrEmpty (desc.id)) + " reason=\"create\"");
        // ok is only ever cleared, never set again, so a single failing provider makes the whole
        // run exit with 1.
        ok = false;
        return 0;
    }
    // The provider declares its file types and locations during init, so declared stays empty
    // until this returns true.
    if (! provider->init (provider))
    {
        provider->destroy (provider);
        printRecord ("provider-failed id=" + quote (textOrEmpty (desc.id)) + " reason=\"init\"");
        ok = false;
        return 0;
    }

    // A fresh record for each provider keeps count and errors per provider.
    PresetRecord record;
    const auto receiver = makeReceiver (record);
    for (const auto& loc : declared.locations)
    {
        // Locations of any kind other than file are skipped.
        if (loc.kind != CLAP_PRESET_DISCOVERY_LOCATION_FILE)
            continue;
        for (const auto& file : filesOf (loc.location, declared.extensions))
        {
            // Set before get_metadata so that on_error and flush name the file currently being
            // read.
            record.file = file.string();
            record.location = loc.name;
            if (! provider->get_metadata (provider, CLAP_PRESET_DISCOVERY_LOCATION_FILE, file.c_str(), &receiver))
            {
                // A preset begun before the failure is printed first, then the not-indexed line.
                record.flush();
                printRecord ("not-indexed file=" + quote (file.string()));
            }
            // Prints the file's last preset now; otherwise the next file would overwrite
            // record.file and the preset would be printed under that file's name.
            record.flush();
        }
    }
    provider->destroy (provider);
    printRecord ("indexed provider=" + quote (textOrEmpty (desc.id)) + " presets=" + std::to_string (record.count)
                 + " errors=" + std::to_string (record.errors));
    return record.count;
}
} // namespace

int runIndex (const Options& options)
{
    std::string error;
    auto library = PluginLibrary::open (options.pluginPath, error);
    if (library == nullptr)
        return fail (error);

    const auto* factory
        = static_cast<const clap_preset_discovery_factory_t*> (library->factory (CLAP_PRESET_DISCOVERY_FACTORY_ID));
    // The compat id is tried only when the main id gives no factory.
    if (factory == nullptr)
        factory = static_cast<const clap_preset_discovery_factory_t*> (library->factory (
                                                                           CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT));
    if (factory == nullptr || factory->count == nullptr || factory->get_descriptor == nullptr || factory->create == nullptr)
        return fail ("the library has no usable preset-discovery factory");

    bool ok = true;
    int total = 0;
    // The summary uses this count, which includes descriptors skipped below, so it can exceed the
    // number of providers actually indexed.
    const uint32_t count = factory->count (factory);
    for (uint32_t i = 0; i < count; ++i)
        if (const auto* desc = factory->get_descriptor (factory, i); desc != nullptr && desc->id != nullptr)
            total += indexWith (*factory, *desc, ok);
    printRecord ("summary providers=" + std::to_string (count) + " presets=" + std::to_string (total));
    return ok ? 0 : 1;
}
} // namespace ombrex::host
