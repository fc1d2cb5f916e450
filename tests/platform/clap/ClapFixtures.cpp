/*
 * Provides a fake CLAP host and helpers that let tests drive a plugin on one thread. FakeHost
 * fills in a clap_host_t whose host_data points back at itself, and every host callback recovers
 * the fake with FakeHost::of and records what the plugin asked for: counters, timer and fd sets,
 * preset reports and resize requests. EventList copies raw event bytes and exposes them through
 * clap_input_events_t, and OutputList sorts what the plugin pushes into parameter values and
 * gestures. Instance calls init, activate and process on the plugin and services pending
 * callbacks, timers and fds in pumpLoop. DeadlockWatch aborts the run if it is still alive after
 * 30 seconds.
 */
#include "tests/platform/clap/ClapFixtures.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <poll.h>

namespace ombrex::test
{
namespace
{
    // Parameter rescans are counted, clear is ignored, and request_flush runs the optional
    // whileAsked hook before counting, so a test can act while the plugin is still inside its
    // request.
    const clap_host_params_t hostParams {
        [] (const clap_host_t* h, uint32_t) { ++FakeHost::of (h).rescans; },
        [] (const clap_host_t*, clap_id, uint32_t) {},
        [] (const clap_host_t* h)
        {
            auto& fake = FakeHost::of (h);
            if (fake.whileAsked != nullptr)
                fake.whileAsked();
            ++fake.flushRequests;
        },
    };

    // Timer ids come from nextTimer and go up by one per registration; unregistering succeeds only
    // for an id that is still in the set.
    const clap_host_timer_support_t hostTimers {
        [] (const clap_host_t* h, uint32_t, clap_id* id)
        {
            auto& fake = FakeHost::of (h);
            *id = fake.nextTimer++;
            fake.timers.insert (*id);
            return true;
        },
        [] (const clap_host_t* h, clap_id id) { return FakeHost::of (h).timers.erase (id) == 1; },
    };

    // Registering an fd that is already in the set fails because insert reports no insertion;
    // modify always succeeds; unregister succeeds only for a known fd.
    const clap_host_posix_fd_support_t hostFds {
        [] (const clap_host_t* h, int fd, clap_posix_fd_flags_t) { return FakeHost::of (h).fds.insert (fd).second; },
        [] (const clap_host_t*, int, clap_posix_fd_flags_t) { return true; },
        [] (const clap_host_t* h, int fd) { return FakeHost::of (h).fds.erase (fd) == 1; },
    };

    // Each report is a prefix followed by the location, with a null location written as an empty
    // string.
    const clap_host_preset_load_t hostPresetLoad {
        [] (const clap_host_t* h, uint32_t, const char* location, const char*, int32_t, const char*)
        { FakeHost::of (h).presetLoadReports.push_back (std::string ("error:") + (location ? location : "")); },
        [] (const clap_host_t* h, uint32_t, const char* location, const char*)
        { FakeHost::of (h).presetLoadReports.push_back (std::string ("loaded:") + (location ? location : "")); },
    };

    // A resize request is recorded together with the calling thread, and the reply is whatever
    // acceptResize holds at that moment; show and hide always report false.
    const clap_host_gui_t hostGui {
        [] (const clap_host_t*) {},
        [] (const clap_host_t* h, uint32_t width, uint32_t height)
        {
            auto& fake = FakeHost::of (h);
            fake.noteResizeRequest (width, height);
            return fake.acceptResize.load();
        },
        [] (const clap_host_t*) { return false; },
        [] (const clap_host_t*) { return false; },
        [] (const clap_host_t*, bool) {},
    };

    // Each extension is offered only while its offer flag is set, and timer and fd support share
    // the single offerLoopDriving flag; any other id gets null.
    const void* hostGetExtension (const clap_host_t* h, const char* id)
    {
        auto& fake = FakeHost::of (h);

        if (fake.offerParams && std::strcmp (id, CLAP_EXT_PARAMS) == 0)
            return &hostParams;
        if (fake.offerLoopDriving && std::strcmp (id, CLAP_EXT_TIMER_SUPPORT) == 0)
            return &hostTimers;
        if (fake.offerLoopDriving && std::strcmp (id, CLAP_EXT_POSIX_FD_SUPPORT) == 0)
            return &hostFds;
        if (fake.offerPresetLoad && std::strcmp (id, CLAP_EXT_PRESET_LOAD) == 0)
            return &hostPresetLoad;
        if (fake.offerGui && std::strcmp (id, CLAP_EXT_GUI) == 0)
            return &hostGui;
        return nullptr;
    }

