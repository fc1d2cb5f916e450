#pragma once

#include "platform/clap/abi/Clap.h"
#include "tools/host/AudioThread.h"
#include "tools/host/HostContext.h"
#include "tools/host/PluginLibrary.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace ombrex::host
{
/** One plug-in instance through its whole life cycle. Every pointer the plug-in hands back
    is checked before it is used; the destructor undoes whatever stage was reached (stop,
    deactivate, destroy). */
class PluginInstance
{
public:
    /** Creates and initialises the plug-in of that id (the factory's first when empty).
        Null with `error` set on failure. */
    static std::unique_ptr<PluginInstance> create (const PluginLibrary& library, HostContext& host,
                                                   AudioThread& audio, const std::string& pluginId,
                                                   std::string& error);
    ~PluginInstance();

    PluginInstance (const PluginInstance&) = delete;
    PluginInstance& operator= (const PluginInstance&) = delete;

    const clap_plugin_t* plugin() const noexcept { return clap; }

    /** The plug-in's record for an extension (trying the older id too), or null. The record
        is returned only when every entry point the host uses is set, which `complete` checks. */
    template <typename Record>
    const Record* extension (const char* id, const char* compatId, bool (*complete) (const Record&)) const
    {
        for (const char* name : { id, compatId })
            if (name != nullptr)
                if (const auto* r = static_cast<const Record*> (clap->get_extension (clap, name)))
                    return complete (*r) ? r : nullptr;
        return nullptr;
    }

    const clap_plugin_params_t* params() const;
    const clap_plugin_audio_ports_t* audioPorts() const;
    const clap_plugin_note_ports_t* notePorts() const;
    const clap_plugin_state_t* state() const;
    const clap_plugin_preset_load_t* presetLoad() const;
    const clap_plugin_remote_controls_t* remoteControls() const;
    const clap_plugin_gui_t* gui() const;

    /** Every parameter's info; false with `error` set when the plug-in fails to give one. */
    bool parameterInfos (std::vector<clap_param_info_t>& out, std::string& error) const;
    /** The plug-in's text for a value, or "?" when it gives none. */
    std::string valueText (clap_id id, double value) const;
    /** The value the plug-in reads from a text, as printed by the host ("?" when it refuses). */
    std::string valueOfText (clap_id id, const std::string& text) const;

    bool activate (double sampleRate, uint32_t minFrames, uint32_t maxFrames, std::string& error);
    bool startProcessing (std::string& error);
    clap_process_status process (const clap_process_t& process);
    void stopProcessing();
    void deactivate();

    bool saveState (std::vector<uint8_t>& out, std::string& error) const;
    /** Hands the stream's bytes to "clap.state" load; fails when the plug-in says no. */
    bool loadState (std::istream& data, std::string& error);

    /** Loads a preset file through "clap.preset-load"; fails when the plug-in returns false
        or reports an error. */
    bool loadPreset (const std::string& path, std::string& error);

    /** Main-loop turns between blocks and at the end. */
    void idle() { host.runMainLoopOnce(); }

    HostContext& hostContext() const noexcept { return host; }

private:
    PluginInstance (const clap_plugin_t* plugin, HostContext& host, AudioThread& audio);

    const clap_plugin_t* clap;
    HostContext& host;
    AudioThread& audio;
    bool active = false;
    bool processing = false;
};
} // namespace ombrex::host
