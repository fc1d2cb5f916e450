// The methods behind the extensions the adapter offers (their records and the extension(id)
// lookup are in PluginAdapterEntries.cpp). State saves and loads and preset loads reach the processor's framework
// objects (its parameter tree, undo manager and preset name, which its timers and its editor
// use on the message thread), so they hold the message manager's lock: while our own message
// thread turns JUCE's loop the host's main thread is not the message thread (a no-op while
// the host drives the loop). The stream is read before and written after the lock, and the
// host's preset-load report is sent after it.
#include "platform/clap/MessageThreadHeld.h"
#include "platform/clap/ParameterTextReader.h"
#include "platform/clap/PluginAdapter.h"
#include "platform/clap/ProcessorCapabilities.h"
#include "platform/clap/StateStreams.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace vl::clap
{
namespace
{
    // Host buffers are fixed-size C arrays. copyToUTF8 truncates the text to fit capacity bytes,
    // including the terminator.
    void copyString (char* destination, size_t capacity, const juce::String& text)
    {
        // With zero capacity nothing is written, not even a terminator.
        if (capacity > 0)
            text.copyToUTF8 (destination, capacity);
    }
} // namespace

//==============================================================================
uint32_t PluginAdapter::audioPortsCount (bool isInput)
{
    // Only outputs are offered, and at most one port: the processor's output bus 0. Inputs always
    // count zero.
    return ! isInput && processor->getBusCount (false) > 0 ? 1u : 0u;
}

// Index checks go through audioPortsCount, so the only index accepted is 0 on the output side.
bool PluginAdapter::audioPortsGet (const EntryCall& call, uint32_t index, bool isInput, clap_audio_port_info_t* info)
{
    if (info == nullptr)
    {
        call.misuse ("null info");
        return false;
    }

    if (index >= audioPortsCount (isInput))
    {
        call.misuse ("port index out of range");
        return false;
    }

    // Bus 0 exists because the count above required getBusCount (false) > 0.
    const auto* bus = processor->getBus (false, 0);
    // The channel count is forced into mono or stereo. For example, a 6-channel bus is reported as
    // 2 (stereo) and a 0-channel bus as 1 (mono).
    const auto channels = std::clamp (bus->getNumberOfChannels(), 1, 2);

    *info = {};
    info->id = 0;
    copyString (info->name, sizeof (info->name), bus->getName());
    info->flags = CLAP_AUDIO_PORT_IS_MAIN;
    info->channel_count = (uint32_t) channels;
    info->port_type = channels == 2 ? CLAP_PORT_STEREO : CLAP_PORT_MONO;
    // No in-place pairing is offered, since there is no input port to pair with.
    info->in_place_pair = CLAP_INVALID_ID;
    return true;
}

uint32_t PluginAdapter::notePortsCount (bool isInput)
{
    // One note input when the processor accepts MIDI; never a note output.
    return isInput && processor->acceptsMidi() ? 1u : 0u;
}

bool PluginAdapter::notePortsGet (const EntryCall& call, uint32_t index, bool isInput, clap_note_port_info_t* info)
{
    if (info == nullptr)
    {
        call.misuse ("null info");
        return false;
    }

    if (index >= notePortsCount (isInput))
    {
        call.misuse ("port index out of range");
        return false;
    }

    *info = {};
    info->id = 0;
    // Both dialects are accepted and CLAP's is preferred.
    info->supported_dialects = CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI;
    info->preferred_dialect = CLAP_NOTE_DIALECT_CLAP;
    copyString (info->name, sizeof (info->name), "Notes");
    return true;
}

//==============================================================================
uint32_t PluginAdapter::paramsCount()
{
    // The map decides both the count and the index order that get_info walks.
    return parameterMap.size();
}

bool PluginAdapter::paramsGetInfo (const EntryCall& call, uint32_t index, clap_param_info_t* info)
{
    if (info == nullptr)
    {
        call.misuse ("null info");
        return false;
    }

    // The map answers null past its end, which covers every index at or beyond paramsCount().
    const auto* entry = parameterMap.atIndex (index);

    if (entry == nullptr)
    {
        call.misuse ("parameter index out of range");
        return false;
    }

    *info = {};
    info->id = entry->id;
    info->flags = (entry->parameter->isAutomatable() ? (uint32_t) CLAP_PARAM_IS_AUTOMATABLE : 0u)
                  | (entry->stepped ? (uint32_t) CLAP_PARAM_IS_STEPPED : 0u);
    // getName caps the name at CLAP_NAME_SIZE - 1 characters, and copyString then caps the bytes
    // as well, since UTF-8 characters can take more than one byte.
    copyString (info->name, sizeof (info->name), entry->parameter->getName (CLAP_NAME_SIZE - 1));

    // The module path joins the names of the parameter's groups with "/", in the order
    // getGroupsForParameter gives them. For example, groups Osc and Pitch give "Osc/Pitch".
    juce::StringArray groups;
    for (const auto* group : processor->getParameterTree().getGroupsForParameter (entry->parameter))
        groups.add (group->getName());
    copyString (info->module, sizeof (info->module), groups.joinIntoString ("/"));

    // The range and default come from the map entry in the host's units, not JUCE's 0..1.
    info->min_value = entry->minValue;
    info->max_value = entry->maxValue;
    info->default_value = entry->defaultValue;
    return true;
}

bool PluginAdapter::paramsGetValue (const EntryCall& call, clap_id id, double* value)
{
    const auto* entry = parameterMap.find (id);

    if (value == nullptr || entry == nullptr)
    {
        // When both checks fail, the null value is the one named.
        call.misuse (value == nullptr ? "null value" : "unknown parameter id");
        return false;
    }

    *value = ParameterMap::fromNormalised (*entry, entry->parameter->getValue());
    return true;
}

bool PluginAdapter::paramsValueToText (const EntryCall& call, clap_id id, double value, char* text, uint32_t capacity)
{
    const auto* entry = parameterMap.find (id);

    if (text == nullptr || capacity == 0 || entry == nullptr || ! std::isfinite (value))
    {
        // The first failing check picks the message, in the order room, id, value.
        call.misuse (text == nullptr || capacity == 0 ? "no room for the text"
                     : entry == nullptr               ? "unknown parameter id"
                                                      : "non-finite value");
        return false;
    }

    const auto normalised = ParameterMap::toNormalised (*entry, value);
    // Caps the text length in characters at capacity - 1, and at most 1024. For example, capacity
    // 256 allows 255 characters, and capacity 4096 allows 1024.
    copyString (text, capacity, entry->parameter->getText (normalised, (int) std::min<uint32_t> (capacity - 1, 1024)));
    return true;
}

bool PluginAdapter::paramsTextToValue (const EntryCall& call, clap_id id, const char* text, double* value)
{
    const auto* entry = parameterMap.find (id);

    if (text == nullptr || value == nullptr || entry == nullptr)
    {
        // An unknown id is named first, then a null text or value.
        call.misuse (entry == nullptr ? "unknown parameter id" : "null text or value");
        return false;
    }

    const auto typed = juce::String::fromUTF8 (text);
    // Parameters that implement ParameterTextReader may return nothing for text they cannot read.
    // Other parameters always yield a value from getValueForText.
    const auto* reader = dynamic_cast<const ParameterTextReader*> (entry->parameter);
    const auto read = reader != nullptr ? reader->normalisedValueForText (typed)
                                        : std::optional<float> (entry->parameter->getValueForText (typed));

    // Unreadable or non-finite text is an ordinary failure, not misuse, so no line is logged.
    if (! read.has_value() || ! std::isfinite (*read))
        return false;

    const auto normalised = *read;

    *value = ParameterMap::fromNormalised (*entry, std::clamp (normalised, 0.0f, 1.0f));
    return true;
}

void PluginAdapter::paramsFlush (const clap_input_events_t* in, const clap_output_events_t* out)
{
    // Noted as audio misuse because flush may run on the audio thread, where nothing is reported
    // directly.
    if (in == nullptr || out == nullptr)
        noteAudioMisuse (AudioMisuse::nullFlushList);

    // The host's values are applied first; the editor's queued changes are then drained to the
    // host.
    applyParamEvents (in);
    toHost.drainTo (out);

    // While active, flush runs on the audio thread: its misuse is reported later, from the
    // main thread. While inactive, this is the main thread.
    if (! active)
        reportPendingMisuse();
}

//==============================================================================
bool PluginAdapter::stateSave (const EntryCall& call, const clap_ostream_t* stream)
{
    if (stream == nullptr)
    {
        call.misuse ("null stream");
        return false;
    }

    juce::MemoryBlock data;

    {
        const MessageThreadHeld messageThreadHeld;
        // The processor's state is read under the message thread hold. The hold ends before the
        // host's stream is written.
        processor->getStateInformation (data);
    }

    return writeWholeStream (*stream, data.getData(), data.getSize());
}

bool PluginAdapter::stateLoad (const EntryCall& call, const clap_istream_t* stream)
{
    if (stream == nullptr)
    {
        call.misuse ("null stream");
        return false;
    }

    juce::MemoryBlock data;

    // The read stops at maxStateBytes, so an oversized stream fails here instead of being loaded.
    if (! readWholeStream (*stream, data, maxStateBytes))
    {
        call.misuse ("stream failed or holds more than the state size limit");
        return false;
    }

    // An empty stream is refused without a misuse line and without touching the processor.
    if (data.isEmpty())
        return false;

    // The host knows the values it is loading: they are not sent back to it.
    const ApplyingHostValues guard (hostValueThreads);
    // Declared after the guard, so this hold ends first. Any changes the load makes happen while
    // both are in place.
    const MessageThreadHeld messageThreadHeld;

    // A processor that reports a load result decides the answer. setStateInformation returns
    // nothing, so the fallback path always answers true.
    if (capabilities != nullptr && capabilities->supportsStateLoadResult())
        return capabilities->stateLoadFromMemory (data.getData(), (int) data.getSize());

    processor->setStateInformation (data.getData(), (int) data.getSize());
    return true;
}

//==============================================================================
uint32_t PluginAdapter::latencyGet()
{
    // A negative latency from the processor is reported as 0.
    return (uint32_t) std::max (0, processor->getLatencySamples());
}

uint32_t PluginAdapter::tailGet()
{
    const auto seconds = processor->getTailLengthSeconds();

    // The negated test also rejects NaN, zero and negative tails. While inactive there is no
    // sample rate, so the answer is 0.
    if (! (seconds > 0.0) || ! active)
        return 0;

    // For example, 2.5 s at 48000 Hz gives 120000 samples. An infinite or very long tail saturates
    // at the largest uint32_t.
    const auto samples = seconds * sampleRate;
    const auto limit = (double) std::numeric_limits<uint32_t>::max();
    return samples >= limit ? std::numeric_limits<uint32_t>::max() : (uint32_t) samples;
}

bool PluginAdapter::renderHasHardRealtimeRequirement()
{
    // Always false, which allows the host to render faster or slower than real time.
    return false;
}

bool PluginAdapter::renderSet (const EntryCall& call, clap_plugin_render_mode mode)
{
    // Only the two modes CLAP defines are accepted. Any other value leaves the processor's mode
    // unchanged.
    if (mode != CLAP_RENDER_REALTIME && mode != CLAP_RENDER_OFFLINE)
    {
        call.misuse ("unknown render mode");
        return false;
    }

    processor->setNonRealtime (mode == CLAP_RENDER_OFFLINE);
    return true;
}

void PluginAdapter::trackInfoChanged()
{
    // Re-reads the track's info from the host each time the host says it changed.
    readTrackInfo();
}

uint32_t PluginAdapter::noteNameCount()
{
    // No note names are offered, so every index is out of range for note-name get.
    return 0;
}

bool PluginAdapter::noteNameGet (const EntryCall& call, uint32_t, clap_note_name_t*)
{
    call.misuse ("index out of range");
    return false;
}

//==============================================================================
uint32_t PluginAdapter::remoteControlsCount()
{
    // Zero without capabilities, which makes remoteControlsGet reject every page then.
    return capabilities != nullptr ? capabilities->remoteControlsPageCount() : 0u;
}

bool PluginAdapter::remoteControlsGet (const EntryCall& call, uint32_t pageIndex, clap_remote_controls_page_t* page)
{
    if (page == nullptr)
    {
        call.misuse ("null page");
        return false;
    }

    if (pageIndex >= remoteControlsCount())
    {
        call.misuse ("page index out of range");
        return false;
    }

    juce::String sectionName, pageName;
    uint32_t pageId = 0;
    // Eight slots, one per param_ids entry. The slots start null, so any the fill leaves unset are
    // passed to idOf as null.
    std::array<juce::AudioProcessorParameter*, 8> parameters {};

    // A page count above zero implies capabilities is non-null here. A failed fill returns false
    // without a line and leaves page untouched.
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
    // Checked again here, since this method is reached only through the record extension(id)
    // withholds in the same case.
    if (capabilities == nullptr || ! capabilities->supportsPresetLoad())
        return false;

    // The lambda ends the message thread hold before the host is called back below.
    const auto loaded = [&]
    {
        const MessageThreadHeld messageThreadHeld;
        return capabilities->presetLoadFromLocation (locationKind, location, loadKey);
    }();
    const auto* hostPresetLoad = hostExtensions.presetLoad;

    if (hostPresetLoad != nullptr)
    {
        // The host hears of success through loaded and of failure through on_error, with OS error
        // 0 and a fixed message. Nothing is sent if the host lacks the extension or the needed
        // function.
        if (loaded && hostPresetLoad->loaded != nullptr)
            hostPresetLoad->loaded (&host, locationKind, location, loadKey);
        else if (! loaded && hostPresetLoad->on_error != nullptr)
            hostPresetLoad->on_error (&host, locationKind, location, loadKey, 0, "The preset could not be loaded.");
    }

    // The answer is the processor's own result, whether or not the host was told.
    return loaded;
}
} // namespace vl::clap
