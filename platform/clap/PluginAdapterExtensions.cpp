// The extensions the adapter offers: their C records, the one extension(id) lookup, and the
// methods behind them. State saves and loads and preset loads reach the processor's framework
// objects (its parameter tree, undo manager and preset name, which its timers and its editor
// use on the message thread), so they hold the message manager's lock: while our own message
// thread turns JUCE's loop the host's main thread is not the message thread (a no-op while
// the host drives the loop). The stream is read before and written after the lock, and the
// host's preset-load report is sent after it.
#include "platform/clap/HostMisuse.h"
#include "platform/clap/MessageThreadHeld.h"
#include "platform/clap/ParameterTextReader.h"
#include "platform/clap/PluginAdapter.h"
#include "platform/clap/ProcessorCapabilities.h"
#include "platform/clap/StateStreams.h"
#include "platform/clap/Trampoline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace vl::clap
{
namespace
{
    void copyString (char* destination, size_t capacity, const juce::String& text)
    {
        if (capacity > 0)
            text.copyToUTF8 (destination, capacity);
    }

    bool equal (const char* a, const char* b) { return std::strcmp (a, b) == 0; }
} // namespace

//==============================================================================
struct ExtensionCalls
{
    static constexpr clap_plugin_audio_ports_t audioPorts {
        [] (const clap_plugin_t* p, bool isInput)
        { return forwardCall (p, "audio-ports count", 0u, [&] (PluginAdapter& a) { return a.audioPortsCount (isInput); }); },
        [] (const clap_plugin_t* p, uint32_t index, bool isInput, clap_audio_port_info_t* info)
        { return forwardCall (p, "audio-ports get", false, [&] (PluginAdapter& a) { return a.audioPortsGet (index, isInput, info); }); },
    };

    static constexpr clap_plugin_note_ports_t notePorts {
        [] (const clap_plugin_t* p, bool isInput)
        { return forwardCall (p, "note-ports count", 0u, [&] (PluginAdapter& a) { return a.notePortsCount (isInput); }); },
        [] (const clap_plugin_t* p, uint32_t index, bool isInput, clap_note_port_info_t* info)
        { return forwardCall (p, "note-ports get", false, [&] (PluginAdapter& a) { return a.notePortsGet (index, isInput, info); }); },
    };

    static constexpr clap_plugin_params_t params {
        [] (const clap_plugin_t* p)
        { return forwardCall (p, "params count", 0u, [] (PluginAdapter& a) { return a.paramsCount(); }); },
        [] (const clap_plugin_t* p, uint32_t index, clap_param_info_t* info)
        { return forwardCall (p, "params get_info", false, [&] (PluginAdapter& a) { return a.paramsGetInfo (index, info); }); },
        [] (const clap_plugin_t* p, clap_id id, double* value)
        { return forwardCall (p, "params get_value", false, [&] (PluginAdapter& a) { return a.paramsGetValue (id, value); }); },
        [] (const clap_plugin_t* p, clap_id id, double value, char* text, uint32_t capacity)
        { return forwardCall (p, "params value_to_text", false, [&] (PluginAdapter& a) { return a.paramsValueToText (id, value, text, capacity); }); },
        [] (const clap_plugin_t* p, clap_id id, const char* text, double* value)
        { return forwardCall (p, "params text_to_value", false, [&] (PluginAdapter& a) { return a.paramsTextToValue (id, text, value); }); },
        [] (const clap_plugin_t* p, const clap_input_events_t* in, const clap_output_events_t* out)
        { forwardCall (p, "params flush", [&] (PluginAdapter& a) { a.paramsFlush (in, out); }); },
    };

    static constexpr clap_plugin_state_t state {
        [] (const clap_plugin_t* p, const clap_ostream_t* stream)
        { return forwardCall (p, "state save", false, [&] (PluginAdapter& a) { return a.stateSave (stream); }); },
        [] (const clap_plugin_t* p, const clap_istream_t* stream)
        { return forwardCall (p, "state load", false, [&] (PluginAdapter& a) { return a.stateLoad (stream); }); },
    };

    static constexpr clap_plugin_latency_t latency {
        [] (const clap_plugin_t* p)
        { return forwardCall (p, "latency get", 0u, [] (PluginAdapter& a) { return a.latencyGet(); }); },
    };

    static constexpr clap_plugin_tail_t tail {
        [] (const clap_plugin_t* p)
        { return forwardCall (p, "tail get", 0u, [] (PluginAdapter& a) { return a.tailGet(); }); },
    };

    static constexpr clap_plugin_render_t render {
        [] (const clap_plugin_t* p)
        { return forwardCall (p, "render has_hard_realtime_requirement", false, [] (PluginAdapter& a) { return a.renderHasHardRealtimeRequirement(); }); },
        [] (const clap_plugin_t* p, clap_plugin_render_mode mode)
        { return forwardCall (p, "render set", false, [&] (PluginAdapter& a) { return a.renderSet (mode); }); },
    };

    static constexpr clap_plugin_track_info_t trackInfo {
        [] (const clap_plugin_t* p)
        { forwardCall (p, "track-info changed", [] (PluginAdapter& a) { a.trackInfoChanged(); }); },
    };

    static constexpr clap_plugin_note_name_t noteName {
        [] (const clap_plugin_t* p)
        { return forwardCall (p, "note-name count", 0u, [] (PluginAdapter& a) { return a.noteNameCount(); }); },
        [] (const clap_plugin_t* p, uint32_t index, clap_note_name_t* name)
        { return forwardCall (p, "note-name get", false, [&] (PluginAdapter& a) { return a.noteNameGet (index, name); }); },
    };

    static constexpr clap_plugin_timer_support_t timerSupport {
        [] (const clap_plugin_t* p, clap_id timerId)
        { forwardCall (p, "timer-support on_timer", [&] (PluginAdapter& a) { a.onTimer (timerId); }); },
    };

    static constexpr clap_plugin_posix_fd_support_t posixFdSupport {
        [] (const clap_plugin_t* p, int fd, clap_posix_fd_flags_t flags)
        { forwardCall (p, "posix-fd-support on_fd", [&] (PluginAdapter& a) { a.onFd (fd, flags); }); },
    };

    static constexpr clap_plugin_remote_controls_t remoteControls {
        [] (const clap_plugin_t* p)
        { return forwardCall (p, "remote-controls count", 0u, [] (PluginAdapter& a) { return a.remoteControlsCount(); }); },
        [] (const clap_plugin_t* p, uint32_t index, clap_remote_controls_page_t* page)
        { return forwardCall (p, "remote-controls get", false, [&] (PluginAdapter& a) { return a.remoteControlsGet (index, page); }); },
    };

    static constexpr clap_plugin_preset_load_t presetLoad {
        [] (const clap_plugin_t* p, uint32_t kind, const char* location, const char* loadKey)
        { return forwardCall (p, "preset-load from_location", false, [&] (PluginAdapter& a) { return a.presetLoadFromLocation (kind, location, loadKey); }); },
    };
};

//==============================================================================
const void* PluginAdapter::extension (const char* id)
{
    if (id == nullptr)
    {
        reportHostMisuse ("get_extension", "null id");
        return nullptr;
    }

    // The processor that answers is made by init.
    if (! initialised)
    {
        reportHostMisuse ("get_extension", "called before init");
        return nullptr;
    }

    const bool remoteControls = capabilities != nullptr && capabilities->supportsRemoteControls();
    const bool presetLoad = capabilities != nullptr && capabilities->supportsPresetLoad();

    const struct
    {
        const char* id;
        const void* record;
        bool offered;
    } extensions[] = {
        { CLAP_EXT_AUDIO_PORTS, &ExtensionCalls::audioPorts, true },
        { CLAP_EXT_NOTE_PORTS, &ExtensionCalls::notePorts, true },
        { CLAP_EXT_PARAMS, &ExtensionCalls::params, true },
        { CLAP_EXT_STATE, &ExtensionCalls::state, true },
        { CLAP_EXT_LATENCY, &ExtensionCalls::latency, true },
        { CLAP_EXT_TAIL, &ExtensionCalls::tail, true },
        { CLAP_EXT_RENDER, &ExtensionCalls::render, true },
        { CLAP_EXT_TRACK_INFO, &ExtensionCalls::trackInfo, true },
        { CLAP_EXT_TRACK_INFO_COMPAT, &ExtensionCalls::trackInfo, true },
        { CLAP_EXT_NOTE_NAME, &ExtensionCalls::noteName, true },
        { CLAP_EXT_TIMER_SUPPORT, &ExtensionCalls::timerSupport, MessageLoop::hostsCanDrive() },
        { CLAP_EXT_POSIX_FD_SUPPORT, &ExtensionCalls::posixFdSupport, MessageLoop::hostsCanDrive() },
        { CLAP_EXT_REMOTE_CONTROLS, &ExtensionCalls::remoteControls, remoteControls },
        { CLAP_EXT_REMOTE_CONTROLS_COMPAT, &ExtensionCalls::remoteControls, remoteControls },
        { CLAP_EXT_PRESET_LOAD, &ExtensionCalls::presetLoad, presetLoad },
        { CLAP_EXT_PRESET_LOAD_COMPAT, &ExtensionCalls::presetLoad, presetLoad },
        { CLAP_EXT_GUI, guiRecord(), processor->hasEditor() },
    };

    for (const auto& extension : extensions)
        if (equal (id, extension.id))
            return extension.offered ? extension.record : nullptr;

    return nullptr;
}

//==============================================================================
uint32_t PluginAdapter::audioPortsCount (bool isInput)
{
    return ! isInput && processor->getBusCount (false) > 0 ? 1u : 0u;
}

bool PluginAdapter::audioPortsGet (uint32_t index, bool isInput, clap_audio_port_info_t* info)
{
    if (info == nullptr)
    {
        reportHostMisuse ("audio-ports get", "null info");
        return false;
    }

    if (index >= audioPortsCount (isInput))
    {
        reportHostMisuse ("audio-ports get", "port index out of range");
        return false;
    }

    const auto* bus = processor->getBus (false, 0);
    const auto channels = std::clamp (bus->getNumberOfChannels(), 1, 2);

    *info = {};
    info->id = 0;
    copyString (info->name, sizeof (info->name), bus->getName());
    info->flags = CLAP_AUDIO_PORT_IS_MAIN;
    info->channel_count = (uint32_t) channels;
    info->port_type = channels == 2 ? CLAP_PORT_STEREO : CLAP_PORT_MONO;
    info->in_place_pair = CLAP_INVALID_ID;
    return true;
}

uint32_t PluginAdapter::notePortsCount (bool isInput)
{
    return isInput && processor->acceptsMidi() ? 1u : 0u;
}

bool PluginAdapter::notePortsGet (uint32_t index, bool isInput, clap_note_port_info_t* info)
{
    if (info == nullptr)
    {
        reportHostMisuse ("note-ports get", "null info");
        return false;
    }

    if (index >= notePortsCount (isInput))
    {
        reportHostMisuse ("note-ports get", "port index out of range");
        return false;
    }

    *info = {};
    info->id = 0;
    info->supported_dialects = CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI;
    info->preferred_dialect = CLAP_NOTE_DIALECT_CLAP;
    copyString (info->name, sizeof (info->name), "Notes");
    return true;
}

//==============================================================================
uint32_t PluginAdapter::paramsCount()
{
    return parameterMap.size();
}

bool PluginAdapter::paramsGetInfo (uint32_t index, clap_param_info_t* info)
{
    if (info == nullptr)
    {
        reportHostMisuse ("params get_info", "null info");
        return false;
    }

    const auto* entry = parameterMap.atIndex (index);

    if (entry == nullptr)
    {
        reportHostMisuse ("params get_info", "parameter index out of range");
        return false;
    }

    *info = {};
    info->id = entry->id;
    info->flags = (entry->parameter->isAutomatable() ? (uint32_t) CLAP_PARAM_IS_AUTOMATABLE : 0u)
                  | (entry->stepped ? (uint32_t) CLAP_PARAM_IS_STEPPED : 0u);
    copyString (info->name, sizeof (info->name), entry->parameter->getName (CLAP_NAME_SIZE - 1));

    juce::StringArray groups;
    for (const auto* group : processor->getParameterTree().getGroupsForParameter (entry->parameter))
        groups.add (group->getName());
    copyString (info->module, sizeof (info->module), groups.joinIntoString ("/"));

    info->min_value = entry->minValue;
    info->max_value = entry->maxValue;
    info->default_value = entry->defaultValue;
    return true;
}

bool PluginAdapter::paramsGetValue (clap_id id, double* value)
{
    const auto* entry = parameterMap.find (id);

    if (value == nullptr || entry == nullptr)
    {
        reportHostMisuse ("params get_value", value == nullptr ? "null value" : "unknown parameter id");
        return false;
    }

    *value = ParameterMap::fromNormalised (*entry, entry->parameter->getValue());
    return true;
}

bool PluginAdapter::paramsValueToText (clap_id id, double value, char* text, uint32_t capacity)
{
    const auto* entry = parameterMap.find (id);

    if (text == nullptr || capacity == 0 || entry == nullptr || ! std::isfinite (value))
    {
        reportHostMisuse ("params value_to_text",
                          text == nullptr || capacity == 0 ? "no room for the text"
                          : entry == nullptr               ? "unknown parameter id"
                                                           : "non-finite value");
        return false;
    }

    const auto normalised = ParameterMap::toNormalised (*entry, value);
    copyString (text, capacity, entry->parameter->getText (normalised, (int) std::min<uint32_t> (capacity - 1, 1024)));
    return true;
}

bool PluginAdapter::paramsTextToValue (clap_id id, const char* text, double* value)
{
    const auto* entry = parameterMap.find (id);

    if (text == nullptr || value == nullptr || entry == nullptr)
    {
        reportHostMisuse ("params text_to_value", entry == nullptr ? "unknown parameter id" : "null text or value");
        return false;
    }

    const auto typed = juce::String::fromUTF8 (text);
    const auto* reader = dynamic_cast<const ParameterTextReader*> (entry->parameter);
    const auto read = reader != nullptr ? reader->normalisedValueForText (typed)
                                        : std::optional<float> (entry->parameter->getValueForText (typed));

    if (! read.has_value() || ! std::isfinite (*read))
        return false;

    const auto normalised = *read;

    *value = ParameterMap::fromNormalised (*entry, std::clamp (normalised, 0.0f, 1.0f));
    return true;
}

void PluginAdapter::paramsFlush (const clap_input_events_t* in, const clap_output_events_t* out)
{
    if (in == nullptr || out == nullptr)
        noteAudioMisuse (AudioMisuse::nullFlushList);

    applyParamEvents (in);
    toHost.drainTo (out);

    // While active, flush runs on the audio thread: its misuse is reported later, from the
    // main thread. While inactive, this is the main thread.
    if (! active)
        reportPendingMisuse();
}

//==============================================================================
bool PluginAdapter::stateSave (const clap_ostream_t* stream)
{
    if (stream == nullptr)
    {
        reportHostMisuse ("state save", "null stream");
        return false;
    }

    juce::MemoryBlock data;

    {
        const MessageThreadHeld messageThreadHeld;
        processor->getStateInformation (data);
    }

    return writeWholeStream (*stream, data.getData(), data.getSize());
}

bool PluginAdapter::stateLoad (const clap_istream_t* stream)
{
    if (stream == nullptr)
    {
        reportHostMisuse ("state load", "null stream");
        return false;
    }

    juce::MemoryBlock data;

    if (! readWholeStream (*stream, data, maxStateBytes))
    {
        reportHostMisuse ("state load", "stream failed or holds more than the state size limit");
        return false;
    }

    if (data.isEmpty())
        return false;

    // The host knows the values it is loading: they are not sent back to it.
    const ApplyingHostValues guard (hostValueThreads);
    const MessageThreadHeld messageThreadHeld;

    if (capabilities != nullptr && capabilities->supportsStateLoadResult())
        return capabilities->stateLoadFromMemory (data.getData(), (int) data.getSize());

    processor->setStateInformation (data.getData(), (int) data.getSize());
    return true;
}

//==============================================================================
uint32_t PluginAdapter::latencyGet()
{
    return (uint32_t) std::max (0, processor->getLatencySamples());
}

uint32_t PluginAdapter::tailGet()
{
    const auto seconds = processor->getTailLengthSeconds();

    if (! (seconds > 0.0) || ! active)
        return 0;

    const auto samples = seconds * sampleRate;
    const auto limit = (double) std::numeric_limits<uint32_t>::max();
    return samples >= limit ? std::numeric_limits<uint32_t>::max() : (uint32_t) samples;
}

bool PluginAdapter::renderHasHardRealtimeRequirement()
{
    return false;
}

bool PluginAdapter::renderSet (clap_plugin_render_mode mode)
{
    if (mode != CLAP_RENDER_REALTIME && mode != CLAP_RENDER_OFFLINE)
    {
        reportHostMisuse ("render set", "unknown render mode");
        return false;
    }

    processor->setNonRealtime (mode == CLAP_RENDER_OFFLINE);
    return true;
}

void PluginAdapter::trackInfoChanged()
{
    readTrackInfo();
}

uint32_t PluginAdapter::noteNameCount()
{
    return 0;
}

bool PluginAdapter::noteNameGet (uint32_t, clap_note_name_t*)
{
    reportHostMisuse ("note-name get", "index out of range");
    return false;
}

//==============================================================================
uint32_t PluginAdapter::remoteControlsCount()
{
    return capabilities != nullptr ? capabilities->remoteControlsPageCount() : 0u;
}

bool PluginAdapter::remoteControlsGet (uint32_t pageIndex, clap_remote_controls_page_t* page)
{
    if (page == nullptr)
    {
        reportHostMisuse ("remote-controls get", "null page");
        return false;
    }

    if (pageIndex >= remoteControlsCount())
    {
        reportHostMisuse ("remote-controls get", "page index out of range");
        return false;
    }

    juce::String sectionName, pageName;
    uint32_t pageId = 0;
    std::array<juce::AudioProcessorParameter*, 8> parameters {};

    if (! capabilities->remoteControlsPageFill (pageIndex, sectionName, pageId, pageName, parameters))
        return false;

    *page = {};
    copyString (page->section_name, sizeof (page->section_name), sectionName);
    page->page_id = pageId;
    copyString (page->page_name, sizeof (page->page_name), pageName);

    for (size_t slot = 0; slot < parameters.size(); ++slot)
        page->param_ids[slot] = parameterMap.idOf (parameters[slot]);

    page->is_for_preset = false;
    return true;
}

bool PluginAdapter::presetLoadFromLocation (uint32_t locationKind, const char* location, const char* loadKey)
{
    if (capabilities == nullptr || ! capabilities->supportsPresetLoad())
        return false;

    const auto loaded = [&]
    {
        const MessageThreadHeld messageThreadHeld;
        return capabilities->presetLoadFromLocation (locationKind, location, loadKey);
    }();
    const auto* hostPresetLoad = hostExtensions.presetLoad;

    if (hostPresetLoad != nullptr)
    {
        if (loaded && hostPresetLoad->loaded != nullptr)
            hostPresetLoad->loaded (&host, locationKind, location, loadKey);
        else if (! loaded && hostPresetLoad->on_error != nullptr)
            hostPresetLoad->on_error (&host, locationKind, location, loadKey, 0, "The preset could not be loaded.");
    }

    return loaded;
}
} // namespace vl::clap
