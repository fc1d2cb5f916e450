/*
 * Bridges a CLAP host's calls to a JUCE AudioProcessor. create allocates the adapter, and init
 * fetches the host's extensions and builds the processor and its parameter map. activate prepares
 * the processor for chunks of at most maxChunkFrames, and process splits each host block into such
 * chunks. It applies parameter and transport events directly and passes other events through the
 * note translator as MIDI. Misuse seen on the audio thread is only recorded as bits in
 * pendingMisuse and is reported later from onMainThread, deactivate or destroy. Editor parameter
 * changes go to the host through toHost.
 */
#include "platform/clap/PluginAdapter.h"

#include "platform/clap/EntryPoints.h"
#include "platform/clap/HostMisuse.h"
#include "platform/clap/MessageThreadHeld.h"
#include "platform/clap/ProcessorCapabilities.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace vl::clap
{
namespace
{
    // The processor is prepared for blocks of at most this many frames; longer host blocks
    // are rendered in pieces, which bounds our buffers whatever the host announces.
    constexpr uint32_t maxChunkFrames = 8192;

    // Sample rates outside this range are refused at activation.
    constexpr double minSampleRate = 1.0;
    constexpr double maxSampleRate = 4.0e6;
} // namespace

//==============================================================================
const clap_plugin_t* PluginAdapter::create (const clap_host_t* host, const clap_plugin_descriptor_t& descriptor,
                                            ProcessorFactory makeProcessor)
{
    const EntryCall call { "create_plugin", EntryLife::any };

    if (host == nullptr)
    {
        call.misuse ("null host");
        return nullptr;
    }

    // Only the major version is checked, so any record from version 1 on is accepted.
    if (host->clap_version.major < 1)
    {
        call.misuse ("host record of an incompatible CLAP version");
        return nullptr;
    }

    // The host receives the record, not the adapter; the adapter lives until destroy runs delete
    // this.
    return guardedCall (descriptor.name, "the instance could not be created",
                        [&] { return (new PluginAdapter (*host, descriptor, makeProcessor))->clapPlugin(); });
}

PluginAdapter::PluginAdapter (const clap_host_t& hostIn, const clap_plugin_descriptor_t& descriptor,
                              ProcessorFactory makeProcessorIn)
    : host (hostIn),
      hostRequests (hostIn),
      plugin (pluginRecord (descriptor, this)),
      makeProcessor (makeProcessorIn)
{
}

PluginAdapter::~PluginAdapter()
{
    if (attachedToLoop)
        MessageLoop::detach (*this);

    // Without a processor (init failed or never ran) there is nothing more to undo.
    if (processor == nullptr)
        return;

    // The listener and play head are unhooked first, so the processor cannot call back into an
    // adapter that is being destroyed.
    processor->removeListener (this);
    processor->setPlayHead (nullptr);

    // Our own message thread may be inside one of the processor's timers or async calls.
    const MessageThreadHeld messageThreadHeld;

    // A gui the host left open (destroy reported it) goes before the processor.
    editorEmbedding.reset();
    processor.reset();
}

PluginAdapter* PluginAdapter::from (const clap_plugin_t* record, const char* call)
{
    if (record == nullptr)
    {
        reportHostMisuse (call, "null plug-in record");
        return nullptr;
    }

    if (record->plugin_data == nullptr)
    {
        reportHostMisuse (call, "plug-in record without its instance");
        return nullptr;
    }

    // Every entry point resolves its adapter here; a null return means misuse has already been
    // reported.
    return static_cast<PluginAdapter*> (record->plugin_data);
}

//==============================================================================
template <typename Extension>
const Extension* PluginAdapter::hostExtension (const char* id, const char* compatId) const
{
    if (host.get_extension == nullptr)
        return nullptr;

    auto* found = host.get_extension (&host, id);

    // A host that does not answer the first id is asked again with compatId.
    if (found == nullptr && compatId != nullptr)
        found = host.get_extension (&host, compatId);

    return static_cast<const Extension*> (found);
}

bool PluginAdapter::init (const EntryCall& call)
{
    // A second init is reported but answered true, and the first initialisation stays in place.
    if (initialised)
    {
        call.misuse ("called twice");
        return true;
    }

    MessageLoop::enteredOnHostMainThread();

    hostExtensions.params = hostExtension<clap_host_params_t> (CLAP_EXT_PARAMS);
    hostRequests.setParams (hostExtensions.params);
    hostExtensions.trackInfo = hostExtension<clap_host_track_info_t> (CLAP_EXT_TRACK_INFO, CLAP_EXT_TRACK_INFO_COMPAT);
    hostExtensions.presetLoad = hostExtension<clap_host_preset_load_t> (CLAP_EXT_PRESET_LOAD, CLAP_EXT_PRESET_LOAD_COMPAT);
    hostExtensions.timerSupport = hostExtension<clap_host_timer_support_t> (CLAP_EXT_TIMER_SUPPORT);
    hostExtensions.posixFd = hostExtension<clap_host_posix_fd_support_t> (CLAP_EXT_POSIX_FD_SUPPORT);
    hostExtensions.gui = hostExtension<clap_host_gui_t> (CLAP_EXT_GUI);

    readTrackInfo();

    if (! buildProcessor())
        return false;

    const auto* timers = hostExtensions.timerSupport;
    const auto* fds = hostExtensions.posixFd;
    // The host drives the message loop only when all four timer and descriptor callbacks exist;
    // otherwise attachToLoop does nothing.
    hostCanDriveLoop = MessageLoop::hostsCanDrive() && timers != nullptr && timers->register_timer != nullptr
                       && timers->unregister_timer != nullptr
                       && fds != nullptr && fds->register_fd != nullptr && fds->unregister_fd != nullptr;

    // This must be set before the callback request, because onMainThread returns early while the
    // adapter is uninitialised.
    initialised = true;

    // Hosts may learn of our timer and descriptor callbacks only once init has returned.
    if (hostCanDriveLoop)
        requestMainThreadCallback();

    return true;
}

bool PluginAdapter::buildProcessor()
{
    return guardedCall (plugin.desc->name, "the instance could not be created", [this]
    {
        // Our own message thread meets the processor only once it is complete (its
        // parameter store starts a timer before its parameters are in).
        const MessageThreadHeld messageThreadHeld;
        auto built = makeProcessor();

        // A factory that returns null fails init; the processor, capabilities and map stay unset.
        if (built == nullptr)
        {
            std::fprintf (stderr, "%s: the instance could not be created\n", plugin.desc->name);
            std::fflush (stderr);
            return false;
        }

        // Null for a processor that does not implement ProcessorCapabilities.
        capabilities = dynamic_cast<ProcessorCapabilities*> (built.get());
        parameterMap = ParameterMap (*built);
        built->setPlayHead (&playHead);
        built->addListener (this);
        // The processor is stored only after the map, play head and listener are in place, so
        // processor is either null or fully wired.
        processor = std::move (built);
        return true;
    });
}

void PluginAdapter::attachToLoop()
{
    if (! hostCanDriveLoop || attachedToLoop)
        return;

    // Set before attaching, so a repeat call never attaches twice.
    attachedToLoop = true;
    MessageLoop::attach (*this);
}

void PluginAdapter::destroy (const EntryCall& call)
{
    if (processing)
    {
        call.misuse ("called while processing");
        processing = false;
    }

    // A host that skipped deactivate still gets the processor's resources released before
    // deletion.
    if (active)
    {
        call.misuse ("called while active");
        processor->releaseResources();
        active = false;
    }

    reportPendingMisuse();

    if (editorEmbedding != nullptr)
        call.misuse ("called while the gui exists");

    // Nothing of the adapter may be touched after this point.
    delete this;
}

bool PluginAdapter::activate (const EntryCall& call, double rate, uint32_t minFrames, uint32_t maxFramesIn)
{
    if (active)
    {
        call.misuse ("called while already active");
        return false;
    }

    // NaN fails isfinite, so it is refused along with out-of-range rates.
    if (! std::isfinite (rate) || rate < minSampleRate || rate > maxSampleRate)
    {
        call.misuse ("sample rate out of range");
        return false;
    }

    if (maxFramesIn == 0)
    {
        call.misuse ("maximum block size of 0");
        return false;
    }

    // This is reported only; activation goes on with the maximum.
    if (minFrames > maxFramesIn)
        call.misuse ("minimum block size above the maximum");

    sampleRate = rate;
    announcedMaxFrames = maxFramesIn;
    // The announced size stays in announcedMaxFrames for the misuse check in process. For example,
    // 20000 announced gives maxFrames 8192, and a 20000-frame block renders as 8192, 8192 and
    // 3616.
    maxFrames = std::min (maxFramesIn, maxChunkFrames);

    // Two channels of maxFrames stand in for missing output channels; what is written there is
    // never output.
    scratch.setSize (2, (int) maxFrames);
    scratch.clear();
    midi.clear();
    // Reserved here, on the main thread, so that filling it in process stays within this space.
    midi.ensureSize (vl::midi::reservedBlockBytes);
    noteTranslator.reset();
    // A null transport leaves no position until process supplies one.
    playHead.setTransport (nullptr, sampleRate);

    processor->setProcessingPrecision (juce::AudioProcessor::singlePrecision);
    processor->setRateAndBufferSizeDetails (sampleRate, (int) maxFrames);
    processor->prepareToPlay (sampleRate, (int) maxFrames);

    // Set only after prepareToPlay, so process refuses to run an unprepared processor.
    active = true;
    return true;
}

void PluginAdapter::deactivate (const EntryCall& call)
{
    if (! active)
    {
        call.misuse ("called while inactive");
        return;
    }

    if (processing)
    {
        call.misuse ("called while processing");
        processing = false;
    }

    processor->releaseResources();
    active = false;

    // Misuse noted while processing gets reported here, on the main thread.
    reportPendingMisuse();
}

bool PluginAdapter::startProcessing()
{
    if (! active)
    {
        noteAudioMisuse (AudioMisuse::startWhileInactive);
        return false;
    }

    // exchange returns the previous state, so a second start is noted but still answered true.
    if (processing.exchange (true))
        noteAudioMisuse (AudioMisuse::startTwice);

    return true;
}

void PluginAdapter::stopProcessing()
{
    if (! processing.exchange (false))
        noteAudioMisuse (AudioMisuse::stopWhileStopped);
}

void PluginAdapter::reset()
{
    if (! active)
    {
        noteAudioMisuse (AudioMisuse::resetWhileInactive);
        return;
    }

    processor->reset();
    noteTranslator.reset();
}

//==============================================================================
namespace
{
    // A core parameter-value event of full size, or null.
    const clap_event_param_value_t* asParamValue (const clap_event_header_t& event)
    {
        // The size check ensures that the whole parameter-value struct lies inside the event
        // before the cast.
        return event.space_id == CLAP_CORE_EVENT_SPACE_ID && event.type == CLAP_EVENT_PARAM_VALUE
                       && event.size >= sizeof (clap_event_param_value_t)
                   ? reinterpret_cast<const clap_event_param_value_t*> (&event)
                   : nullptr;
    }

    void clearOutputs (const clap_process_t& process)
    {
        if (process.audio_outputs == nullptr)
            return;

        // Every channel of every port is zeroed, because the processor writes only the main port's
        // first two channels; the rest must not keep stale data.
        for (uint32_t port = 0; port < process.audio_outputs_count; ++port)
        {
            const auto& buffer = process.audio_outputs[port];

            if (buffer.data32 != nullptr)
                for (uint32_t channel = 0; channel < buffer.channel_count; ++channel)
                    if (buffer.data32[channel] != nullptr)
                        std::fill_n (buffer.data32[channel], process.frames_count, 0.0f);
        }
    }

    // The processor renders into the main output's first two channels: their pointers, and
    // how many channels it renders. A missing output, a missing channel or a null channel
    // pointer is left null, to be replaced by our scratch channel, whose content is dropped.
    int mainOutputChannels (const clap_process_t& process, float* (&channels)[2])
    {
        // Returning 2 with both pointers null sends both rendered channels to scratch.
        if (process.audio_outputs == nullptr || process.audio_outputs_count == 0
            || process.audio_outputs[0].data32 == nullptr)
            return 2;

        const auto& main = process.audio_outputs[0];
        // A mono port gives 1, so only channel 0 renders; a port of 0 channels falls back to 2
        // scratch channels.
        const auto numChannels = (int) std::min<uint32_t> (main.channel_count, 2);

        for (int c = 0; c < numChannels; ++c)
            channels[c] = main.data32[c];

        return numChannels > 0 ? numChannels : 2;
    }
} // namespace

clap_process_status PluginAdapter::process (const clap_process_t* p)
{
    if (! active)
    {
        noteAudioMisuse (AudioMisuse::processWhileInactive);
        return CLAP_PROCESS_ERROR;
    }

    if (p == nullptr)
    {
        noteAudioMisuse (AudioMisuse::nullProcess);
        return CLAP_PROCESS_ERROR;
    }

    // Outputs are cleared before the processing check, so the error return below still leaves
    // silence.
    clearOutputs (*p);

    if (! processing)
    {
        noteAudioMisuse (AudioMisuse::processWhileStopped);
        return CLAP_PROCESS_ERROR;
    }

    const auto frames = p->frames_count;

    // Rendered in pieces either way.
    if (frames > announcedMaxFrames)
        noteAudioMisuse (AudioMisuse::tooManyFrames);

    float* channels[2] = { nullptr, nullptr };
    const auto numChannels = mainOutputChannels (*p, channels);

    // The play head keeps its own copy; a missing or short record leaves no position.
    playHead.setTransport (p->transport, sampleRate);

    const auto* in = p->in_events;
    const auto eventCount = in != nullptr && in->size != nullptr && in->get != nullptr ? in->size (in) : 0u;
    uint32_t nextEvent = 0;
    uint32_t start = 0;

    // The loop runs at least once, so a zero-frame block still applies its parameter and transport
    // events, though nothing is rendered.
    do
    {
        const auto length = std::min (maxFrames, frames - start);
        const auto end = start + length;
        // The last chunk takes every remaining event, including times past the block's end.
        const bool lastChunk = end >= frames;
        // The buffer is cleared per chunk, so each processBlock sees only its own chunk's MIDI.
        midi.clear();
        vl::midi::TimeOrderedMidi chunkMidi (midi);

        for (; nextEvent < eventCount; ++nextEvent)
        {
            const auto* event = in->get (in, nextEvent);

            if (event == nullptr)
                continue;

            // A later event waits for its chunk. nextEvent persists across chunks, so each event
            // is handled exactly once; this relies on the host's time order.
            if (! lastChunk && event->time >= end)
                break;

            // Times outside the block are clamped into it.
            handleEvent (*event, (int) std::min (event->time > start ? event->time - start : 0u,
                                                 length > 0 ? length - 1 : 0u), chunkMidi);
        }

        if (length > 0)
        {
            float* chunk[2];

            // Host channels are offset to the chunk's start; a null channel renders into scratch,
            // which each chunk overwrites.
            for (int c = 0; c < numChannels; ++c)
                chunk[c] = channels[c] != nullptr ? channels[c] + start : scratch.getWritePointer (c);

            renderChunk (chunk, numChannels, length);
        }

        start = end;
    }
    while (start < frames);

    // Editor changes queued during the block go out once all chunks are rendered; a null
    // out_events keeps them queued.
    toHost.drainTo (p->out_events);
    return CLAP_PROCESS_CONTINUE;
}

void PluginAdapter::handleEvent (const clap_event_header_t& event, int offset, vl::midi::TimeOrderedMidi& chunkMidi) noexcept
{
    if (event.space_id != CLAP_CORE_EVENT_SPACE_ID)
        return;

    if (event.type == CLAP_EVENT_PARAM_VALUE)
    {
        if (const auto* value = asParamValue (event))
            applyParamValue (*value);
    }
    else if (event.type == CLAP_EVENT_TRANSPORT)
    {
        // A short record keeps the transport the block had so far.
        if (event.size >= sizeof (clap_event_transport_t))
            playHead.setTransport (reinterpret_cast<const clap_event_transport_t*> (&event), sampleRate);
    }
    else
    {
        noteTranslator.translate (event, offset, chunkMidi);
    }
}

void PluginAdapter::renderChunk (float* const* channels, int numChannels, uint32_t length) noexcept
{
    // The buffer refers to the host's channel memory without copying, so the processor renders in
    // place.
    hostBuffer.setDataToReferTo (const_cast<float**> (channels), numChannels, (int) length);

    // While the processor is suspended, the chunk's output is silenced and its MIDI is dropped
    // when the next chunk clears the buffer.
    if (processor->isSuspended())
    {
        hostBuffer.clear();
        return;
    }

    processor->processBlock (hostBuffer, midi);
}

//==============================================================================
void PluginAdapter::applyParamValue (const clap_event_param_value_t& event) noexcept
{
    const auto* entry = parameterMap.find (event.param_id);

    // Recorded only; it is reported later on the main thread.
    if (entry == nullptr)
    {
        noteAudioMisuse (AudioMisuse::unknownParameter);
        return;
    }

    if (! std::isfinite (event.value))
    {
        noteAudioMisuse (AudioMisuse::nonFiniteValue);
        return;
    }

    // Listeners are told at once, on whatever thread the event arrives, as JUCE's own plug-in
    // wrappers do: the parameter tree's raw values, which processors read while rendering,
    // follow only through them. The parameter's listener lock is contended only while another
    // thread notifies the same parameter.
    const ApplyingHostValues guard (hostValueThreads);
    entry->parameter->setValue (ParameterMap::toNormalised (*entry, event.value));
    // Listeners receive the value as the parameter stored it, after clamping and rounding.
    entry->parameter->sendValueChangedMessageToListeners (entry->parameter->getValue());
}

void PluginAdapter::applyParamEvents (const clap_input_events_t* in) noexcept
{
    if (in == nullptr || in->size == nullptr || in->get == nullptr)
        return;

    const auto count = in->size (in);

    for (uint32_t i = 0; i < count; ++i)
    {
        const auto* event = in->get (in, i);

        // Only parameter values are applied here; note and transport events in the list are
        // skipped.
        if (const auto* value = event != nullptr ? asParamValue (*event) : nullptr)
            applyParamValue (*value);
    }
}

//==============================================================================
void PluginAdapter::noteAudioMisuse (AudioMisuse kind) noexcept
{
    // OR-ing the bit collapses repeated misuse of one kind into a single report.
    pendingMisuse.fetch_or ((uint32_t) kind);
    requestMainThreadCallback();
}

void PluginAdapter::reportPendingMisuse()
{
    // The report order follows this table, not the order in which the misuse happened.
    static constexpr struct
    {
        AudioMisuse kind;
        const char* call;
        const char* problem;
    } messages[] = {
        { AudioMisuse::processWhileInactive, "process", "called while inactive" },
        { AudioMisuse::processWhileStopped, "process", "called outside start_processing / stop_processing" },
        { AudioMisuse::nullProcess, "process", "null process record" },
        { AudioMisuse::tooManyFrames, "process", "block longer than the maximum given to activate" },
        { AudioMisuse::unknownParameter, "parameter event", "unknown parameter id" },
        { AudioMisuse::nonFiniteValue, "parameter event", "non-finite value ignored" },
        { AudioMisuse::startWhileInactive, "start_processing", "called while inactive" },
        { AudioMisuse::startTwice, "start_processing", "called twice" },
        { AudioMisuse::stopWhileStopped, "stop_processing", "called while not processing" },
        { AudioMisuse::resetWhileInactive, "reset", "called while inactive" },
        { AudioMisuse::nullFlushList, "params flush", "null event list" },
    };

    // Taking and clearing in one step keeps any bit set meanwhile for the next report.
    const auto pending = pendingMisuse.exchange (0);

    for (const auto& message : messages)
        if ((pending & (uint32_t) message.kind) != 0)
            reportHostMisuse (message.call, message.problem);
}

void PluginAdapter::requestMainThreadCallback() noexcept
{
    // Only the first request is passed on until onMainThread clears the flag, so many misuses
    // within a block cost the host one request.
    if (! callbackRequested.exchange (true))
        hostRequests.ask (HostRequests::Kind::callback);
}

void PluginAdapter::onMainThread()
{
    // Cleared first, so a request made during this call is asked for again.
    callbackRequested = false;
    reportPendingMisuse();

    if (! initialised)
        return;

    attachToLoop();
    askForWantedSize();

    // The flag is consumed even when the host cannot rescan.
    if (parameterInfoChanged.exchange (false) && hostExtensions.params != nullptr
        && hostExtensions.params->rescan != nullptr)
        hostExtensions.params->rescan (&host, CLAP_PARAM_RESCAN_VALUES | CLAP_PARAM_RESCAN_TEXT);
}

//==============================================================================
const ParameterMap::Entry* PluginAdapter::editorParameter (int parameterIndex) const noexcept
{
    // Negative indexes and changes made while applying host values are not sent back to the host.
    if (parameterIndex < 0 || hostValueThreads.includesThisThread())
        return nullptr;

    return parameterMap.atIndex ((uint32_t) parameterIndex);
}

void PluginAdapter::audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue)
{
    // The normalised value becomes the host's unit; for a linear 0..4 range, 0.75 becomes 3.0.
    if (const auto* entry = editorParameter (parameterIndex))
        queueForHost ({ OutputEventQueue::Kind::value, entry->id, ParameterMap::fromNormalised (*entry, newValue) });
}

