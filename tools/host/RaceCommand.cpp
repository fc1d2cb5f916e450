// The race command: one instance driven from three threads at once for a while, as a busy DAW
// drives a plug-in. The audio thread processes blocks of notes and parameter changes; the main
// thread turns the host's loop, saves and loads the state, loads presets through
// "clap.preset-load" and opens the editor, clicks in it and closes it; a third thread asks the
// factories and the instance what CLAP lets any thread ask and creates instances. With the
// host's loop the main thread initialises and destroys them; without it the third thread does,
// as the main thread of hosts of its own, so that instances are built beside our own message
// thread. That thread is held up for long stretches at any point of its work, as on a loaded
// machine, so that what the plug-in's message thread does meanwhile meets instances that are
// half built. Its use is a build with ThreadSanitizer, which reports every data race it sees on
// the way; the run itself fails on a call that fails, audio that is not finite, an X error or a
// broken threading rule.
#include "tools/host/BlockEvents.h"
#include "tools/host/Commands.h"
#include "tools/host/EditorWindow.h"
#include "tools/host/Output.h"
#include "tools/host/Session.h"
#include "tools/host/X11Host.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <future>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

namespace ombrex::host
{
namespace
{
using Clock = std::chrono::steady_clock;

constexpr double sampleRate = 48000.0;
constexpr uint32_t blockFrames = 512;

/** Each thread rolls its own. */
struct Dice
{
    explicit Dice (unsigned seed) : engine (seed) {}
    int below (int n) { return std::uniform_int_distribution<int> (0, n - 1) (engine); }
    double unit() { return std::uniform_real_distribution<double> (0.0, 1.0) (engine); }
    std::minstd_rand engine;
};

/** The audio thread: blocks as fast as a small pause between them allows, each with a few
    notes starting or ending, a parameter change in every eighth (which the editor follows,
    painting), and now and then a note-off for every note at once (key and channel -1). */
class AudioDriver
{
public:
    AudioDriver (const clap_plugin_t& p, std::vector<clap_param_info_t> infos) : plugin (p), params (std::move (infos)) {}

    void start (HostContext& host)
    {
        std::promise<void> known;
        auto go = known.get_future().share();
        worker = std::thread ([this, go] { go.wait(); run(); });
        host.setAudioThread (worker.get_id());
        known.set_value();
    }

    /** Stops processing and ends the thread; the figures are final afterwards. */
    void stop()
    {
        running = false;
        if (worker.joinable())
            worker.join();
    }

    uint64_t blocks = 0, nonFinite = 0, errors = 0;

private:
    void run()
    {
        if (! plugin.start_processing (&plugin))
        {
            ++errors;
            return;
        }
        std::vector<float> left (blockFrames), right (blockFrames);
        float* channels[] = { left.data(), right.data() };
        clap_audio_buffer_t output {};
        output.data32 = channels;
        output.channel_count = 2;
        BlockEvents events;
        OutputEvents out;
        Dice dice (1);
        std::array<bool, 128> held {};

        while (running)
        {
            events.events.clear();
            for (uint32_t i = 0; i < 4; ++i)
            {
                TimedEvent e;
                const auto offset = i * blockFrames / 4;
                if (i == 3 && blocks % 40 == 39)
                {
                    e.kind = TimedEvent::Kind::noteOff;
                    e.key = e.channel = -1;
                    held.fill (false);
                }
                else if (i == 0 && blocks % 8 == 0 && ! params.empty())
                {
                    const auto& info = params[size_t (dice.below (int (params.size())))];
                    e.kind = TimedEvent::Kind::param;
                    e.paramId = info.id;
                    e.value = info.min_value + dice.unit() * (info.max_value - info.min_value);
                    if ((info.flags & CLAP_PARAM_IS_STEPPED) != 0)
                        e.value = std::round (e.value);
                }
                else
                {
                    e.key = 36 + dice.below (48);
                    e.kind = held[size_t (e.key)] ? TimedEvent::Kind::noteOff : TimedEvent::Kind::noteOn;
                    e.velocity = 0.3 + 0.6 * dice.unit();
                    e.asMidi = dice.below (4) == 0;
                    held[size_t (e.key)] = ! held[size_t (e.key)];
                }
                events.add (e, offset);
            }

            clap_process_t process {};
            process.steady_time = int64_t (blocks * blockFrames);
            process.frames_count = blockFrames;
            process.audio_outputs = &output;
            process.audio_outputs_count = 1;
            process.in_events = &events.list;
            process.out_events = &out.list;
            if (plugin.process (&plugin, &process) == CLAP_PROCESS_ERROR)
                ++errors;
            for (const auto* c : channels)
                for (uint32_t i = 0; i < blockFrames; ++i)
                    nonFinite += std::isfinite (c[i]) ? 0 : 1;
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
        plugin.stop_processing (&plugin);
    }

    const clap_plugin_t& plugin;
    const std::vector<clap_param_info_t> params;
    std::atomic<bool> running { true };
    std::thread worker;
};

/** Holds the calling thread up for long stretches wherever it is: it runs at the lowest
    priority, pinned to its CPU with a thread of normal priority that spins there for 150 ms
    in every 155. Every few milliseconds of its work are then followed by a pause longer than
    the plug-in's own timers take to fire. A pause can also be asked for at a point of its
    work that chance picks within the next few milliseconds, where a few milliseconds of work
    matter most (a plug-in builds its processor in init). */
class HeldUp
{
public:
    HeldUp()
    {
        const auto cpu = sched_getcpu();
        if (cpu < 0)
            return;
        cpu_set_t one;
        CPU_ZERO (&one);
        CPU_SET (cpu, &one);
        if (sched_setaffinity (0, sizeof (one), &one) != 0)
            return;
        // Started first: a thread takes its creator's priority, and the spinner must keep
        // the normal one.
        spinner = std::thread ([this, one]
        {
            pthread_setaffinity_np (pthread_self(), sizeof (one), &one);
            spin();
        });
        setpriority (PRIO_PROCESS, (id_t) gettid(), 19);
    }

