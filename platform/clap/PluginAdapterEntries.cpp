// Every call the host can make into an instance, each described once: its name (as the misuse
// lines give it), the adapter's method that answers it and its life-cycle check. The records
// the host sees are made from these tables (EntryPoints.h), and extension(id) finds them.
#include "platform/clap/EntryPoints.h"
#include "platform/clap/MessageLoop.h"
#include "platform/clap/PluginAdapter.h"
#include "platform/clap/ProcessorCapabilities.h"

#include <cstring>

namespace vl::clap
{
// Holds only static tables and records, shared by every instance. Each record's functions receive
// the host's plug-in record and recover the adapter from its plugin_data, so no record needs
// instance data.
struct AdapterEntries
{
    using A = PluginAdapter;

    // The core calls. Only destroy (EntryLife::ends) and activate (EntryLife::afterInit) name a
    // life-cycle check here; the others take entry's default. Each entry's name is the text its
    // misuse lines begin with, such as "start_processing".
    static constexpr auto plugin = entries (entry ("init", &A::init),
                                            entry ("destroy", &A::destroy, EntryLife::ends),
                                            entry ("activate", &A::activate, EntryLife::afterInit),
                                            entry ("deactivate", &A::deactivate),
                                            entry ("start_processing", &A::startProcessing),
                                            entry ("stop_processing", &A::stopProcessing),
                                            entry ("reset", &A::reset),
                                            entry ("process", &A::process),
                                            entry ("get_extension", &A::extension),
                                            entry ("on_main_thread", &A::onMainThread));

    // The extension tables follow one pattern: names are the extension's short name plus the call,
    // and each table lists the adapter methods in the order the matching CLAP record lays out its
    // function pointers.
    static constexpr auto audioPorts = entries (entry ("audio-ports count", &A::audioPortsCount),
                                                entry ("audio-ports get", &A::audioPortsGet));

    static constexpr auto notePorts = entries (entry ("note-ports count", &A::notePortsCount),
                                               entry ("note-ports get", &A::notePortsGet));

    static constexpr auto params = entries (entry ("params count", &A::paramsCount),
                                            entry ("params get_info", &A::paramsGetInfo),
                                            entry ("params get_value", &A::paramsGetValue),
                                            entry ("params value_to_text", &A::paramsValueToText),
                                            entry ("params text_to_value", &A::paramsTextToValue),
                                            entry ("params flush", &A::paramsFlush));

    static constexpr auto state = entries (entry ("state save", &A::stateSave),
                                           entry ("state load", &A::stateLoad));

    static constexpr auto latency = entries (entry ("latency get", &A::latencyGet));

    static constexpr auto tail = entries (entry ("tail get", &A::tailGet));

    static constexpr auto render = entries (entry ("render has_hard_realtime_requirement",
                                                   &A::renderHasHardRealtimeRequirement),
                                            entry ("render set", &A::renderSet));

    static constexpr auto trackInfo = entries (entry ("track-info changed", &A::trackInfoChanged));

    static constexpr auto noteName = entries (entry ("note-name count", &A::noteNameCount),
                                              entry ("note-name get", &A::noteNameGet));

    static constexpr auto timerSupport = entries (entry ("timer-support on_timer", &A::onTimer));

    static constexpr auto posixFdSupport = entries (entry ("posix-fd-support on_fd", &A::onFd));

    static constexpr auto remoteControls = entries (entry ("remote-controls count", &A::remoteControlsCount),
                                                    entry ("remote-controls get", &A::remoteControlsGet));

    static constexpr auto presetLoad = entries (entry ("preset-load from_location", &A::presetLoadFromLocation));

    static constexpr auto gui = entries (entry ("gui is_api_supported", &A::guiIsApiSupported),
                                         entry ("gui get_preferred_api", &A::guiGetPreferredApi),
                                         entry ("gui create", &A::guiCreate),
                                         entry ("gui destroy", &A::guiDestroy),
                                         entry ("gui set_scale", &A::guiSetScale),
                                         entry ("gui get_size", &A::guiGetSize),
                                         entry ("gui can_resize", &A::guiCanResize),
                                         entry ("gui get_resize_hints", &A::guiGetResizeHints),
                                         entry ("gui adjust_size", &A::guiAdjustSize),
                                         entry ("gui set_size", &A::guiSetSize),
                                         entry ("gui set_parent", &A::guiSetParent),
                                         entry ("gui set_transient", &A::guiSetTransient),
                                         entry ("gui suggest_title", &A::guiSuggestTitle),
                                         entry ("gui show", &A::guiShow),
                                         entry ("gui hide", &A::guiHide));