void PluginAdapter::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex)
{
    if (const auto* entry = editorParameter (parameterIndex))
        queueForHost ({ OutputEventQueue::Kind::gestureBegin, entry->id, 0.0 });
}

void PluginAdapter::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex)
{
    if (const auto* entry = editorParameter (parameterIndex))
        queueForHost ({ OutputEventQueue::Kind::gestureEnd, entry->id, 0.0 });
}

void PluginAdapter::queueForHost (const OutputEventQueue::Item& item)
{
    // A full ring drops the item, because push's result is ignored.
    toHost.push (item);

    // While processing, the next block takes the events; otherwise the host must flush.
    if (! processing)
        hostRequests.ask (HostRequests::Kind::flush);
}

void PluginAdapter::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details)
{
    // A program change also makes the host rescan values and texts.
    if (details.parameterInfoChanged || details.programChanged)
    {
        parameterInfoChanged = true;
        requestMainThreadCallback();
    }
}


//==============================================================================
bool PluginAdapter::registerTimer (uint32_t periodMs)
{
    // If registration fails without writing an id, loopTimerId stays invalid and onTimer refuses
    // every timer.
    loopTimerId = CLAP_INVALID_ID;
    return hostExtensions.timerSupport->register_timer (&host, periodMs, &loopTimerId);
}

