#include "tools/host/PluginLibrary.h"

#include <dlfcn.h>
#include <filesystem>

namespace ombrex::host
{
std::unique_ptr<PluginLibrary> PluginLibrary::open (const std::string& path, std::string& error)
{
    std::error_code ec;
    const auto absolute = std::filesystem::absolute (path, ec);
    if (ec || ! std::filesystem::is_regular_file (absolute, ec))
    {
        error = "'" + path + "' is not a file";
        return nullptr;
    }

    void* handle = dlopen (absolute.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        const char* why = dlerror();
        error = "cannot load '" + path + "': " + textOrEmpty (why);
        return nullptr;
    }

    const auto* entry = static_cast<const clap_plugin_entry_t*> (dlsym (handle, "clap_entry"));
    if (entry == nullptr)
        error = "'" + path + "' exports no clap_entry";
    else if (entry->clap_version.major < 1)
        error = "clap_entry has version " + versionText (entry->clap_version) + ", which this host does not speak";
    else if (entry->init == nullptr || entry->deinit == nullptr || entry->get_factory == nullptr)
        error = "clap_entry lacks init, deinit or get_factory";
    else if (! entry->init (absolute.c_str()))
        error = "clap_entry.init returned false";
    if (! error.empty())
    {
        dlclose (handle);
        return nullptr;
    }
    return std::unique_ptr<PluginLibrary> (new PluginLibrary (absolute.string(), handle, entry));
}

PluginLibrary::PluginLibrary (std::string path, void* h, const clap_plugin_entry_t* e)
    : libraryPath (std::move (path)), handle (h), entryRecord (e)
{
}

PluginLibrary::~PluginLibrary()
{
    entryRecord->deinit();
#if ! defined (__SANITIZE_ADDRESS__) && ! defined (__SANITIZE_THREAD__)
    dlclose (handle);
#else
    // The sanitizers' leak check at exit walks every thread's dynamic TLS, and after a
    // library that pulled in TLS-using dependencies (the TLS stack under libcurl) has been
    // unloaded it sometimes reads a stale entry and aborts; ThreadSanitizer names no source
    // line for a frame of an unloaded library in a report it prints late. A sanitized host
    // keeps its plug-ins mapped until it exits.
#endif
}

const void* PluginLibrary::factory (const char* id) const
{
    return entryRecord->get_factory (id);
}

const clap_plugin_factory_t* PluginLibrary::pluginFactory() const
{
    const auto* f = static_cast<const clap_plugin_factory_t*> (factory (CLAP_PLUGIN_FACTORY_ID));
    if (f == nullptr || f->get_plugin_count == nullptr || f->get_plugin_descriptor == nullptr
        || f->create_plugin == nullptr)
        return nullptr;
    return f;
}

std::string versionText (const clap_version_t& v)
{
    return std::to_string (v.major) + "." + std::to_string (v.minor) + "." + std::to_string (v.revision);
}
} // namespace ombrex::host