    ~HeldUp()
    {
        {
            const std::lock_guard<std::mutex> guard (lock);
            spinning = false;
        }
        wake.notify_one();
        if (spinner.joinable())
            spinner.join();
    }

    HeldUp (const HeldUp&) = delete;
    HeldUp& operator= (const HeldUp&) = delete;

    /** A pause after at most `within` from now: while the spinner sleeps the calling thread
        has its CPU to itself, so wall time is its work's time. */
    void pauseWithin (std::chrono::microseconds within)
    {
        {
            const std::lock_guard<std::mutex> guard (lock);
            pauseAt = Clock::now() + std::chrono::microseconds (dice.below (int (within.count()) + 1));
        }
        wake.notify_one();
    }

    /** Works for 2 ms of the calling thread's own processor time, and notes the longest
        pause it was held up for meanwhile. Measured in its own time, the work ends anywhere
        between two pauses, so that what follows starts at no fixed point of the spinner's
        round. */
    void measurePause()
    {
        const auto end = cpuTime() + std::chrono::milliseconds (2);
        for (auto last = Clock::now(); cpuTime() < end;)
        {
            const auto now = Clock::now();
            longestPause = std::max (longestPause, now - last);
            last = now;
        }
    }

    Clock::duration longestPause {};

private:
    static std::chrono::nanoseconds cpuTime()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return std::chrono::seconds (t.tv_sec) + std::chrono::nanoseconds (t.tv_nsec);
    }

    void spin()
    {
        std::unique_lock<std::mutex> guard (lock);
        while (spinning)
        {
            guard.unlock();
            for (const auto until = Clock::now() + std::chrono::milliseconds (150); Clock::now() < until;)
            {
            }
            guard.lock();

            // Sleeps 5 ms, or until the pause asked for.
            auto next = Clock::now() + std::chrono::milliseconds (5);
            while (spinning && Clock::now() < std::min (next, pauseAt))
                wake.wait_until (guard, std::min (next, pauseAt));
            pauseAt = Clock::time_point::max();
        }
    }

    std::mutex lock;
    std::condition_variable wake;
    bool spinning = true;
    Clock::time_point pauseAt = Clock::time_point::max();
    Dice dice { 3 };
    std::thread spinner;
};

/** An instance the third thread created, on its way to the main thread. */
struct Created
{
    HostContext* host;
    const clap_plugin_t* plugin;
    Clock::time_point made;
};

/** The third thread: the factories' calls and get_extension, which CLAP lets any thread make,
    and create_plugin. With a host that drives the loop its instances are made with host
    records the main thread has made, and handed over to the main thread, which is JUCE's
    message thread then. Without one the main thread is not, and this thread is the main
    thread of hosts of its own: it initialises, runs and destroys its instances itself, so that
    the processors are built while it is held up and our own message thread runs beside it. */
class Creator
{
public:
    Creator (const PluginLibrary& l, const clap_plugin_t& running, std::vector<HostContext*> freeHosts, bool hostLoop)
        : library (l), instance (running), free (freeHosts.begin(), freeHosts.end()), servesItself (! hostLoop)
    {
    }