    // One constant record per extension, built from the tables above. extension(id) hands out
    // their addresses, which stay valid for the whole program because they are static.
    static constexpr auto audioPortsRecord = makeRecord<clap_plugin_audio_ports_t, audioPorts>();
    static constexpr auto notePortsRecord = makeRecord<clap_plugin_note_ports_t, notePorts>();
    static constexpr auto paramsRecord = makeRecord<clap_plugin_params_t, params>();
    static constexpr auto stateRecord = makeRecord<clap_plugin_state_t, state>();
    static constexpr auto latencyRecord = makeRecord<clap_plugin_latency_t, latency>();
    static constexpr auto tailRecord = makeRecord<clap_plugin_tail_t, tail>();
    static constexpr auto renderRecord = makeRecord<clap_plugin_render_t, render>();
    static constexpr auto trackInfoRecord = makeRecord<clap_plugin_track_info_t, trackInfo>();
    static constexpr auto noteNameRecord = makeRecord<clap_plugin_note_name_t, noteName>();
    static constexpr auto timerSupportRecord = makeRecord<clap_plugin_timer_support_t, timerSupport>();
    static constexpr auto posixFdSupportRecord = makeRecord<clap_plugin_posix_fd_support_t, posixFdSupport>();
    static constexpr auto remoteControlsRecord = makeRecord<clap_plugin_remote_controls_t, remoteControls>();
    static constexpr auto presetLoadRecord = makeRecord<clap_plugin_preset_load_t, presetLoad>();
    static constexpr auto guiRecord = makeRecord<clap_plugin_gui_t, gui>();
};

// The record stores the descriptor by address, so the descriptor passed in must outlive the
// instance. The adapter pointer becomes plugin_data, which is what each entry later recovers.
clap_plugin_t PluginAdapter::pluginRecord (const clap_plugin_descriptor_t& descriptor, PluginAdapter* adapter)
{
    return makeRecord<clap_plugin_t, AdapterEntries::plugin> (&descriptor, static_cast<void*> (adapter));
}

// Gates every call that needs the processor.
bool PluginAdapter::readyFor (const EntryCall& call)
{
    // initialised is atomic because get_extension, which calls this, may arrive on any thread.
    if (initialised)
        return true;

    // Names the call whose life-cycle rule the host broke; the caller then returns its own zero
    // answer.
    call.misuse ("called before init");
    return false;
}

// Looks the id up in a table built on each call, so the offered flags follow the current
// capabilities and MessageLoop::hostsCanDrive(). An id that is known but not offered gets null,
// the same answer as an id that is not in the table.
const void* PluginAdapter::extension (const EntryCall& call, const char* id)
{
    // strcmp in the lookup below must never see a null id, so the id is checked here first.
    if (id == nullptr)
    {
        call.misuse ("null id");
        return nullptr;
    }

    // The processor that answers is made by init; the null id is reported first.
    if (! readyFor (call))
        return nullptr;

    // capabilities is null when the processor has no ProcessorCapabilities. Remote controls and
    // preset load are then withheld under both their ids.
    const bool remoteControls = capabilities != nullptr && capabilities->supportsRemoteControls();
    const bool presetLoad = capabilities != nullptr && capabilities->supportsPresetLoad();

    // Each row holds the id the host asks for, the record it gets and whether the record is given
    // at all.
    const struct
    {
        const char* id;
        const void* record;
        // Compat ids map to the same record as their current ids, so hosts using either name reach
        // one implementation.
        bool offered;
    } extensions[] = {
        { CLAP_EXT_AUDIO_PORTS, &AdapterEntries::audioPortsRecord, true },
        { CLAP_EXT_NOTE_PORTS, &AdapterEntries::notePortsRecord, true },
        { CLAP_EXT_PARAMS, &AdapterEntries::paramsRecord, true },
        { CLAP_EXT_STATE, &AdapterEntries::stateRecord, true },
        { CLAP_EXT_LATENCY, &AdapterEntries::latencyRecord, true },
        { CLAP_EXT_TAIL, &AdapterEntries::tailRecord, true },
        { CLAP_EXT_RENDER, &AdapterEntries::renderRecord, true },
        { CLAP_EXT_TRACK_INFO, &AdapterEntries::trackInfoRecord, true },
        { CLAP_EXT_TRACK_INFO_COMPAT, &AdapterEntries::trackInfoRecord, true },
        { CLAP_EXT_NOTE_NAME, &AdapterEntries::noteNameRecord, true },
        { CLAP_EXT_TIMER_SUPPORT, &AdapterEntries::timerSupportRecord, MessageLoop::hostsCanDrive() },
        { CLAP_EXT_POSIX_FD_SUPPORT, &AdapterEntries::posixFdSupportRecord, MessageLoop::hostsCanDrive() },
        { CLAP_EXT_REMOTE_CONTROLS, &AdapterEntries::remoteControlsRecord, remoteControls },
        { CLAP_EXT_REMOTE_CONTROLS_COMPAT, &AdapterEntries::remoteControlsRecord, remoteControls },
        { CLAP_EXT_PRESET_LOAD, &AdapterEntries::presetLoadRecord, presetLoad },
        { CLAP_EXT_PRESET_LOAD_COMPAT, &AdapterEntries::presetLoadRecord, presetLoad },
        { CLAP_EXT_GUI, &AdapterEntries::guiRecord, processor->hasEditor() },
    };

    // The first row whose id matches decides the answer. The processor dereferenced for the gui
    // row is safe here because readyFor has passed, and init makes the processor.
    for (const auto& extension : extensions)
        if (std::strcmp (id, extension.id) == 0)
            return extension.offered ? extension.record : nullptr;

    // Covers ids that appear in no row.
    return nullptr;
}
} // namespace vl::clap
