#pragma once

#include "platform/clap/EditorEmbedding.h"
#include "platform/clap/EntryPoints.h"
#include "platform/clap/GuiSupport.h"
#include "platform/clap/HostRequests.h"
#include "platform/clap/HostValueThreads.h"
#include "platform/clap/MessageLoop.h"
#include "platform/clap/NoteEventTranslator.h"
#include "platform/clap/OutputEventQueue.h"
#include "platform/clap/ParameterMap.h"
#include "platform/clap/TransportPlayHead.h"
#include "platform/clap/abi/Clap.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

namespace vl::clap
{
class ProcessorCapabilities;

/** Presents a juce::AudioProcessor as a CLAP plug-in. The C records' entry points are made
    from one description of every call (PluginAdapterEntries.cpp, EntryPoints.h): each recovers
    the adapter from plugin_data, checks the call's place in the life cycle and runs one method
    per call under the exception guard; extensions are found by one extension(id) lookup. Host
    misuse (null pointers, unknown ids, out-of-range values or indices, calls in the wrong
    state) gets a defined answer and one line from the call's EntryCall::misuse; misuse on the
    audio thread is recorded and reported from the main thread. The adapter owns the processor,
    holds one GUI-support count and one count of the message loop, and deletes itself when the
    host calls destroy.

    Threads: the README's "Threads" section is the plug-in's threads design (which thread makes
    which call, which calls hold our message thread, why nothing of ours waits for the host);
    this class follows it. Its own part: host parameter values reach the parameters and their
    listeners on the audio thread inside process(); the editor's changes reach the host through
    a lock-free queue whose one producer is the message thread, drained by process() or flush(). */
class PluginAdapter final : private juce::AudioProcessorListener,
                            private MessageLoop::HostDriver
{
public:
    using ProcessorFactory = std::unique_ptr<juce::AudioProcessor> (*)();

    /** Creates an instance for a host: null (with a misuse line) when the host record is
        unusable, else the new instance's plug-in record. Its processor is made by init. */
    static const clap_plugin_t* create (const clap_host_t* host, const clap_plugin_descriptor_t& descriptor,
                                        ProcessorFactory makeProcessor);

    PluginAdapter (const clap_host_t& host, const clap_plugin_descriptor_t& descriptor, ProcessorFactory makeProcessor);
    ~PluginAdapter() override;

    const clap_plugin_t* clapPlugin() const noexcept { return &plugin; }

    /** Once init has succeeded. */
    juce::AudioProcessor& getProcessor() const noexcept { return *processor; }

    /** The open editor's embedding, or null while the host has created no gui. */
    EditorEmbedding* getEditorEmbedding() const noexcept { return editorEmbedding.get(); }

    /** The adapter behind a plug-in record, or null (with a misuse line) when there is none. */
    static PluginAdapter* from (const clap_plugin_t* plugin, const char* call);

private:
    friend struct AdapterEntries;
    template <typename, typename, bool, typename...>
    friend struct EntryPoint;

    // For the entry points: the adapter behind a plug-in record, or null (reported).
    using Handle = const clap_plugin_t*;
    static PluginAdapter* recover (Handle record, const EntryCall& call) { return from (record, call.name); }

    // The records the host sees, made in PluginAdapterEntries.cpp from one description of
    // every call: its name, the method below that answers it and its life-cycle check.
    static clap_plugin_t pluginRecord (const clap_plugin_descriptor_t& descriptor, PluginAdapter* adapter);
    /** A call that needs init: false (with a misuse line) before it. */
    bool readyFor (const EntryCall& call);

    // Life cycle: one method per CLAP call.
    bool init (const EntryCall& call);
    void destroy (const EntryCall& call);
    bool activate (const EntryCall& call, double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    void deactivate (const EntryCall& call);
    bool startProcessing();
    void stopProcessing();
    void reset();
    clap_process_status process (const clap_process_t* process);
    const void* extension (const EntryCall& call, const char* id);
    void onMainThread();

    // Extensions.
    uint32_t audioPortsCount (bool isInput);
    bool audioPortsGet (const EntryCall& call, uint32_t index, bool isInput, clap_audio_port_info_t* info);
    uint32_t notePortsCount (bool isInput);
    bool notePortsGet (const EntryCall& call, uint32_t index, bool isInput, clap_note_port_info_t* info);
    uint32_t paramsCount();
    bool paramsGetInfo (const EntryCall& call, uint32_t index, clap_param_info_t* info);
    bool paramsGetValue (const EntryCall& call, clap_id id, double* value);
    bool paramsValueToText (const EntryCall& call, clap_id id, double value, char* text, uint32_t capacity);
    bool paramsTextToValue (const EntryCall& call, clap_id id, const char* text, double* value);
    void paramsFlush (const clap_input_events_t* in, const clap_output_events_t* out);
    bool stateSave (const EntryCall& call, const clap_ostream_t* stream);
    bool stateLoad (const EntryCall& call, const clap_istream_t* stream);
    uint32_t latencyGet();
    uint32_t tailGet();
    bool renderHasHardRealtimeRequirement();
    bool renderSet (const EntryCall& call, clap_plugin_render_mode mode);
    void trackInfoChanged();
    uint32_t noteNameCount();
    bool noteNameGet (const EntryCall& call, uint32_t index, clap_note_name_t* noteName);
    void onTimer (const EntryCall& call, clap_id timerId);
    void onFd (int fd, clap_posix_fd_flags_t flags);
    uint32_t remoteControlsCount();
    bool remoteControlsGet (const EntryCall& call, uint32_t pageIndex, clap_remote_controls_page_t* page);
    bool presetLoadFromLocation (uint32_t locationKind, const char* location, const char* loadKey);

    // "clap.gui": the processor's editor embedded into an X11 window of the host's
    // (PluginAdapterGui.cpp). Offered only when the processor has an editor.
    bool guiIsApiSupported (const char* api, bool isFloating);
    bool guiGetPreferredApi (const EntryCall& call, const char** api, bool* isFloating);
    bool guiCreate (const EntryCall& call, const char* api, bool isFloating);
    void guiDestroy (const EntryCall& call);
    bool guiSetScale (double scale);
    bool guiGetSize (const EntryCall& call, uint32_t* width, uint32_t* height);
    bool guiCanResize (const EntryCall& call);
    bool guiGetResizeHints (const EntryCall& call, clap_gui_resize_hints_t* hints);
    bool guiAdjustSize (const EntryCall& call, uint32_t* width, uint32_t* height);
    bool guiSetSize (const EntryCall& call, uint32_t width, uint32_t height);
    bool guiSetParent (const EntryCall& call, const clap_window_t* window);
    bool guiSetTransient (const clap_window_t* window);
    void guiSuggestTitle (const char* title);
    bool guiShow (const EntryCall& call);
    bool guiHide (const EntryCall& call);

    /** Misuse found on the audio thread, reported later from the main thread. */
    enum class AudioMisuse : uint32_t
    {
        processWhileInactive = 1u << 0,
        processWhileStopped = 1u << 1,
        nullProcess = 1u << 2,
        tooManyFrames = 1u << 3,
        unknownParameter = 1u << 4,
        nonFiniteValue = 1u << 5,
        startWhileInactive = 1u << 6,
        startTwice = 1u << 7,
        stopWhileStopped = 1u << 8,
        resetWhileInactive = 1u << 9,
        nullFlushList = 1u << 10,
    };

    /** Marks this thread as applying host-originated values for its lifetime. */
    using ApplyingHostValues = HostValueThreads::Scope;

    void noteAudioMisuse (AudioMisuse kind) noexcept;
    void reportPendingMisuse();
    void requestMainThreadCallback() noexcept;

    /** Makes the processor, holding the message thread; false (with a line) when it fails. */
    bool buildProcessor();
    /** Lets a host that can drive the loop take it over, once init has returned. */
    void attachToLoop();

    // Host extensions, looked up in init().
    template <typename Extension>
    const Extension* hostExtension (const char* id, const char* compatId = nullptr) const;
    void readTrackInfo();

    /** Runs body with the open editor's embedding and the message thread held; before create
        the call is misuse, answered with body's result type's zero. */
    template <typename Body>
    auto withEmbedding (const EntryCall& call, Body&& body);
    EditorEmbedding::ResizeAnswer requestHostResize (EditorSize size, EditorEmbedding::LateAnswer later);
    /** On the host's main thread: asks the host for the size the editor wanted last, if any. */
    void askForWantedSize();

    // Parameters.
    void applyParamValue (const clap_event_param_value_t& event) noexcept;
    void applyParamEvents (const clap_input_events_t* in) noexcept;

    // Processing: one event at its offset in the current piece, then the piece itself.
    void handleEvent (const clap_event_header_t& event, int offset, vl::midi::TimeOrderedMidi& chunkMidi) noexcept;
    void renderChunk (float* const* channels, int numChannels, uint32_t length) noexcept;

    // juce::AudioProcessorListener: the editor's changes on their way to the host.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex) override;
    /** The parameter behind an editor change, or null when the change is not the editor's
        (the host's own values being applied) or not one of ours. */
    const ParameterMap::Entry* editorParameter (int parameterIndex) const noexcept;
    void queueForHost (const OutputEventQueue::Item& item);

    // MessageLoop::HostDriver
    bool registerTimer (uint32_t periodMs) override;
    void unregisterTimer() override;
    bool registerFd (int fd) override;
    void unregisterFd (int fd) override;

    // Declared first, so that both counts outlive everything else.
    ScopedGuiSupport guiSupport;
    MessageLoop::ScopedInstance messageLoopCount;

    const clap_host_t& host;
    HostRequests hostRequests; // outlives the processor, whose changes ask through it
    clap_plugin_t plugin;
    const ProcessorFactory makeProcessor;
    std::unique_ptr<juce::AudioProcessor> processor; // from init on
    ProcessorCapabilities* capabilities = nullptr;
    ParameterMap parameterMap;
    std::unique_ptr<EditorEmbedding> editorEmbedding; // destroyed before the processor

    /** The size the editor asked for last, until the host's main thread asks the host for
        it. */
    struct WantedSize
    {
        EditorSize size;
        EditorEmbedding::LateAnswer answer;
    };
    std::mutex wantedSizeLock; // never held while the host is asked
    std::optional<WantedSize> wantedSize;

    struct HostExtensions
    {
        const clap_host_params_t* params = nullptr;
        const clap_host_track_info_t* trackInfo = nullptr;
        const clap_host_preset_load_t* presetLoad = nullptr;
        const clap_host_timer_support_t* timerSupport = nullptr;
        const clap_host_posix_fd_support_t* posixFd = nullptr;
        const clap_host_gui_t* gui = nullptr;
    } hostExtensions;

    std::atomic<bool> initialised { false }; // get_extension may be asked on any thread
    bool active = false;
    std::atomic<bool> processing { false };
    bool hostCanDriveLoop = false;
    bool attachedToLoop = false;
    clap_id loopTimerId = CLAP_INVALID_ID;
    double sampleRate = 0.0;
    uint32_t announcedMaxFrames = 0; // as the host gave it to activate
    uint32_t maxFrames = 0;          // the longest piece the processor renders at once

    clap_track_info_t trackInfo {};
    bool hasTrackInfo = false;

    // Audio thread.
    juce::AudioBuffer<float> hostBuffer;
    juce::AudioBuffer<float> scratch;
    juce::MidiBuffer midi;
    NoteEventTranslator noteTranslator;
    TransportPlayHead playHead;

    // Crossing threads.
    HostValueThreads hostValueThreads;
    std::atomic<uint32_t> pendingMisuse { 0 };
    std::atomic<bool> callbackRequested { false };
    std::atomic<bool> parameterInfoChanged { false };
    OutputEventQueue toHost;
};
} // namespace vl::clap