    void start() { worker = std::thread ([this] { run(); }); }

    void stop()
    {
        running = false;
        if (worker.joinable())
            worker.join();
    }

    /** The instances created at least `age` ago (main thread). */
    std::vector<Created> takeCreated (Clock::duration age)
    {
        const std::lock_guard<std::mutex> guard (lock);
        std::vector<Created> old;
        const auto now = Clock::now();
        for (auto it = created.begin(); it != created.end();)
            if (now - it->made >= age)
            {
                old.push_back (*it);
                it = created.erase (it);
            }
            else
                ++it;
        return old;
    }

    /** A host record the main thread is done with, for the next creation. */
    void giveBack (HostContext* host)
    {
        const std::lock_guard<std::mutex> guard (lock);
        free.push_back (host);
    }

    // Final after stop().
    int creations = 0, destroyedHere = 0, failures = 0, questions = 0, violations = 0;
    double longestPauseMs = 0.0;

private:
    void run()
    {
        HeldUp heldUp;
        std::unique_ptr<HostContext> ownHost;
        if (servesItself)
        {
            ownHost = std::make_unique<HostContext>();
            ownHost->setOffersLoopSupport (false);
        }
        static const char* const asked[] = { CLAP_EXT_PARAMS, CLAP_EXT_STATE, CLAP_EXT_GUI, CLAP_EXT_PRESET_LOAD,
                                            CLAP_EXT_NOTE_PORTS, CLAP_EXT_TIMER_SUPPORT, "clap.unknown" };
        while (running)
        {
            const auto* factory = library.pluginFactory();
            const auto* presets
                = static_cast<const clap_preset_discovery_factory_t*> (library.factory (CLAP_PRESET_DISCOVERY_FACTORY_ID));
            if (factory == nullptr || presets == nullptr || factory->get_plugin_count (factory) != 1
                || factory->get_plugin_descriptor (factory, 0) == nullptr || presets->count (presets) != 1
                || presets->get_descriptor (presets, 0) == nullptr)
                ++failures;
            for (const char* id : asked)
                instance.get_extension (&instance, id);
            ++questions;
            heldUp.measurePause();
            const auto* descriptor = factory != nullptr ? factory->get_plugin_descriptor (factory, 0) : nullptr;

            if (ownHost != nullptr)
            {
                createAndServe (*factory, *descriptor, *ownHost, heldUp);
                continue;
            }

            // Instances back to back while a host record is free: the main thread destroys the
            // one before while the next is being made.
            if (auto* host = takeFree())
            {
                const auto* plugin = descriptor != nullptr ? factory->create_plugin (factory, host->record(), descriptor->id)
                                                           : nullptr;
                const std::lock_guard<std::mutex> guard (lock);
                if (plugin == nullptr)
                {
                    ++failures;
                    free.push_back (host);
                }
                else
                {
                    ++creations;
                    created.push_back ({ host, plugin, Clock::now() });
                }
                continue;
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (15));
        }
        longestPauseMs = std::chrono::duration<double, std::milli> (heldUp.longestPause).count();
        if (ownHost != nullptr)
            violations = ownHost->threadViolations();
    }

    // Creates an instance, initialises it with a pause somewhere in the first milliseconds of
    // init, where the processor is built, turns its host's loop a little and destroys it.
    void createAndServe (const clap_plugin_factory_t& factory, const clap_plugin_descriptor_t& descriptor, HostContext& host,
                         HeldUp& heldUp)
    {
        const auto* plugin = factory.create_plugin (&factory, host.record(), descriptor.id);
        if (plugin == nullptr)
        {
            ++failures;
            return;
        }
        ++creations;
        heldUp.pauseWithin (std::chrono::milliseconds (5));
        if (! host.initialise (plugin))
            ++failures;
        for (int i = 0; i < 3; ++i)
            host.runMainLoopOnce();
        plugin->destroy (plugin);
        host.detach();
        ++destroyedHere;
    }

    HostContext* takeFree()
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (free.empty())
            return nullptr;
        auto* host = free.front();
        free.pop_front();
        return host;
    }