    const clap_plugin_descriptor_t testDescriptor { CLAP_VERSION_INIT, "test.sine", "Sine", "Test", "", "", "", "1", "",
                                                    nullptr };
} // namespace

// host_data holds this, so the fake must stay at the same address for as long as the plugin keeps
// the host pointer, because a copy would still point at the original.
FakeHost::FakeHost()
{
    host.clap_version = CLAP_VERSION_INIT;
    host.host_data = this;
    host.name = "fake host";
    host.vendor = "tests";
    host.url = "";
    host.version = "1";
    host.get_extension = hostGetExtension;
    host.request_restart = [] (const clap_host_t*) {};
    host.request_process = [] (const clap_host_t*) {};
    // The pending flag is what initialise and pumpLoop consume to call on_main_thread; the counter
    // keeps counting every request, including repeats made before the flag was consumed.
    host.request_callback = [] (const clap_host_t* h)
    {
        auto& fake = FakeHost::of (h);
        if (fake.whileAsked != nullptr)
            fake.whileAsked();
        ++fake.callbackRequests;
        fake.callbackPending = true;
    };
}

//==============================================================================
DeadlockWatch::DeadlockWatch (const char* what)
    : watcher ([this, what]
               {
                   std::unique_lock<std::mutex> guard (lock);
                   // The predicate covers spurious wakeups and a disarm that happens before the
                   // wait starts; if 30 seconds pass without a disarm, the watcher prints the
                   // label and aborts the process.
                   if (! changed.wait_for (guard, std::chrono::seconds (30), [this] { return disarmed; }))
                   {
                       std::fprintf (stderr, "deadlock: %s\n", what);
                       std::abort();
                   }
               })
{
}

DeadlockWatch::~DeadlockWatch()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        // disarmed is set under the lock so the waiting thread cannot miss it between checking the
        // predicate and going to sleep; the join then waits for the watcher to finish.
        disarmed = true;
    }
    changed.notify_all();
    watcher.join();
}

//==============================================================================
EventList::EventList()
{
    // Both callbacks cast ctx back to this list; get returns null for an index past the end
    // instead of reading out of range.
    in.ctx = this;
    in.size = [] (const clap_input_events_t* list) { return (uint32_t) static_cast<EventList*> (list->ctx)->events.size(); };
    in.get = [] (const clap_input_events_t* list, uint32_t index) -> const clap_event_header_t*
    {
        auto& events = static_cast<EventList*> (list->ctx)->events;
        return index < events.size() ? reinterpret_cast<const clap_event_header_t*> (events[index].data()) : nullptr;
    };
}

// The bytes are copied, so a caller's temporary event can go away after add; get hands the copy
// out as a header, so each event must begin with a clap_event_header_t.
void EventList::add (const void* event, size_t size)
{
    auto* bytes = static_cast<const unsigned char*> (event);
    events.emplace_back (bytes, bytes + size);
}

clap_event_note_t makeNote (uint16_t type, uint32_t time, int16_t key, double velocity, int16_t channel, int32_t noteId)
{
    clap_event_note_t e {};
    // The header carries the full struct size, the sample time, the core event space, the event
    // type and zero flags.
    e.header = { sizeof (e), time, CLAP_CORE_EVENT_SPACE_ID, type, 0 };
    e.note_id = noteId;
    e.port_index = 0;
    e.channel = channel;
    e.key = key;
    e.velocity = velocity;
    return e;
}

void EventList::noteOn (uint32_t time, int16_t key, double velocity, int16_t channel, int32_t noteId)
{
    const auto e = makeNote (CLAP_EVENT_NOTE_ON, time, key, velocity, channel, noteId);
    add (&e, sizeof (e));
}

void EventList::noteOff (uint32_t time, int16_t key, int16_t channel, int32_t noteId)
{
    const auto e = makeNote (CLAP_EVENT_NOTE_OFF, time, key, 0.0, channel, noteId);
    add (&e, sizeof (e));
}

