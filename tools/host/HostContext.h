#pragma once

#include "platform/clap/abi/Clap.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ombrex::host
{
/** The host record a plug-in instance is created with, and the services behind it: log,
    thread-check, params, state, latency, timer-support, posix-fd-support, track-info,
    preset-load and gui. Calls the plug-in makes on the wrong thread are reported as warnings.
    The main thread is the one that constructs the context. */
class HostContext
{
public:
    HostContext();

    HostContext (const HostContext&) = delete;
    HostContext& operator= (const HostContext&) = delete;

    const clap_host_t* record() const noexcept { return &host; }

    /** Takes the instance the services talk back to (timers, fds, main-thread callbacks)
        and calls its init; then, as hosts do once init has returned, asks it for its timer
        and descriptor callbacks. A timer or descriptor the plug-in registers before that
        breaks the host's rules. The record must have been checked to have every entry
        point; false when init fails. */
    bool initialise (const clap_plugin_t* plugin);
    void detach();

    void setAudioThread (std::thread::id id) noexcept { audioThread = id; }

    /** Whether the record offers timer-support and posix-fd-support, so that the plug-in can
        run its loop on this host's main thread; set before the instance is created. */
    void setOffersLoopSupport (bool offer) noexcept { offersLoopSupport = offer; }

    /** The answer to the editor's "clap.gui" request_resize; accepted by default. */
    void setAcceptsResizeRequests (bool accept) noexcept { acceptsResize = accept; }

    /** The last size the editor asked for since the last call (any thread may ask). */
    struct ResizeRequest
    {
        uint32_t width = 0;
        uint32_t height = 0;
        bool accepted = false;
    };
    std::optional<ResizeRequest> takeResizeRequest();

    /** One turn of the main loop: fires due timers, polls the registered file descriptors
        without waiting, and runs a requested main-thread callback. */
    void runMainLoopOnce();

    /** Preset-load reports since the last reset. */
    struct PresetLoadReport
    {
        int errors = 0;
        int loaded = 0;
        std::string lastError;
    };
    const PresetLoadReport& presetLoadReport() const noexcept { return presetReport; }
    void resetPresetLoadReport() { presetReport = {}; }

    /** How often the plug-in broke a threading rule. */
    int threadViolations() const noexcept { return violations.load(); }

private:
    struct Timer
    {
        clap_id id;
        std::chrono::milliseconds period;
        std::chrono::steady_clock::time_point due;
    };
    struct WatchedFd
    {
        int fd;
        clap_posix_fd_flags_t flags;
    };

    static HostContext& from (const clap_host_t* h);
    static const void* getExtension (const clap_host_t* h, const char* id);
    bool onMainThread (const char* call);
    /** True once the host knows the plug-in's callback for what it registers. */
    bool knowsCallback (const void* callback, const char* call, const char* extension);
    void fireTimers();
    void pollFds();

    clap_host_t host {};
    const clap_plugin_t* plugin = nullptr;
    const clap_plugin_timer_support_t* pluginTimers = nullptr; // learnt after init
    const clap_plugin_posix_fd_support_t* pluginFds = nullptr;
    std::thread::id mainThread;
    std::thread::id audioThread;
    std::atomic<bool> callbackRequested { false };
    std::atomic<bool> restartRequested { false };
    std::atomic<int> violations { 0 };
    std::vector<Timer> timers;
    clap_id nextTimerId = 1;
    std::vector<WatchedFd> fds;
    PresetLoadReport presetReport;
    bool offersLoopSupport = true;
    std::atomic<bool> acceptsResize { true };
    std::mutex resizeLock;
    std::optional<ResizeRequest> resizeRequest;

    // The extension records, each filled with this class's static entry points.
    clap_host_log_t logExt {};
    clap_host_thread_check_t threadCheckExt {};
    clap_host_params_t paramsExt {};
    clap_host_state_t stateExt {};
    clap_host_latency_t latencyExt {};
    clap_host_timer_support_t timerExt {};
    clap_host_posix_fd_support_t fdExt {};
    clap_host_track_info_t trackInfoExt {};
    clap_host_preset_load_t presetLoadExt {};
    clap_host_audio_ports_t audioPortsExt {};
    clap_host_note_ports_t notePortsExt {};
    clap_host_remote_controls_t remoteControlsExt {};
    clap_host_gui_t guiExt {};
};
} // namespace ombrex::host