    const PluginLibrary& library;
    const clap_plugin_t& instance;
    std::mutex lock;
    std::deque<HostContext*> free;
    std::vector<Created> created;
    const bool servesItself;
    std::atomic<bool> running { true };
    std::thread worker;
};

/** Points of Ombrex's panel to click, in layout units (the editor's width / 100): the preset
    display's next and previous zones, OCT -, OCT +, LATCH, the on-screen keyboard and two
    faders. None opens a window of its own or leaves the panel. */
const std::pair<double, double> clickPoints[] = {
    { 59.8, 27.4 }, { 59.8, 33.0 }, { 88.9, 37.2 }, { 95.4, 37.2 }, { 88.9, 42.2 },
    { 20.0, 42.0 }, { 45.0, 42.0 }, { 3.6, 8.0 },   { 60.7, 12.0 },
};

/** The main thread's part. */
class MainThread
{
public:
    MainThread (PluginInstance& i, X11Host& xIn, std::vector<std::string> presetFiles)
        : instance (i), x (xIn), presets (std::move (presetFiles))
    {
    }

    /** One of the main thread's actions. In each round of 24: the editor opens, then clicks
        in it alternate with saves, loads and presets, then it closes, and saves, loads and
        presets go on without it. */
    void act (int tick)
    {
        const auto phase = tick % 24;
        if (phase == 0)
            openEditor();
        else if (phase == 12)
            closeEditor();
        else if (phase < 12 && phase % 2 == 1)
            click();
        else
            switch (hostActions++ % 3)
            {
                case 0: saveState(); break;
                case 1: loadState(); break;
                default: loadPreset(); break;
            }
    }

    void closeEditor()
    {
        if (window != 0)
            closeEditorWindow (*instance.gui(), instance.plugin(), x, window);
    }

    /** The editor's own resize requests, granted as a host grants them. */
    void answerResizeRequest()
    {
        const auto request = instance.hostContext().takeResizeRequest();
        if (request && request->accepted && window != 0)
        {
            x.resize (window, request->width, request->height);
            instance.gui()->set_size (instance.plugin(), request->width, request->height);
        }
    }

    int stateSaves = 0, stateLoads = 0, presetLoads = 0, editorOpens = 0, clicks = 0;
    std::vector<std::string> failures;

private:
    bool expect (bool ok, const char* what)
    {
        if (! ok)
            failures.push_back (std::string (what) + ": " + error);
        error.clear();
        return ok;
    }

    void saveState()
    {
        if (expect (instance.saveState (saved, error), "state save"))
            ++stateSaves;
    }

    void loadState()
    {
        if (saved.empty())
            return;
        std::istringstream stream (std::string (saved.begin(), saved.end()));
        if (expect (instance.loadState (stream, error), "state load"))
            ++stateLoads;
    }

    void loadPreset()
    {
        if (! presets.empty()
            && expect (instance.loadPreset (presets[size_t (dice.below (int (presets.size())))], error), "preset load"))
            ++presetLoads;
    }

    void openEditor()
    {
        const auto* gui = instance.gui();
        OpenedEditor opened;
        if (! expect (openEditorWindow (*gui, instance.plugin(), x, window, opened, error), "editor open"))
        {
            closeEditor();
            return;
        }
        // As small as the editor goes, which keeps its painting short in a sanitized build.
        uint32_t width = 1, height = 1;
        if (gui->adjust_size (instance.plugin(), &width, &height) && gui->set_size (instance.plugin(), width, height))
            x.resize (window, width, height);
        ++editorOpens;
    }

    void click()
    {
        uint32_t width = 0, height = 0;
        const auto where = window != 0 ? x.geometry (window) : std::nullopt;
        if (! where || ! x.canMovePointer() || ! instance.gui()->get_size (instance.plugin(), &width, &height))
            return;
        const auto& [ux, uy] = clickPoints[size_t (dice.below (int (std::size (clickPoints))))];
        const double unit = width / 100.0;
        x.movePointer (where->x + int (ux * unit), where->y + int (uy * unit));
        x.setButton (true);
        x.setButton (false);
        ++clicks;
    }

    PluginInstance& instance;
    X11Host& x;
    const std::vector<std::string> presets;
    Dice dice { 7 };
    std::vector<uint8_t> saved;
    std::string error;
    unsigned long window = 0;
    int hostActions = 0;
};

std::vector<std::string> presetFilesIn (const std::string& folder)
{
    std::vector<std::string> files;
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it (folder, ec), end; ! ec && it != end; it.increment (ec))
        if (it->is_regular_file (ec) && it->path().extension() == ".vlpreset")
            files.push_back (it->path().string());
    std::sort (files.begin(), files.end());
    return files;
}

// Initialises an instance the third thread made, turns its loop a little, and destroys it.
void initialiseAndDestroy (const Created& made)
{
    made.host->initialise (made.plugin);
    for (int i = 0; i < 3; ++i)
        made.host->runMainLoopOnce();
    made.plugin->destroy (made.plugin);
    made.host->detach();
}
} // namespace

