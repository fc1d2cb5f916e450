/*
 * Keeps the plug-in library open across instances and prepares each new instance: it creates it,
 * applies an optional preset and then optional saved state, and pumps the host main loop after
 * creation and again after loading. It also resolves preset names against a per-user presets
 * folder and writes binary files.
 */
#include "tools/host/Session.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace ombrex::host
{
bool Session::open (const std::string& path, std::string& error)
{
    library = PluginLibrary::open (path, error);
    return library != nullptr;
}

// Requires a successful open, because library is dereferenced without a check.
std::unique_ptr<PluginInstance> Session::createPrepared (const Options& options, std::string& error)
{
    auto instance = PluginInstance::create (*library, host, audio, options.pluginId, error);
    if (instance == nullptr)
        return nullptr;
    host.runMainLoopOnce();

    if (! options.preset.empty() && ! instance->loadPreset (resolvePresetPath (options.preset), error))
        return nullptr;

    if (! options.stateIn.empty())
    {
        std::ifstream state (options.stateIn, std::ios::binary);
        if (! state)
        {
            error = "cannot open '" + options.stateIn + "'";
            return nullptr;
        }
        if (! instance->loadState (state, error))
            return nullptr;
    }
    host.runMainLoopOnce();
    return instance;
}

std::string presetsFolder()
{
    // XDG_DATA_HOME is used only when it is an absolute path. Otherwise the base is
    // $HOME/.local/share, or a relative .local/share when HOME is unset.
    const char* xdg = std::getenv ("XDG_DATA_HOME");
    const char* home = std::getenv ("HOME");
    std::filesystem::path base;
    if (xdg != nullptr && xdg[0] == '/')
        base = xdg;
    else
        base = std::filesystem::path (home != nullptr ? home : "") / ".local/share";
    return (base / "Velloran/Ombrex/Presets").string();
}

std::string resolvePresetPath (const std::string& preset)
{
    std::error_code ec;
    const std::filesystem::path given (preset);
    // With no such file, "warm" becomes <presets>/warm.vlpreset; "warm.vlpreset" gets no second
    // extension.
    if (given.is_absolute())
        return preset;
    // A filesystem error here counts as "does not exist" and falls through to the presets folder.
    if (std::filesystem::exists (given, ec))
        return std::filesystem::absolute (given, ec).string();
    auto path = std::filesystem::path (presetsFolder()) / given;
    if (path.extension() != ".vlpreset")
        path += ".vlpreset";
    return path.string();
}

bool writeFile (const std::string& path, const std::vector<uint8_t>& data, std::string& error)
{
    std::ofstream out (path, std::ios::binary | std::ios::trunc);
    out.write (reinterpret_cast<const char*> (data.data()), std::streamsize (data.size()));
    out.close();
    // Failures to open, write or close all show up in the stream state checked after close.
    if (! out)
    {
        error = "cannot write '" + path + "'";
        return false;
    }
    return true;
}
} // namespace ombrex::host
