/*
 * Owns one CLAP plug-in instance. create picks a descriptor from the library's factory, creates
 * the plug-in with the host record and runs init. The other members then drive activate,
 * processing, state and presets. The flags active and processing record how far the instance got,
 * so repeated stops and deactivations do nothing and the destructor can unwind from any stage.
 * Calls that belong to processing go through audio.run, and create registers that thread's id with
 * the host context. Each extension getter fetches the record anew and returns null unless every
 * entry point the host uses is set.
 */
#include "tools/host/PluginInstance.h"

#include "tools/host/Output.h"

#include <algorithm>
#include <cstring>
#include <istream>

namespace ombrex::host
{
namespace
{
// Every entry point is checked before create calls any of them. get_extension is included because
// every extension getter calls it without a further check.
bool recordIsComplete (const clap_plugin_t& p)
{
    return p.desc != nullptr && p.desc->id != nullptr && p.init != nullptr && p.destroy != nullptr
           && p.activate != nullptr && p.deactivate != nullptr && p.start_processing != nullptr
           && p.stop_processing != nullptr && p.reset != nullptr && p.process != nullptr
           && p.get_extension != nullptr && p.on_main_thread != nullptr;
}

// An empty id matches the first descriptor that has an id. Null descriptors and descriptors
// without an id are skipped, so a later descriptor can still be returned.
const clap_plugin_descriptor_t* findDescriptor (const clap_plugin_factory_t& factory, const std::string& id)
{
    const uint32_t count = factory.get_plugin_count (&factory);
    for (uint32_t i = 0; i < count; ++i)
    {
        const auto* d = factory.get_plugin_descriptor (&factory, i);
        if (d != nullptr && d->id != nullptr && (id.empty() || id == d->id))
            return d;
    }
    return nullptr;
}
} // namespace

std::unique_ptr<PluginInstance> PluginInstance::create (const PluginLibrary& library, HostContext& host,
                                                        AudioThread& audio, const std::string& pluginId,
                                                        std::string& error)
{
    const auto* factory = library.pluginFactory();
    if (factory == nullptr)
    {
        error = "the library has no usable plug-in factory";
        return nullptr;
    }
    const auto* descriptor = findDescriptor (*factory, pluginId);
    if (descriptor == nullptr)
    {
        error = pluginId.empty() ? "the plug-in factory lists no plug-in"
                                 : "the plug-in factory has no plug-in '" + pluginId + "'";
        return nullptr;
    }

    // The found descriptor's id is passed, so an empty pluginId still names the plug-in that was
    // chosen.
    const auto* plugin = factory->create_plugin (factory, host.record(), descriptor->id);
    if (plugin == nullptr)
    {
        error = std::string ("create_plugin returned null for '") + descriptor->id + "'";
        return nullptr;
    }
    if (! recordIsComplete (*plugin))
    {
        error = "the plug-in record lacks entry points or its descriptor";
        // No other entry point of an incomplete record is called. It is destroyed only when
        // destroy itself is set.
        if (plugin->destroy != nullptr)
            plugin->destroy (plugin);
        return nullptr;
    }

    // Registered before init, so the host context knows the audio thread from the plug-in's first
    // callback on.
    host.setAudioThread (audio.id());
    // From here the instance owns the plug-in. If init fails, the destructor undoes creation: with
    // active and processing still false it only calls destroy and detach.
    std::unique_ptr<PluginInstance> instance (new PluginInstance (plugin, host, audio));
    if (! host.initialise (plugin))
    {
        error = "the plug-in's init returned false";
        return nullptr; // the destructor destroys it
    }
    return instance;
}

PluginInstance::PluginInstance (const clap_plugin_t* p, HostContext& h, AudioThread& a)
    : clap (p), host (h), audio (a)
{
}

PluginInstance::~PluginInstance()
{
    // The order is stop_processing, then deactivate, then destroy. Each step is skipped when its
    // stage was never reached. The host is detached only after the plug-in is gone.
    stopProcessing();
    deactivate();
    clap->destroy (clap);
    host.detach();
}

const clap_plugin_params_t* PluginInstance::params() const
{
    return extension<clap_plugin_params_t> (CLAP_EXT_PARAMS, nullptr, [] (const clap_plugin_params_t& r) {
        // A record missing any of these counts as absent. That lets valueText and the other
        // callers use every pointer without checking it.
        return r.count && r.get_info && r.get_value && r.value_to_text && r.text_to_value && r.flush;
    });
}

const clap_plugin_audio_ports_t* PluginInstance::audioPorts() const
{
    return extension<clap_plugin_audio_ports_t> (CLAP_EXT_AUDIO_PORTS, nullptr,
                                                 [] (const clap_plugin_audio_ports_t& r) { return r.count && r.get; });
}

const clap_plugin_note_ports_t* PluginInstance::notePorts() const
{
    return extension<clap_plugin_note_ports_t> (CLAP_EXT_NOTE_PORTS, nullptr,
                                                [] (const clap_plugin_note_ports_t& r) { return r.count && r.get; });
}

const clap_plugin_state_t* PluginInstance::state() const
{
    return extension<clap_plugin_state_t> (CLAP_EXT_STATE, nullptr,
                                           [] (const clap_plugin_state_t& r) { return r.save && r.load; });
}

const clap_plugin_preset_load_t* PluginInstance::presetLoad() const
{
    // The compat id is asked only when the newer id returns null. A record found under the newer
    // id that is incomplete gives null at once, without trying the older id.
    return extension<clap_plugin_preset_load_t> (CLAP_EXT_PRESET_LOAD, CLAP_EXT_PRESET_LOAD_COMPAT,
                                                 [] (const clap_plugin_preset_load_t& r)
                                                 { return r.from_location != nullptr; });
}

const clap_plugin_remote_controls_t* PluginInstance::remoteControls() const
{
    return extension<clap_plugin_remote_controls_t> (CLAP_EXT_REMOTE_CONTROLS, CLAP_EXT_REMOTE_CONTROLS_COMPAT,
                                                     [] (const clap_plugin_remote_controls_t& r)
                                                     { return r.count && r.get; });
}

const clap_plugin_gui_t* PluginInstance::gui() const
{
    return extension<clap_plugin_gui_t> (CLAP_EXT_GUI, nullptr, [] (const clap_plugin_gui_t& r) {
        return r.is_api_supported && r.get_preferred_api && r.create && r.destroy && r.set_scale && r.get_size
               && r.can_resize && r.get_resize_hints && r.adjust_size && r.set_size && r.set_parent
               && r.set_transient && r.suggest_title && r.show && r.hide;
    });
}

bool PluginInstance::parameterInfos (std::vector<clap_param_info_t>& out, std::string& error) const
{
    out.clear();
    const auto* p = params();
    // No params extension is treated as success with an empty list.
    if (p == nullptr)
        return true;
    const uint32_t count = p->count (clap);
    for (uint32_t i = 0; i < count; ++i)
    {
        clap_param_info_t info {};
        if (! p->get_info (clap, i, &info))
        {
            error = "params.get_info failed for index " + std::to_string (i);
            return false;
        }
        // The name and module arrays are terminated here in case the plug-in filled them to the
        // end.
        info.name[sizeof info.name - 1] = '\0';
        info.module[sizeof info.module - 1] = '\0';
        out.push_back (info);
    }
    return true;
}

std::string PluginInstance::valueText (clap_id id, double value) const
{
    const auto* p = params();
    char text[256] = {};
    if (p == nullptr || ! p->value_to_text (clap, id, value, text, sizeof text))
        return "?";
    // Terminated in case the plug-in wrote all 256 bytes without a terminator.
    text[sizeof text - 1] = '\0';
    return text;
}

std::string PluginInstance::valueOfText (clap_id id, const std::string& text) const
{
    const auto* p = params();
    double value = 0.0;
    if (p == nullptr || ! p->text_to_value (clap, id, text.c_str(), &value))
        return "?";
    // Printed with number(), so the text reads back as exactly the double the plug-in returned.
    return number (value);
}

bool PluginInstance::activate (double sampleRate, uint32_t minFrames, uint32_t maxFrames, std::string& error)
{
    // A second activate succeeds without calling the plug-in and ignores the new sample rate and
    // frame counts.
    if (active)
        return true;
    if (! clap->activate (clap, sampleRate, minFrames, maxFrames))
    {
        error = "activate returned false";
        return false;
    }
    active = true;
    return true;
}

bool PluginInstance::startProcessing (std::string& error)
{
    if (! active)
    {
        error = "start_processing before activate";
        return false;
    }
    // ok stays false, and so does processing, unless the lambda runs and start_processing returns
    // true.
    bool ok = false;
    audio.run ([&] { ok = clap->start_processing (clap); });
    if (! ok)
        error = "start_processing returned false";
    processing = ok;
    return ok;
}

clap_process_status PluginInstance::process (const clap_process_t& block)
{
    // The status stays CLAP_PROCESS_ERROR unless the lambda runs and stores the plug-in's answer.
    clap_process_status status = CLAP_PROCESS_ERROR;
    audio.run ([&] { status = clap->process (clap, &block); });
    return status;
}

void PluginInstance::stopProcessing()
{
    if (! processing)
        return;
    // processing is cleared once stop_processing has run. A second call, including the one in the
    // destructor, then does nothing.
    audio.run ([&] { clap->stop_processing (clap); });
    processing = false;
}

void PluginInstance::deactivate()
{
    if (! active)
        return;
    clap->deactivate (clap);
    active = false;
}

bool PluginInstance::saveState (std::vector<uint8_t>& out, std::string& error) const
{
    const auto* s = state();
    if (s == nullptr)
    {
        error = "the plug-in has no clap.state";
        return false;
    }
    out.clear();
    // Each write stores at most 1000 bytes and returns that count, so a plug-in has to loop over
    // the return value. For example, a 2500-byte state takes writes of 1000, 1000 and 500. A
    // non-zero size with a null buffer returns -1, and a size of 0 returns 0.
    clap_ostream_t stream { &out, [] (const clap_ostream_t* st, const void* buffer, uint64_t size) -> int64_t {
                               auto& bytes = *static_cast<std::vector<uint8_t>*> (st->ctx);
                               // Take at most 1000 bytes per call, as hosts may: the plug-in must loop.
                               const uint64_t n = std::min<uint64_t> (size, 1000);
                               if (n > 0 && buffer == nullptr)
                                   return -1;
                               const auto* b = static_cast<const uint8_t*> (buffer);
                               bytes.insert (bytes.end(), b, b + n);
                               return int64_t (n);
                           } };
    if (! s->save (clap, &stream))
    {
        error = "state.save returned false";
        return false;
    }
    return true;
}

bool PluginInstance::loadState (std::istream& data, std::string& error)
{
    const auto* s = state();
    if (s == nullptr)
    {
        error = "the plug-in has no clap.state";
        return false;
    }
    // Read from the file as the plug-in asks, so that a stream without end (a link to
    // /dev/zero, say) reaches the plug-in as one.
    clap_istream_t stream { &data, [] (const clap_istream_t* st, void* buffer, uint64_t size) -> int64_t {
                               auto& in = *static_cast<std::istream*> (st->ctx);
                               // Hand out at most 777 bytes per call, so the plug-in must loop.
                               const auto wanted = std::min<uint64_t> (size, 777);
                               if (wanted > 0 && buffer == nullptr)
                                   return -1;
                               in.read (static_cast<char*> (buffer), std::streamsize (wanted));
                               return in.bad() ? -1 : int64_t (in.gcount());
                           } };
    if (! s->load (clap, &stream))
    {
        error = "state.load returned false";
        return false;
    }
    return true;
}

bool PluginInstance::loadPreset (const std::string& path, std::string& error)
{
    const auto* p = presetLoad();
    if (p == nullptr)
    {
        error = "the plug-in has no clap.preset-load";
        return false;
    }
    // The report is cleared first so that only this load counts. It is read after one main-loop
    // turn, so work done in that turn can still add errors.
    host.resetPresetLoadReport();
    const bool ok = p->from_location (clap, CLAP_PRESET_DISCOVERY_LOCATION_FILE, path.c_str(), nullptr);
    host.runMainLoopOnce();
    const auto& report = host.presetLoadReport();
    // A true from from_location still fails here if the report counted errors.
    if (! ok || report.errors > 0)
    {
        error = "the plug-in could not load the preset '" + path + "'"
                + (report.lastError.empty() ? std::string() : ": " + report.lastError);
        return false;
    }
    return true;
}
} // namespace ombrex::host