int runRace (const Options& options)
{
    const double seconds = options.seconds > 0.0 ? options.seconds : 20.0;
    Session session;
    std::string error;
    if (! session.open (options.pluginPath, error))
        return fail (error);
    session.host.setOffersLoopSupport (options.hostLoop);
    auto instance = PluginInstance::create (*session.library, session.host, session.audio, options.pluginId, error);
    if (instance == nullptr)
        return fail (error);
    if (instance->gui() == nullptr || instance->state() == nullptr)
        return fail ("the plug-in offers no clap.gui or no clap.state");
    std::vector<clap_param_info_t> params;
    if (! instance->parameterInfos (params, error) || ! instance->activate (sampleRate, 1, blockFrames, error))
        return fail (error);

    auto x = X11Host::open (error, options.desktopAtoms);
    if (x == nullptr)
        return fail (error);

    // With the host's loop, the third thread's host records, made here so that this is their
    // main thread.
    std::vector<std::unique_ptr<HostContext>> hosts;
    std::vector<HostContext*> freeHosts;
    for (int i = 0; options.hostLoop && i < 4; ++i)
    {
        hosts.push_back (std::make_unique<HostContext>());
        hosts.back()->setOffersLoopSupport (options.hostLoop);
        freeHosts.push_back (hosts.back().get());
    }

    MainThread mainThread (*instance, *x, presetFilesIn (presetsFolder()));
    AudioDriver audio (*instance->plugin(), params);
    Creator creator (*session.library, *instance->plugin(), freeHosts, options.hostLoop);
    audio.start (session.host);
    creator.start();

    int destroyed = 0;
    // Each made instance lives a little while, so that creations and destructions overlap.
    const auto serveCreated = [&] (Clock::duration age)
    {
        for (const auto& made : creator.takeCreated (age))
        {
            initialiseAndDestroy (made);
            creator.giveBack (made.host);
            ++destroyed;
        }
    };

    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (seconds));
    auto nextAction = Clock::now();
    // However slow a build is, the editor's first round (opened, clicked, closed, with saves,
    // loads and presets between) is done before the run ends.
    constexpr int firstRound = 13;
    for (int tick = 0; Clock::now() < end || tick < firstRound;)
    {
        session.host.runMainLoopOnce();
        mainThread.answerResizeRequest();
        serveCreated (std::chrono::milliseconds (150));
        if (Clock::now() >= nextAction)
        {
            mainThread.act (tick++);
            nextAction = Clock::now() + std::chrono::milliseconds (60);
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    creator.stop();
    serveCreated (Clock::duration::zero());
    mainThread.closeEditor();
    audio.stop();
    session.host.runMainLoopOnce();
    instance.reset();

    destroyed += creator.destroyedHere;
    int violations = session.host.threadViolations() + creator.violations;
    for (const auto& host : hosts)
        violations += host->threadViolations();
    printRecord ("race-done seconds=" + number (seconds) + " host-loop=" + (options.hostLoop ? "yes" : "no")
                 + " blocks=" + std::to_string (audio.blocks) + " state-saves=" + std::to_string (mainThread.stateSaves)
                 + " state-loads=" + std::to_string (mainThread.stateLoads)
                 + " preset-loads=" + std::to_string (mainThread.presetLoads)
                 + " editor-opens=" + std::to_string (mainThread.editorOpens)
                 + " clicks=" + std::to_string (mainThread.clicks)
                 + " created=" + std::to_string (creator.creations) + " destroyed=" + std::to_string (destroyed)
                 + " factory-rounds=" + std::to_string (creator.questions) + " creator-longest-pause-ms="
                 + number (creator.longestPauseMs) + " nonfinite=" + std::to_string (audio.nonFinite)
                 + " x-errors=" + std::to_string (x->errorCount()));

    for (const auto& failure : mainThread.failures)
        std::fprintf (stderr, "ombrex-host: race: %s\n", failure.c_str());
    if (! mainThread.failures.empty() || audio.errors > 0 || creator.failures > 0)
        return fail ("calls failed during the race");
    if (audio.nonFinite > 0)
        return fail ("the audio was not finite");
    if (x->errorCount() > 0)
        return fail ("the X server reported " + std::to_string (x->errorCount()) + " errors");
    if (violations > 0)
        return fail ("the plug-in broke the threading rules " + std::to_string (violations) + " times");
    if (audio.blocks == 0 || destroyed == 0)
        return fail ("the race was too short for the audio thread or the third thread to do anything");
    return 0;
}
} // namespace ombrex::host
