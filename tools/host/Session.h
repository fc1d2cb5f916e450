#pragma once

#include "tools/host/AudioThread.h"
#include "tools/host/CommandLine.h"
#include "tools/host/HostContext.h"
#include "tools/host/PluginInstance.h"
#include "tools/host/PluginLibrary.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ombrex::host
{
/** What every command that runs instances needs: the library, the host services and the
    audio thread, in the order they must be torn down (instances first, library last). */
struct Session
{
    std::unique_ptr<PluginLibrary> library;
    HostContext host;
    AudioThread audio;

    /** Loads the plug-in library; false with `error` set. */
    bool open (const std::string& path, std::string& error);

    /** Creates the requested plug-in and applies --preset, then --state-in / --load. */
    std::unique_ptr<PluginInstance> createPrepared (const Options& options, std::string& error);
};

/** The presets folder: $XDG_DATA_HOME (or ~/.local/share) plus Velloran/Ombrex/Presets. */
std::string presetsFolder();

/** A preset argument as a file path: an absolute path or a path that exists stays as it is;
    anything else names a file under the presets folder, ".vlpreset" added when missing. */
std::string resolvePresetPath (const std::string& preset);

bool writeFile (const std::string& path, const std::vector<uint8_t>& data, std::string& error);
} // namespace ombrex::host