void PluginAdapter::unregisterTimer()
{
    hostExtensions.timerSupport->unregister_timer (&host, loopTimerId);
    loopTimerId = CLAP_INVALID_ID;
}

bool PluginAdapter::registerFd (int fd)
{
    return hostExtensions.posixFd->register_fd (&host, fd, CLAP_POSIX_FD_READ | CLAP_POSIX_FD_ERROR);
}

void PluginAdapter::unregisterFd (int fd)
{
    hostExtensions.posixFd->unregister_fd (&host, fd);
}

void PluginAdapter::onTimer (const EntryCall& call, clap_id timerId)
{
    // An invalid stored id rejects even a matching timerId, so no loop work runs without a
    // registered timer.
    if (timerId != loopTimerId || loopTimerId == CLAP_INVALID_ID)
    {
        call.misuse ("unknown timer id");
        return;
    }

    MessageLoop::onTimer();

    // Also serves hosts that are slow to answer request_callback.
    onMainThread();
}

void PluginAdapter::onFd (int fd, clap_posix_fd_flags_t)
{
    MessageLoop::onFd (fd);
}

void PluginAdapter::readTrackInfo()
{
    const auto* extension = hostExtensions.trackInfo;
    // Cleared first, so a failed get leaves no stale track info.
    hasTrackInfo = false;

    if (extension == nullptr || extension->get == nullptr)
        return;

    clap_track_info_t info {};

    if (extension->get (&host, &info))
    {
        trackInfo = info;
        // The name is cut at its last byte, so it is always terminated even if the host filled it
        // completely.
        trackInfo.name[CLAP_NAME_SIZE - 1] = 0;
        trackInfo.audio_port_type = nullptr; // only valid during the call
        hasTrackInfo = true;
    }
}
} // namespace vl::clap
