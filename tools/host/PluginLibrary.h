#pragma once

#include "platform/clap/abi/Core.h"

#include <memory>
#include <string>

namespace ombrex::host
{
/** A loaded .clap file: opens it, checks and initialises its entry record, and on
    destruction calls deinit and closes it again. */
class PluginLibrary
{
public:
    /** Null with `error` set when the file cannot be loaded or its entry is unusable. */
    static std::unique_ptr<PluginLibrary> open (const std::string& path, std::string& error);
    ~PluginLibrary();

    PluginLibrary (const PluginLibrary&) = delete;
    PluginLibrary& operator= (const PluginLibrary&) = delete;

    const std::string& path() const noexcept { return libraryPath; }
    const clap_plugin_entry_t& entry() const noexcept { return *entryRecord; }

    /** The factory of that id, or null. */
    const void* factory (const char* id) const;

    /** The plug-in factory when the library has one whose entry points are all set. */
    const clap_plugin_factory_t* pluginFactory() const;

private:
    PluginLibrary (std::string path, void* handle, const clap_plugin_entry_t* entry);

    std::string libraryPath;
    void* handle = nullptr;
    const clap_plugin_entry_t* entryRecord = nullptr;
};

/** "1.2.7" */
std::string versionText (const clap_version_t& v);

/** A C string from the plug-in, or "" for null. */
inline const char* textOrEmpty (const char* s) { return s != nullptr ? s : ""; }
} // namespace ombrex::host