void EventList::paramValue (uint32_t time, clap_id id, double value)
{
    clap_event_param_value_t e {};
    e.header = { sizeof (e), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
    e.param_id = id;
    // The -1 values leave note, port, channel and key unspecified, so the value applies to the
    // parameter as a whole.
    e.note_id = -1;
    e.port_index = -1;
    e.channel = -1;
    e.key = -1;
    e.value = value;
    add (&e, sizeof (e));
}

void EventList::midi (uint32_t time, uint8_t status, uint8_t data1, uint8_t data2)
{
    clap_event_midi_t e {};
    e.header = { sizeof (e), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI, 0 };
    e.port_index = 0;
    e.data[0] = status;
    e.data[1] = data1;
    e.data[2] = data2;
    add (&e, sizeof (e));
}

OutputList::OutputList()
{
    out.ctx = this;
    // Parameter values are copied whole; any other event type is read as a gesture and only its
    // type and param_id are kept. Every push is accepted.
    out.try_push = [] (const clap_output_events_t* list, const clap_event_header_t* event)
    {
        auto& self = *static_cast<OutputList*> (list->ctx);

        if (event->type == CLAP_EVENT_PARAM_VALUE)
            self.values.push_back (*reinterpret_cast<const clap_event_param_value_t*> (event));
        else
            self.gestures.emplace_back (event->type, reinterpret_cast<const clap_event_param_gesture_t*> (event)->param_id);

        return true;
    };
}

//==============================================================================
const clap_plugin_descriptor_t& Instance::descriptor()
{
    return testDescriptor;
}

Instance::~Instance()
{
    destroy();
}

// Destroying twice is harmless because plugin is set to null after the first call; the destructor
// relies on this.
void Instance::destroy()
{
    if (plugin != nullptr)
        plugin->destroy (plugin);

    plugin = nullptr;
}

std::vector<FakeHost::ResizeRequest> FakeHost::resizeRequests() const
{
    // The list is copied under the lock because resize requests can arrive on other threads; each
    // entry records whether it came from mainThread.
    const std::lock_guard<std::mutex> guard (resizeLock);
    return resizes;
}

void FakeHost::noteResizeRequest (uint32_t width, uint32_t height)
{
    const std::lock_guard<std::mutex> guard (resizeLock);
    resizes.push_back ({ width, height, std::this_thread::get_id() == mainThread });
}

ResizableTestEditor* Instance::editor() const
{
    // Returns null when there is no embedding or when its editor is not a ResizableTestEditor.
    auto* embedding = adapter().getEditorEmbedding();
    return embedding != nullptr ? dynamic_cast<ResizableTestEditor*> (&embedding->getEditor()) : nullptr;
}

// Each pass through the loop services a pending callback, fires every registered timer, then polls
// the registered fds for up to 1 ms, and sleeps 1 ms when there are no fds or none are ready.
void Instance::pumpLoop (FakeHost& host, int milliseconds) const
{
    const auto* timer = ext<clap_plugin_timer_support_t> (CLAP_EXT_TIMER_SUPPORT);
    const auto* fd = ext<clap_plugin_posix_fd_support_t> (CLAP_EXT_POSIX_FD_SUPPORT);
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    while (juce::Time::getMillisecondCounter() < end)
    {
        if (host.callbackPending.exchange (false))
            plugin->on_main_thread (plugin);

        // The loop runs over a copy of the set, so an on_timer that registers or unregisters a
        // timer does not invalidate the iteration.
        for (const auto id : std::set<clap_id> (host.timers))
            timer->on_timer (plugin, id);

        std::vector<pollfd> ready;
        for (const auto registered : host.fds)
            ready.push_back ({ registered, POLLIN, 0 });

        if (! ready.empty() && ::poll (ready.data(), (nfds_t) ready.size(), 1) > 0)
        {
            // An fd is looked up again before on_fd because an earlier fd's handler in the same
            // pass may have unregistered it.
            for (const auto& p : ready)
                if (p.revents != 0 && host.fds.count (p.fd) != 0)
                    fd->on_fd (plugin, p.fd, CLAP_POSIX_FD_READ);
        }
        else
        {
            juce::Thread::sleep (1);
        }
    }
}

// Waits up to 5 seconds for a callback request and leaves the flag set, so a later pump or
// initialise still services it.
bool awaitCallbackRequest (const FakeHost& host)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 5000;

    while (! host.callbackPending)
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        juce::Thread::sleep (1);
    }

    return true;
}

void Instance::initialise (FakeHost& host) const
{
    // A callback requested during init is serviced at once, as a host's main loop would do.
    plugin->init (plugin);
    if (host.callbackPending.exchange (false))
        plugin->on_main_thread (plugin);
}

// Unlike initialise, this does not service a callback requested during init; activate is given a
// minimum of 1 frame and the given maximum.
void Instance::start (double rate, uint32_t maxFrames)
{
    plugin->init (plugin);
    plugin->activate (plugin, rate, 1, maxFrames);
    plugin->start_processing (plugin);
}

clap_process_status Instance::process (uint32_t frames, const EventList* events, OutputList* out, int channels,
                                       const clap_event_transport_t* transport)
{
    // Every output sample starts at 123, so a sample the plugin never writes still reads 123
    // afterwards.
    outputs.assign ((size_t) channels, std::vector<float> (frames, 123.0f));
    std::vector<float*> pointers;
    for (auto& channel : outputs)
        pointers.push_back (channel.data());

    clap_audio_buffer_t buffer {};
    // With zero channels there is no output buffer at all; otherwise the pointer vector lives
    // until process returns.
    buffer.data32 = channels > 0 ? pointers.data() : nullptr;
    buffer.channel_count = (uint32_t) channels;

    EventList empty;
    clap_process_t p {};
    p.frames_count = frames;
    p.transport = transport;
    p.audio_outputs = &buffer;
    p.audio_outputs_count = channels > 0 ? 1 : 0;
    // A null event list is replaced by an empty one, and a null output list by a list whose
    // contents are thrown away afterwards.
    p.in_events = (events != nullptr ? events : &empty)->input();
    OutputList ignored;
    p.out_events = &(out != nullptr ? out : &ignored)->out;
    return plugin->process (plugin, &p);
}
} // namespace ombrex::test
