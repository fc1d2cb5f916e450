/*
 * Implements the host side of CLAP for one plug-in instance: a clap_host_t whose host_data points
 * back at this object, plus the host extension tables the plug-in can ask for through
 * getExtension. The callbacks are captureless lambdas, so each one recovers its HostContext
 * through from(h). Calls the plug-in must make on the main thread are checked against the thread
 * that constructed the object, and every breach is counted as a violation. initialise runs the
 * plug-in's init and then fetches its timer and fd extensions. runMainLoopOnce, called repeatedly
 * on the main thread, fires due timers, polls registered descriptors and answers callback requests
 * until detach clears that state.
 */
#include "tools/host/HostContext.h"

#include "tools/host/PluginLibrary.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <utility>

namespace ombrex::host
{
namespace
{
const char* severityName (clap_log_severity s)
{
    static const char* const names[] = { "debug", "info", "warning", "error", "fatal",
                                         "host-misbehaving", "plugin-misbehaving" };
    // Indexes follow the order of clap_log_severity's values; anything outside the table, negative
    // or too large, reads as unknown.
    return s >= 0 && s < int (std::size (names)) ? names[s] : "unknown";
}

void say (const char* format, const char* a, const char* b = "")
{
    // Flushed at once so a warning is not held back in a buffer.
    std::fprintf (stderr, format, a, b);
    std::fflush (stderr);
}
} // namespace

// mainThread is the thread that constructs the object, and every later main-thread check compares
// against it.
HostContext::HostContext() : mainThread (std::this_thread::get_id())
{
    host.clap_version = CLAP_VERSION_INIT;
    host.host_data = this;
    host.name = "ombrex-host";
    host.vendor = "Velloran, Inc.";
    host.url = "";
    host.version = "1.0.0";
    host.get_extension = &HostContext::getExtension;
    // request_restart and request_callback only set flags; runMainLoopOnce acts on them on the
    // main thread.
    host.request_restart = [] (const clap_host_t* h) { from (h).restartRequested = true; };
    host.request_process = [] (const clap_host_t*) {}; // this host processes all the time anyway
    host.request_callback = [] (const clap_host_t* h) { from (h).callbackRequested = true; };

    logExt.log = [] (const clap_host_t*, clap_log_severity severity, const char* msg) {
        say ("[plug-in %s] %s\n", severityName (severity), textOrEmpty (msg));
    };
    threadCheckExt.is_main_thread = [] (const clap_host_t* h) {
        return std::this_thread::get_id() == from (h).mainThread;
    };
    threadCheckExt.is_audio_thread = [] (const clap_host_t* h) {
        return std::this_thread::get_id() == from (h).audioThread;
    };
    // These notifications are otherwise ignored; their only effect is the check that they arrived
    // on the main thread.
    paramsExt.rescan = [] (const clap_host_t* h, uint32_t) { from (h).onMainThread ("params.rescan"); };
    paramsExt.clear = [] (const clap_host_t* h, clap_id, uint32_t) { from (h).onMainThread ("params.clear"); };
    paramsExt.request_flush = [] (const clap_host_t*) {}; // any thread; the next block flushes
    stateExt.mark_dirty = [] (const clap_host_t* h) { from (h).onMainThread ("state.mark_dirty"); };
    latencyExt.changed = [] (const clap_host_t* h) { from (h).onMainThread ("latency.changed"); };

    timerExt.register_timer = [] (const clap_host_t* h, uint32_t periodMs, clap_id* timerId) {
        auto& self = from (h);
        // Registration fails off the main thread, without an id pointer, or before the plug-in's
        // own timer extension is known, as during its init.
        if (! self.onMainThread ("timer-support.register_timer") || timerId == nullptr
            || ! self.knowsCallback (self.pluginTimers, "timer-support.register_timer", CLAP_EXT_TIMER_SUPPORT))
            return false;
        // A 0 ms period becomes 1 ms, and the first firing comes one period after registration.
        const auto period = std::chrono::milliseconds (std::max<uint32_t> (periodMs, 1));
        *timerId = self.nextTimerId++;
        self.timers.push_back ({ *timerId, period, std::chrono::steady_clock::now() + period });
        return true;
    };
    timerExt.unregister_timer = [] (const clap_host_t* h, clap_id timerId) {
        auto& self = from (h);
        if (! self.onMainThread ("timer-support.unregister_timer"))
            return false;
        const auto it = std::find_if (self.timers.begin(), self.timers.end(),
                                      [timerId] (const Timer& t) { return t.id == timerId; });
        if (it == self.timers.end())
            return false;
        self.timers.erase (it);
        return true;
    };

    fdExt.register_fd = [] (const clap_host_t* h, int fd, clap_posix_fd_flags_t flags) {
        auto& self = from (h);
        if (! self.onMainThread ("posix-fd-support.register_fd") || fd < 0
            || ! self.knowsCallback (self.pluginFds, "posix-fd-support.register_fd", CLAP_EXT_POSIX_FD_SUPPORT))
            return false;
        // A descriptor that is already watched cannot be registered again; modify_fd is the way to
        // change its flags.
        for (const auto& w : self.fds)
            if (w.fd == fd)
                return false;
        self.fds.push_back ({ fd, flags });
        return true;
    };
    fdExt.modify_fd = [] (const clap_host_t* h, int fd, clap_posix_fd_flags_t flags) {
        auto& self = from (h);
        if (! self.onMainThread ("posix-fd-support.modify_fd"))
            return false;
        for (auto& w : self.fds)
            if (w.fd == fd)
            {
                w.flags = flags;
                return true;
            }
        return false;
    };
    fdExt.unregister_fd = [] (const clap_host_t* h, int fd) {
        auto& self = from (h);
        if (! self.onMainThread ("posix-fd-support.unregister_fd"))
            return false;
        const auto it = std::find_if (self.fds.begin(), self.fds.end(), [fd] (const WatchedFd& w) { return w.fd == fd; });
        if (it == self.fds.end())
            return false;
        self.fds.erase (it);
        return true;
    };

    trackInfoExt.get = [] (const clap_host_t* h, clap_track_info_t* info) {
        if (! from (h).onMainThread ("track-info.get") || info == nullptr)
            return false;
        // The struct is zeroed first so that fields outside the flags carry no stale data. The
        // host reports a stereo track named after itself.
        std::memset (info, 0, sizeof *info);
        info->flags = CLAP_TRACK_INFO_HAS_TRACK_NAME | CLAP_TRACK_INFO_HAS_AUDIO_CHANNEL;
        std::snprintf (info->name, sizeof info->name, "%s", "ombrex-host");
        info->audio_channel_count = 2;
        info->audio_port_type = CLAP_PORT_STEREO;
        return true;
    };

    presetLoadExt.on_error = [] (const clap_host_t* h, uint32_t, const char* location, const char* key,
                                 int32_t osError, const char* msg) {
        // Errors and loads are counted in presetReport for the caller, and each is also printed as
        // a record on stdout.
        auto& report = from (h).presetReport;
        ++report.errors;
        report.lastError = textOrEmpty (msg);
        std::printf ("preset-load-error location=\"%s\" key=\"%s\" os-error=%d message=\"%s\"\n",
                     textOrEmpty (location), textOrEmpty (key), int (osError), textOrEmpty (msg));
        std::fflush (stdout);
    };
    presetLoadExt.loaded = [] (const clap_host_t* h, uint32_t, const char* location, const char* key) {
        ++from (h).presetReport.loaded;
        std::printf ("preset-loaded location=\"%s\" key=\"%s\"\n", textOrEmpty (location), textOrEmpty (key));
        std::fflush (stdout);
    };

    guiExt.resize_hints_changed = [] (const clap_host_t*) {};
    guiExt.request_resize = [] (const clap_host_t* h, uint32_t width, uint32_t height) {
        auto& self = from (h);
        // request_resize may come from any thread. The accept setting is atomic, and the request
        // is stored under resizeLock, replacing any request not yet taken, so the main loop sees
        // only the latest one.
        const bool accepted = self.acceptsResize.load();
        const std::lock_guard<std::mutex> lock (self.resizeLock);
        self.resizeRequest = ResizeRequest { width, height, accepted };
        return accepted;
    };
    // Requests to show or hide are always refused.
    guiExt.request_show = [] (const clap_host_t*) { return false; };
    guiExt.request_hide = [] (const clap_host_t*) { return false; };
    guiExt.closed = [] (const clap_host_t* h, bool) { from (h).onMainThread ("gui.closed"); };

    audioPortsExt.is_rescan_flag_supported = [] (const clap_host_t*, uint32_t) { return false; };
    audioPortsExt.rescan = [] (const clap_host_t* h, uint32_t) { from (h).onMainThread ("audio-ports.rescan"); };
    notePortsExt.supported_dialects = [] (const clap_host_t*) -> uint32_t {
        return CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI;
    };
    notePortsExt.rescan = [] (const clap_host_t* h, uint32_t) { from (h).onMainThread ("note-ports.rescan"); };
    remoteControlsExt.changed = [] (const clap_host_t* h) { from (h).onMainThread ("remote-controls.changed"); };
    remoteControlsExt.suggest_page = [] (const clap_host_t* h, clap_id) {
        from (h).onMainThread ("remote-controls.suggest_page");
    };
}

HostContext& HostContext::from (const clap_host_t* h)
{
    return *static_cast<HostContext*> (h->host_data);
}

const void* HostContext::getExtension (const clap_host_t* h, const char* id)
{
    if (h == nullptr || id == nullptr)
        return nullptr;
    auto& self = from (h);
    // The table is built on each call so it can point at this object's members, and the compat ids
    // share the same structs. Timer and fd support answer nullptr unless loop support is offered,
    // so the plug-in then sees them as absent.
    const std::pair<const char*, const void*> table[] = {
        { CLAP_EXT_LOG, &self.logExt },
        { CLAP_EXT_THREAD_CHECK, &self.threadCheckExt },
        { CLAP_EXT_PARAMS, &self.paramsExt },
        { CLAP_EXT_STATE, &self.stateExt },
        { CLAP_EXT_LATENCY, &self.latencyExt },
        { CLAP_EXT_TIMER_SUPPORT, self.offersLoopSupport ? &self.timerExt : nullptr },
        { CLAP_EXT_POSIX_FD_SUPPORT, self.offersLoopSupport ? &self.fdExt : nullptr },
        { CLAP_EXT_GUI, &self.guiExt },
        { CLAP_EXT_TRACK_INFO, &self.trackInfoExt },
        { CLAP_EXT_TRACK_INFO_COMPAT, &self.trackInfoExt },
        { CLAP_EXT_PRESET_LOAD, &self.presetLoadExt },
        { CLAP_EXT_PRESET_LOAD_COMPAT, &self.presetLoadExt },
        { CLAP_EXT_AUDIO_PORTS, &self.audioPortsExt },
        { CLAP_EXT_NOTE_PORTS, &self.notePortsExt },
        { CLAP_EXT_REMOTE_CONTROLS, &self.remoteControlsExt },
        { CLAP_EXT_REMOTE_CONTROLS_COMPAT, &self.remoteControlsExt },
    };
    for (const auto& [name, ext] : table)
        if (std::strcmp (name, id) == 0)
            return ext;
    // Unknown extension ids get nullptr.
    return nullptr;
}

bool HostContext::onMainThread (const char* call)
{
    if (std::this_thread::get_id() == mainThread)
        return true;
    // The violation is counted for the caller's final check, and returning false lets the callback
    // refuse the call.
    ++violations;
    say ("ombrex-host: warning: the plug-in called %s off the main thread\n", call);
    return false;
}

bool HostContext::knowsCallback (const void* callback, const char* call, const char* extension)
{
    // pluginTimers and pluginFds are set only after init returns, so a registration made during
    // init lands here.
    if (callback != nullptr)
        return true;
    ++violations;
    say ("ombrex-host: warning: the plug-in called %s before the host knew its %s (a host asks for a plug-in's"
         " extensions once init has returned)\n", call, extension);
    return false;
}

std::optional<HostContext::ResizeRequest> HostContext::takeResizeRequest()
{
    const std::lock_guard<std::mutex> lock (resizeLock);
    // exchange leaves the slot empty, so each request is handed out only once.
    return std::exchange (resizeRequest, std::nullopt);
}

bool HostContext::initialise (const clap_plugin_t* p)
{
    plugin = p;
    if (! plugin->init (plugin))
        return false;
    // The plug-in's timer and fd extensions are read only after init returns true.
    pluginTimers = static_cast<const clap_plugin_timer_support_t*> (plugin->get_extension (plugin, CLAP_EXT_TIMER_SUPPORT));
    pluginFds = static_cast<const clap_plugin_posix_fd_support_t*> (plugin->get_extension (plugin,
                                                                                           CLAP_EXT_POSIX_FD_SUPPORT));
    return true;
}

void HostContext::detach()
{
    // After detach, runMainLoopOnce does nothing, and registered timers and descriptors are
    // dropped without calling the plug-in.
    plugin = nullptr;
    pluginTimers = nullptr;
    pluginFds = nullptr;
    timers.clear();
    fds.clear();
    callbackRequested = false;
}

void HostContext::runMainLoopOnce()
{
    if (plugin == nullptr)
        return;
    // Each pass runs in this order: timers, then descriptors, then a requested main-thread
    // callback, then a restart request.
    fireTimers();
    pollFds();
    // The flag is cleared before on_main_thread runs, so a request made during that call is kept
    // for the next pass rather than lost.
    if (callbackRequested.exchange (false) && plugin->on_main_thread != nullptr)
        plugin->on_main_thread (plugin);
    if (restartRequested.exchange (false))
        say ("ombrex-host: the plug-in asked for a restart; %s\n", "this host keeps its one session");
}

void HostContext::fireTimers()
{
    const auto* ext = pluginTimers;
    if (timers.empty() || ext == nullptr || ext->on_timer == nullptr)
        return;

    const auto now = std::chrono::steady_clock::now();
    std::vector<clap_id> due;
    // A due timer is rescheduled from now, not from its old due time, so a timer that fell behind
    // fires once instead of catching up. A 10 ms timer checked 35 ms late fires once and is next
    // due 10 ms later.
    for (auto& t : timers)
        if (t.due <= now)
        {
            due.push_back (t.id);
            t.due = now + t.period;
        }
    // A timer may unregister itself or others while it runs.
    for (const auto id : due)
        if (std::any_of (timers.begin(), timers.end(), [id] (const Timer& t) { return t.id == id; }))
            ext->on_timer (plugin, id);
}

void HostContext::pollFds()
{
    const auto* ext = pluginFds;
    if (fds.empty() || ext == nullptr || ext->on_fd == nullptr)
        return;

    std::vector<pollfd> polled;
    for (const auto& w : fds)
        polled.push_back ({ w.fd,
                            short (((w.flags & CLAP_POSIX_FD_READ) ? POLLIN : 0)
                                   | ((w.flags & CLAP_POSIX_FD_WRITE) ? POLLOUT : 0)),
                            0 });
    // A zero timeout keeps the poll from blocking. A result of zero (nothing ready) or an error
    // skips every callback for this pass.
    if (::poll (polled.data(), nfds_t (polled.size()), 0) <= 0)
        return;
    for (const auto& p : polled)
    {
        // An earlier on_fd in the same pass may have unregistered a descriptor; that descriptor is
        // then skipped.
        const bool stillWatched = std::any_of (fds.begin(), fds.end(), [&p] (const WatchedFd& w) { return w.fd == p.fd; });
        if (p.revents == 0 || ! stillWatched)
            continue;
        clap_posix_fd_flags_t flags = 0;
        if (p.revents & POLLIN)
            flags |= CLAP_POSIX_FD_READ;
        if (p.revents & POLLOUT)
            flags |= CLAP_POSIX_FD_WRITE;
        // Error, hang-up and invalid-descriptor conditions all map to CLAP_POSIX_FD_ERROR,
        // alongside any read or write readiness.
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL))
            flags |= CLAP_POSIX_FD_ERROR;
        ext->on_fd (plugin, p.fd, flags);
    }
}
} // namespace ombrex::host
