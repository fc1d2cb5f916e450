/* A small CLAP host in C that embeds a plug-in's editor the way hosts that are hard on it do.
 * It shares no code or declarations with the plug-in: its CLAP records are its own.
 *
 *   ombrex-embedding-host resize PLUGIN [--seconds S] [--answer later|set-size] [--host-loop yes|no]
 *     A user drags the editor's bottom-right corner (XTEST, a connection of its own) while the
 *     host's main thread saves and loads the state every 20 ms. An editor's request_resize made
 *     off the main thread is posted to the main thread and waits for its answer there; the
 *     main thread resizes its window and answers yes ("later"), or first calls gui.set_size
 *     with the size asked for ("set-size"). --teardown mid-drag: gui.hide, gui.destroy and
 *     destroy while the corner is still being dragged, each timed; --request-sleep MS: the host
 *     sleeps that long in every request_resize.
 *
 *   ombrex-embedding-host teardown PLUGIN [--cycles N] [--case parent-gone|editor-open] [--host-loop yes|no]
 *     Each cycle a new instance opens its editor; then either hide, the host's window
 *     destroyed, gui.destroy and destroy ("parent-gone"), or destroy with the editor still
 *     open, every other cycle after the host's window went ("editor-open").
 *
 *   ombrex-embedding-host xerrors PLUGIN --case NAME [--host-loop yes|no]
 *     The host's own X error handlers against two copies of the plug-in's file (one instance
 *     of each): one case of opening and closing editors, chaining and trapping handlers and
 *     unloading a copy (see xerrorCases), while the host makes X errors of its own and the
 *     plug-in makes some on its connection. The host's handlers must hear each of the host's
 *     errors exactly once and none of the plug-in's, and the process's handler must stay
 *     the host's.
 *
 *   ombrex-embedding-host lock PLUGIN [--seconds S] [--host-loop yes|no]
 *     The host's own lock (M, recursive) is held by its main thread across every call into
 *     the plug-in (it lets go only while its loop waits), by a thread of the host's across
 *     each create_plugin, and taken in request_flush and request_callback. A hand drags a
 *     fader of the editor and clicks the preset display's up arrow while the main thread saves
 *     and loads the state, creates, initialises and destroys a second instance, and destroys
 *     what the other thread made. At the end, once the plug-in waits in a request of its own
 *     (with the host's loop: at once), the main thread still holding M closes the editor,
 *     destroys the instance, calls deinit and unloads the library; then it lets M go and waits
 *     for the plug-in's threads to end.
 *
 *   ombrex-embedding-host stall PLUGIN [--seconds S] [--host-loop yes|no]
 *     A thread at the lowest priority, beside one that spins on its CPU, creates instances,
 *     which the main thread initialises and destroys, while the main thread calls gui.get_size,
 *     gui.set_size, state.save and state.load on the open editor's instance; prints the longest
 *     call of each.
 *
 *   ombrex-embedding-host session PLUGIN [--host-loop yes|no]
 *     A key of the on-screen keyboard, a fader and the resize corner, each followed by state
 *     saves and loads; then the editor closes and the plug-in is unloaded.
 *
 *   ombrex-embedding-host after-destroy PLUGIN [--cycles N] [--flush lock|sleep] [--record free|poison]
 *                                      [--host-loop yes|no]
 *     Each cycle an instance with host records of its own opens its editor, and a hand drags
 *     a fader and clicks the preset display's up arrow. Once a request_flush made off the main
 *     thread is inside the host (with the host's loop: once a flush came), the main thread
 *     destroys the instance while that request waits for the host's lock, which the main
 *     thread holds across its calls ("lock"), or sleeps 25 ms ("sleep"); then it frees the
 *     records ("free": unmapped, so that a read faults), or makes each of their functions
 *     count its calls ("poison"), and turns its loop until the request is out of the host. A call
 *     through a destroyed instance's records fails the run.
 *
 *   ombrex-embedding-host exit PLUGIN [--host-loop yes|no]
 *     A fader of the editor is dragged until its values reach the host; then the host calls
 *     exit(0) with the instance and its editor alive. The process must end within 5 s.
 *
 * Without --host-loop the host offers no timer or fd support, so the plug-in runs its own
 * message thread. The host asks for a plug-in's extensions only once init has returned, and
 * ends at once (status 1) when the plug-in registers a timer or a descriptor before that. The
 * host installs no X error handler except in xerrors: an X error that reaches Xlib's default
 * handler ends the process. A watchdog ends the run with a message and status 3 when the main thread, or a
 * thread creating instances, makes no progress for 10 s. Status 0: done; 1: a step failed;
 * 2: usage. */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <dirent.h>
#include <dlfcn.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <stdatomic.h>
#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

/* ------------------------------------------------------------------ CLAP records (1.2) */
typedef struct { uint32_t major, minor, revision; } ClapVersion;

typedef struct ClapHost
{
    ClapVersion version;
    void* data;
    const char *name, *vendor, *url, *versionText;
    const void* (*get_extension) (const struct ClapHost*, const char*);
    void (*request_restart) (const struct ClapHost*);
    void (*request_process) (const struct ClapHost*);
    void (*request_callback) (const struct ClapHost*);
} ClapHost;

typedef struct
{
    ClapVersion version;
    const char *id, *name, *vendor, *url, *manual_url, *support_url, *versionText, *description;
    const char* const* features;
} ClapDescriptor;

typedef struct ClapPlugin
{
    const ClapDescriptor* desc;
    void* data;
    bool (*init) (const struct ClapPlugin*);
    void (*destroy) (const struct ClapPlugin*);
    bool (*activate) (const struct ClapPlugin*, double, uint32_t, uint32_t);
    void (*deactivate) (const struct ClapPlugin*);
    bool (*start_processing) (const struct ClapPlugin*);
    void (*stop_processing) (const struct ClapPlugin*);
    void (*reset) (const struct ClapPlugin*);
    int32_t (*process) (const struct ClapPlugin*, const void*);
    const void* (*get_extension) (const struct ClapPlugin*, const char*);
    void (*on_main_thread) (const struct ClapPlugin*);
} ClapPlugin;

typedef struct ClapFactory
{
    uint32_t (*count) (const struct ClapFactory*);
    const ClapDescriptor* (*descriptor) (const struct ClapFactory*, uint32_t);
    const ClapPlugin* (*create) (const struct ClapFactory*, const ClapHost*, const char*);
} ClapFactory;

typedef struct
{
    ClapVersion version;
    bool (*init) (const char*);
    void (*deinit) (void);
    const void* (*get_factory) (const char*);
} ClapEntry;

typedef struct
{
    const char* api;
    union
    {
        unsigned long x11;
        void* ptr;
    };
} ClapWindow;

typedef struct
{
    bool (*is_api_supported) (const ClapPlugin*, const char*, bool);
    bool (*get_preferred_api) (const ClapPlugin*, const char**, bool*);
    bool (*create) (const ClapPlugin*, const char*, bool);
    void (*destroy) (const ClapPlugin*);
    bool (*set_scale) (const ClapPlugin*, double);
    bool (*get_size) (const ClapPlugin*, uint32_t*, uint32_t*);
    bool (*can_resize) (const ClapPlugin*);
    bool (*get_resize_hints) (const ClapPlugin*, void*);
    bool (*adjust_size) (const ClapPlugin*, uint32_t*, uint32_t*);
    bool (*set_size) (const ClapPlugin*, uint32_t, uint32_t);
    bool (*set_parent) (const ClapPlugin*, const ClapWindow*);
    bool (*set_transient) (const ClapPlugin*, const ClapWindow*);
    void (*suggest_title) (const ClapPlugin*, const char*);
    bool (*show) (const ClapPlugin*);
    bool (*hide) (const ClapPlugin*);
} ClapPluginGui;

typedef struct
{
    void (*resize_hints_changed) (const ClapHost*);
    bool (*request_resize) (const ClapHost*, uint32_t, uint32_t);
    bool (*request_show) (const ClapHost*);
    bool (*request_hide) (const ClapHost*);
    void (*closed) (const ClapHost*, bool);
} ClapHostGui;

typedef struct ClapOStream
{
    void* ctx;
    int64_t (*write) (const struct ClapOStream*, const void*, uint64_t);
} ClapOStream;

typedef struct ClapIStream
{
    void* ctx;
    int64_t (*read) (const struct ClapIStream*, void*, uint64_t);
} ClapIStream;

typedef struct
{
    bool (*save) (const ClapPlugin*, const ClapOStream*);
    bool (*load) (const ClapPlugin*, const ClapIStream*);
} ClapPluginState;

typedef struct
{
    bool (*register_timer) (const ClapHost*, uint32_t, uint32_t*);
    bool (*unregister_timer) (const ClapHost*, uint32_t);
} ClapHostTimers;

typedef struct { void (*on_timer) (const ClapPlugin*, uint32_t); } ClapPluginTimers;

typedef struct
{
    bool (*register_fd) (const ClapHost*, int, uint32_t);
    bool (*modify_fd) (const ClapHost*, int, uint32_t);
    bool (*unregister_fd) (const ClapHost*, int);
} ClapHostFds;

typedef struct { void (*on_fd) (const ClapPlugin*, int, uint32_t); } ClapPluginFds;

typedef struct
{
    void (*rescan) (const ClapHost*, uint32_t);
    void (*clear) (const ClapHost*, uint32_t, uint32_t);
    void (*request_flush) (const ClapHost*);
} ClapHostParams;

typedef struct ClapInputEvents
{
    void* ctx;
    uint32_t (*size) (const struct ClapInputEvents*);
    const void* (*get) (const struct ClapInputEvents*, uint32_t);
} ClapInputEvents;

typedef struct ClapOutputEvents
{
    void* ctx;
    bool (*try_push) (const struct ClapOutputEvents*, const void*);
} ClapOutputEvents;

typedef struct
{
    uint32_t (*count) (const ClapPlugin*);
    bool (*get_info) (const ClapPlugin*, uint32_t, void*);
    bool (*get_value) (const ClapPlugin*, uint32_t, double*);
    bool (*value_to_text) (const ClapPlugin*, uint32_t, double, char*, uint32_t);
    bool (*text_to_value) (const ClapPlugin*, uint32_t, const char*, double*);
    void (*flush) (const ClapPlugin*, const ClapInputEvents*, const ClapOutputEvents*);
} ClapPluginParams;

/* ------------------------------------------------------------------ the run's state */
enum { maxTimers = 16, maxFds = 16 };

static struct
{
    bool hostLoop;
    bool answerWithSetSize;
    pthread_t mainThread;

    Display* display; /* the host's own connection, main thread only */
    Window parent;
    const ClapPlugin* plugin;
    const ClapPluginGui* gui;

    /* Each registered by the host record of the plug-in it serves. */
    struct { uint32_t id, periodMs; double due; bool used; const ClapHost* owner; } timers[maxTimers];
    struct { int fd; bool used; const ClapHost* owner; } fds[maxFds];
    uint32_t nextTimerId;
    atomic_bool callbackRequested;

    /* A resize request posted to the main thread, and its answer. */
    pthread_mutex_t requestLock;
    pthread_cond_t requestAnswered;
    bool requestPosted, requestDone, requestAnswer, stopping;
    uint32_t requestWidth, requestHeight;
    bool setSizeDue; /* a request made on the main thread, answered with set_size on the next turn */

    atomic_long progress;
    const char* _Atomic phase;
    atomic_long requests, answered, stateRounds, drags, clicks;
    atomic_bool dragging;
    _Atomic double exitAsked; /* when exit(0) was called, else 0 */
} run = { .requestLock = PTHREAD_MUTEX_INITIALIZER, .requestAnswered = PTHREAD_COND_INITIALIZER, .nextTimerId = 1 };

/* What the host-contract scenarios add: the plug-ins whose loop callbacks this host knows,
 * which it asks for only once init has returned, a lock of the host's own that it takes in request_flush and
 * request_callback, and instances made on a thread of its own. */
static struct
{
    const ClapPlugin* knownLoops[4];
    int requestSleepMs; /* slept in every request_resize */

    bool lockInCallbacks, lockOnMainThread;
    pthread_mutex_t hostLock;
    atomic_bool flushRequested;
    atomic_long flushes, callbacks, values;
    atomic_int waitingInRequests; /* threads inside request_flush or request_callback */

    /* Instances the creating thread made, for the main thread to destroy. */
    pthread_mutex_t madeLock;
    const ClapPlugin* made[4];
    int madeCount;
    atomic_bool creating;
    atomic_long creations, cycles;
} contract = { .hostLock = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP, .madeLock = PTHREAD_MUTEX_INITIALIZER };

static double now (void)
{
    struct timespec t;
    clock_gettime (CLOCK_MONOTONIC, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1e-9;
}

static void step (const char* phase)
{
    run.phase = phase;
    atomic_fetch_add (&run.progress, 1);
}

static int fail (const char* message)
{
    fprintf (stderr, "ombrex-embedding-host: %s\n", message);
    return 1;
}

static void* watchdog (void* unused)
{
    (void) unused;
    long seen = -1, made = -1;
    double since = now(), madeSince = now();
    for (;;)
    {
        usleep (100 * 1000);
        const double exitAsked = atomic_load (&run.exitAsked);
        if (exitAsked > 0.0 && now() - exitAsked > 5.0)
        {
            fprintf (stderr, "ombrex-embedding-host: hang: exit(0) did not end the process within 5 s\n");
            fflush (stderr);
            _exit (3);
        }
        const long progress = atomic_load (&run.progress), creations = atomic_load (&contract.creations);
        if (progress != seen)
        {
            seen = progress;
            since = now();
        }
        else if (now() - since > 10.0)
        {
            fprintf (stderr, "ombrex-embedding-host: hang: the main thread made no progress for 10 s (at: %s)\n",
                     run.phase);
            fflush (stderr);
            _exit (3);
        }
        if (creations != made || ! atomic_load (&contract.creating))
        {
            made = creations;
            madeSince = now();
        }
        else if (now() - madeSince > 10.0)
        {
            fprintf (stderr, "ombrex-embedding-host: hang: the creating thread made no instance for 10 s\n");
            fflush (stderr);
            _exit (3);
        }
    }
    return NULL;
}

/* ------------------------------------------------------------------ the host record */
static bool onMainThread (void) { return pthread_equal (pthread_self(), run.mainThread); }

/* The plug-in a host record serves: the one of the commands with a single instance, or the
 * one its data points at (an instance's own record). */
static const ClapPlugin* servedBy (const ClapHost* h)
{
    return h->data != NULL ? *(const ClapPlugin* const*) h->data : run.plugin;
}

/* After init, as a host learns a plug-in's extensions; forgotten when it is destroyed. */
static const ClapPlugin** knownLoop (const ClapPlugin* p)
{
    for (size_t i = 0; i < sizeof contract.knownLoops / sizeof contract.knownLoops[0]; ++i)
        if (contract.knownLoops[i] == p)
            return &contract.knownLoops[i];
    return NULL;
}

static void learnLoopCallbacks (const ClapPlugin* p)
{
    const ClapPlugin** free = knownLoop (NULL);
    if (knownLoop (p) == NULL && free != NULL)
        *free = p;
}

static void forgetLoopCallbacks (const ClapPlugin* p)
{
    const ClapPlugin** known = p != NULL ? knownLoop (p) : NULL;
    if (known != NULL)
        *known = NULL;
}

/* A host learns of the plug-in's on_timer and on_fd only once init has returned; a
 * registration before then is a broken contract here, as in strict hosts. */
static void expectKnown (const ClapHost* h, const char* call, const char* extension)
{
    if (knownLoop (servedBy (h)) != NULL)
        return;
    fprintf (stderr, "ombrex-embedding-host: the plug-in called %s before the host knew its %s"
                     " (a host asks for a plug-in's extensions once init has returned)\n", call, extension);
    fflush (stderr);
    _exit (1);
}

static bool registerTimer (const ClapHost* h, uint32_t periodMs, uint32_t* id)
{
    expectKnown (h, "register_timer", "clap.timer-support");
    for (int i = 0; i < maxTimers; ++i)
        if (! run.timers[i].used)
        {
            run.timers[i].used = true;
            run.timers[i].owner = h;
            run.timers[i].id = run.nextTimerId++;
            run.timers[i].periodMs = periodMs > 0 ? periodMs : 1;
            run.timers[i].due = now();
            *id = run.timers[i].id;
            return true;
        }
    return false;
}

static bool unregisterTimer (const ClapHost* h, uint32_t id)
{
    (void) h;
    for (int i = 0; i < maxTimers; ++i)
        if (run.timers[i].used && run.timers[i].id == id)
            return ! (run.timers[i].used = false);
    return false;
}

static bool registerFd (const ClapHost* h, int fd, uint32_t flags)
{
    (void) flags;
    expectKnown (h, "register_fd", "clap.posix-fd-support");
    for (int i = 0; i < maxFds; ++i)
        if (! run.fds[i].used)
        {
            run.fds[i].used = true;
            run.fds[i].owner = h;
            run.fds[i].fd = fd;
            return true;
        }
    return false;
}

static bool modifyFd (const ClapHost* h, int fd, uint32_t flags) { (void) h, (void) fd, (void) flags; return true; }

static bool unregisterFd (const ClapHost* h, int fd)
{
    (void) h;
    for (int i = 0; i < maxFds; ++i)
        if (run.fds[i].used && run.fds[i].fd == fd)
            return ! (run.fds[i].used = false);
    return false;
}

static void resizeParent (uint32_t width, uint32_t height)
{
    XResizeWindow (run.display, run.parent, width, height);
    XFlush (run.display);
}

static bool requestResize (const ClapHost* h, uint32_t width, uint32_t height)
{
    (void) h;
    atomic_fetch_add (&run.requests, 1);
    if (contract.requestSleepMs > 0)
        usleep ((useconds_t) contract.requestSleepMs * 1000);
    if (onMainThread())
    {
        resizeParent (width, height);
        run.requestWidth = width, run.requestHeight = height;
        run.setSizeDue = run.answerWithSetSize;
        atomic_fetch_add (&run.answered, 1);
        return true;
    }

    /* Posted to the main thread; waits there for the answer, as long as the host runs. */
    pthread_mutex_lock (&run.requestLock);
    while (run.requestPosted && ! run.stopping)
        pthread_cond_wait (&run.requestAnswered, &run.requestLock);
    run.requestPosted = true, run.requestDone = false;
    run.requestWidth = width, run.requestHeight = height;
    while (! run.requestDone && ! run.stopping)
        pthread_cond_wait (&run.requestAnswered, &run.requestLock);
    const bool answer = run.requestDone && run.requestAnswer;
    run.requestPosted = false;
    pthread_cond_broadcast (&run.requestAnswered);
    pthread_mutex_unlock (&run.requestLock);
    return answer;
}

static bool requestShowHide (const ClapHost* h) { (void) h; return false; }
static void resizeHintsChanged (const ClapHost* h) { (void) h; }
static void closed (const ClapHost* h, bool destroyed) { (void) h, (void) destroyed; }

/* Any thread may call these two; with the lock on they take the host's own lock, which the
 * creating thread holds across create_plugin and the main thread across its calls. */
static void withHostLock (atomic_long* count)
{
    if (contract.lockInCallbacks)
    {
        atomic_fetch_add (&contract.waitingInRequests, 1);
        pthread_mutex_lock (&contract.hostLock);
        pthread_mutex_unlock (&contract.hostLock);
        atomic_fetch_sub (&contract.waitingInRequests, 1);
    }
    atomic_fetch_add (count, 1);
}

/* The main thread lets go of the host's lock only while it waits. */
static void letGoOfHostLock (void)
{
    if (contract.lockOnMainThread)
        pthread_mutex_unlock (&contract.hostLock);
}

static void takeHostLockBack (void)
{
    if (contract.lockOnMainThread)
        pthread_mutex_lock (&contract.hostLock);
}

static void requestFlush (const ClapHost* h)
{
    (void) h;
    withHostLock (&contract.flushes);
    atomic_store (&contract.flushRequested, true);
}

static void paramsRescan (const ClapHost* h, uint32_t flags) { (void) h, (void) flags; }
static void paramsClear (const ClapHost* h, uint32_t id, uint32_t flags) { (void) h, (void) id, (void) flags; }

static const ClapHostParams hostParams = { paramsRescan, paramsClear, requestFlush };
static const ClapHostTimers hostTimers = { registerTimer, unregisterTimer };
static const ClapHostFds hostFds = { registerFd, modifyFd, unregisterFd };
static const ClapHostGui hostGui = { resizeHintsChanged, requestResize, requestShowHide, requestShowHide, closed };

static const void* hostExtension (const ClapHost* h, const char* id)
{
    (void) h;
    if (strcmp (id, "clap.gui") == 0)
        return &hostGui;
    if (strcmp (id, "clap.params") == 0)
        return &hostParams;
    if (run.hostLoop && strcmp (id, "clap.timer-support") == 0)
        return &hostTimers;
    if (run.hostLoop && strcmp (id, "clap.posix-fd-support") == 0)
        return &hostFds;
    return NULL;
}

static void requestNothing (const ClapHost* h) { (void) h; }
static void requestCallback (const ClapHost* h)
{
    (void) h;
    withHostLock (&contract.callbacks);
    atomic_store (&run.callbackRequested, true);
}

static const ClapHost host = { { 1, 2, 0 }, NULL, "ombrex-embedding-host", "Ombrex tests", "", "1.0",
                               hostExtension, requestNothing, requestNothing, requestCallback };

/* ------------------------------------------------------------------ the main loop */
static uint32_t noEvents (const ClapInputEvents* list) { (void) list; return 0; }
static const void* noEvent (const ClapInputEvents* list, uint32_t index) { (void) list, (void) index; return NULL; }
/* Counts the parameter values that come out (the header's type, a 16-bit field at byte 10). */
static bool takeEvent (const ClapOutputEvents* list, const void* event)
{
    (void) list;
    uint16_t type;
    memcpy (&type, (const unsigned char*) event + 10, sizeof type);
    if (type == 5)
        atomic_fetch_add (&contract.values, 1);
    return true;
}

/* The flush the plug-in asked for, on the main thread: its changes come out, nothing goes in. */
static void flushParams (const ClapPlugin* p)
{
    const ClapPluginParams* params = p->get_extension (p, "clap.params");
    const ClapInputEvents in = { NULL, noEvents, noEvent };
    const ClapOutputEvents out = { NULL, takeEvent };
    step ("params.flush");
    if (params != NULL)
        params->flush (p, &in, &out);
}

/* One turn: due timers, descriptors ready within waitMs (or a pause that long), the answer to
 * a posted resize request, a main-thread callback. */
static void turnLoop (int waitMs)
{
    const ClapPlugin* p = run.plugin;
    step ("the main loop");
    if (run.hostLoop)
    {
        const double t = now();
        for (int i = 0; i < maxTimers; ++i)
            if (run.timers[i].used && t >= run.timers[i].due)
            {
                const ClapPlugin* owner = servedBy (run.timers[i].owner);
                const ClapPluginTimers* timers = owner != NULL ? owner->get_extension (owner, "clap.timer-support") : NULL;
                run.timers[i].due = t + run.timers[i].periodMs * 1e-3;
                if (timers != NULL)
                    timers->on_timer (owner, run.timers[i].id);
            }
        struct pollfd ready[maxFds];
        const ClapHost* owners[maxFds];
        nfds_t count = 0;
        for (int i = 0; i < maxFds; ++i)
            if (run.fds[i].used)
            {
                owners[count] = run.fds[i].owner;
                ready[count++] = (struct pollfd) { run.fds[i].fd, POLLIN, 0 };
            }
        letGoOfHostLock();
        const int readyCount = count > 0 ? poll (ready, count, waitMs) : 0;
        if (count == 0)
            usleep ((useconds_t) waitMs * 1000);
        takeHostLockBack();
        if (readyCount > 0)
        {
            for (nfds_t i = 0; i < count; ++i)
            {
                const ClapPlugin* owner = servedBy (owners[i]);
                const ClapPluginFds* fds = owner != NULL ? owner->get_extension (owner, "clap.posix-fd-support") : NULL;
                if (ready[i].revents != 0 && fds != NULL)
                    fds->on_fd (owner, ready[i].fd, 1u);
            }
        }
    }
    else
    {
        letGoOfHostLock();
        usleep ((useconds_t) waitMs * 1000);
        takeHostLockBack();
    }

    pthread_mutex_lock (&run.requestLock);
    const bool posted = run.requestPosted && ! run.requestDone;
    const uint32_t width = run.requestWidth, height = run.requestHeight;
    pthread_mutex_unlock (&run.requestLock);
    if (posted || run.setSizeDue)
    {
        step (run.answerWithSetSize ? "answering a resize request with gui.set_size" : "answering a resize request");
        if (posted)
            resizeParent (width, height);
        if (run.answerWithSetSize && run.gui != NULL && p != NULL)
            run.gui->set_size (p, width, height);
        run.setSizeDue = false;
        if (posted)
        {
            pthread_mutex_lock (&run.requestLock);
            run.requestDone = true, run.requestAnswer = true;
            pthread_cond_broadcast (&run.requestAnswered);
            pthread_mutex_unlock (&run.requestLock);
            atomic_fetch_add (&run.answered, 1);
        }
    }

    if (p != NULL && atomic_exchange (&run.callbackRequested, false))
    {
        step ("on_main_thread");
        p->on_main_thread (p);
    }

    if (p != NULL && atomic_exchange (&contract.flushRequested, false))
        flushParams (p);
}

/* Requests still waiting are answered no from now on, and none waits again. */
static void stopAnswering (void)
{
    pthread_mutex_lock (&run.requestLock);
    run.stopping = true;
    pthread_cond_broadcast (&run.requestAnswered);
    pthread_mutex_unlock (&run.requestLock);
}

/* ------------------------------------------------------------------ windows */
/* The editor's window inside ours once it is mapped, else 0. */
static Window shownChild (Window parent)
{
    Window root, up, *children = NULL, found = 0;
    unsigned int count = 0;
    XSync (run.display, False);
    if (XQueryTree (run.display, parent, &root, &up, &children, &count) && count == 1)
    {
        XWindowAttributes attributes;
        if (XGetWindowAttributes (run.display, children[0], &attributes) && attributes.map_state == IsViewable)
            found = children[0];
    }
    if (children != NULL)
        XFree (children);
    return found;
}

/* The plug-in's editor shown in a new window of ours, waiting until it is mapped. */
static int embedEditor (const ClapPlugin* plugin, const ClapPluginGui* gui, Window* parent)
{
    uint32_t width = 0, height = 0;
    step ("gui.create");
    if (! gui->create (plugin, "x11", false) || ! gui->get_size (plugin, &width, &height))
        return fail ("gui.create or gui.get_size failed");
    *parent = XCreateSimpleWindow (run.display, DefaultRootWindow (run.display), 0, 0, width, height, 0, 0, 0);
    XMapWindow (run.display, *parent);
    XSync (run.display, False);

    ClapWindow window = { .api = "x11", .x11 = *parent };
    step ("gui.set_parent");
    if (! gui->set_parent (plugin, &window) || ! gui->show (plugin))
        return fail ("gui.set_parent or gui.show failed");

    const double deadline = now() + 10.0;
    while (shownChild (*parent) == 0)
    {
        if (now() > deadline)
            return fail ("the editor's window was not mapped in our window within 10 s");
        turnLoop (2);
    }
    return 0;
}

static int createPlugin (const ClapFactory* factory, const ClapHost* h, const char* id, const ClapPlugin** plugin,
                         const ClapPluginGui** gui)
{
    step ("create_plugin");
    *plugin = factory->create (factory, h, id);
    if (*plugin == NULL || ! (*plugin)->init (*plugin))
        return fail ("the plug-in could not be created");
    learnLoopCallbacks (*plugin);
    *gui = (*plugin)->get_extension (*plugin, "clap.gui");
    return *gui != NULL ? 0 : fail ("the plug-in offers no clap.gui");
}

/* An instance with its editor shown in a new window of ours. */
static int openEditor (const ClapFactory* factory, const char* id)
{
    if (createPlugin (factory, &host, id, &run.plugin, &run.gui) != 0)
        return 1;
    return embedEditor (run.plugin, run.gui, &run.parent);
}

static void destroyWindow (Window* window)
{
    step ("XDestroyWindow of the host's window");
    XDestroyWindow (run.display, *window);
    XSync (run.display, False);
    *window = 0;
}

static void destroyParent (void) { destroyWindow (&run.parent); }

static void destroyPlugin (void)
{
    step ("destroy");
    run.plugin->destroy (run.plugin);
    forgetLoopCallbacks (run.plugin);
    run.plugin = NULL, run.gui = NULL;
    memset (run.timers, 0, sizeof run.timers);
    memset (run.fds, 0, sizeof run.fds);
}

/* ------------------------------------------------------------------ state */
typedef struct { unsigned char* data; size_t size, capacity, read; } Blob;

static int64_t blobWrite (const ClapOStream* s, const void* data, uint64_t size)
{
    Blob* b = s->ctx;
    if (b->size + size > b->capacity)
    {
        b->capacity = (b->size + size) * 2;
        b->data = realloc (b->data, b->capacity);
    }
    memcpy (b->data + b->size, data, size);
    b->size += size;
    return (int64_t) size;
}

static int64_t blobRead (const ClapIStream* s, void* data, uint64_t size)
{
    Blob* b = s->ctx;
    const size_t left = b->size - b->read, n = size < left ? (size_t) size : left;
    memcpy (data, b->data + b->read, n);
    b->read += n;
    return (int64_t) n;
}

static bool saveState (const ClapPluginState* state, Blob* blob)
{
    blob->size = blob->read = 0;
    const ClapOStream out = { blob, blobWrite };
    step ("state.save");
    return state->save (run.plugin, &out);
}

static bool saveAndLoad (const ClapPluginState* state, Blob* blob)
{
    blob->size = blob->read = 0;
    const ClapOStream out = { blob, blobWrite };
    const ClapIStream in = { blob, blobRead };
    step ("state.save");
    if (! state->save (run.plugin, &out))
        return false;
    step ("state.load");
    return state->load (run.plugin, &in);
}

/* ------------------------------------------------------------------ the user's hand */
/* Where the hand takes hold: our window's bottom-right corner (the editor's resize corner), or
 * a point in hundredths of the window's width; each stroke moves by (dx, dy) in ten steps, the
 * next one back. After each stroke it clicks at (clickX, clickY) when clickX is not 0. */
typedef struct
{
    bool corner;
    double x, y;
    int dx, dy;
    int strokes; /* 0: until dragging stops */
    double clickX, clickY;
} Grip;

static const Grip cornerGrip = { .corner = true, .dx = 160, .dy = 80 };

/* Drags through XTEST, on a connection of its own, while run.dragging holds. */
static void* drag (void* gripArgument)
{
    const Grip* grip = gripArgument;
    Display* hand = XOpenDisplay (NULL);
    if (hand == NULL)
        return NULL;
    for (int stroke = 0; atomic_load (&run.dragging) && (grip->strokes == 0 || stroke < grip->strokes); ++stroke)
    {
        Window root;
        int x, y;
        unsigned int width, height, border, depth;
        if (! XGetGeometry (hand, run.parent, &root, &x, &y, &width, &height, &border, &depth))
            break;
        const double unit = width / 100.0;
        const int startX = grip->corner ? (int) width - 4 : (int) (grip->x * unit);
        const int startY = grip->corner ? (int) height - 4 : (int) (grip->y * unit);
        const int sign = stroke % 2 == 0 ? 1 : -1;
        XTestFakeMotionEvent (hand, -1, startX, startY, 0);
        XTestFakeButtonEvent (hand, 1, True, 0);
        XFlush (hand);
        for (int i = 1; i <= 10 && atomic_load (&run.dragging); ++i)
        {
            usleep (15 * 1000);
            XTestFakeMotionEvent (hand, -1, startX + sign * grip->dx * i / 10, startY + sign * grip->dy * i / 10, 0);
            XFlush (hand);
        }
        XTestFakeButtonEvent (hand, 1, False, 0);
        XFlush (hand);
        atomic_fetch_add (&run.drags, 1);
        usleep (15 * 1000);
        if (grip->clickX > 0.0)
        {
            XTestFakeMotionEvent (hand, -1, (int) (grip->clickX * unit), (int) (grip->clickY * unit), 0);
            XTestFakeButtonEvent (hand, 1, True, 0);
            XTestFakeButtonEvent (hand, 1, False, 0);
            XFlush (hand);
            atomic_fetch_add (&run.clicks, 1);
            usleep (15 * 1000);
        }
    }
    XTestFakeButtonEvent (hand, 1, False, 0);
    XCloseDisplay (hand);
    return NULL;
}

/* A thread that runs while its flag holds. */
static pthread_t startWhile (atomic_bool* flag, void* (*body) (void*), const void* argument)
{
    pthread_t thread;
    atomic_store (flag, true);
    pthread_create (&thread, NULL, body, (void*) argument);
    return thread;
}

static pthread_t startHand (const Grip* grip) { return startWhile (&run.dragging, drag, grip); }

/* Lets the hand finish its stroke while the loop turns. */
static void stopHand (pthread_t hand, bool now)
{
    if (now)
        atomic_store (&run.dragging, false);
    while (pthread_tryjoin_np (hand, NULL) != 0)
        turnLoop (1);
    atomic_store (&run.dragging, false);
}

/* Turns the loop for a while, saving and loading the state every 20 ms, and running
 * alsoEachTurn (when given) each turn; false when the state failed. */
static bool turnWithStateRounds (double seconds, const ClapPluginState* state, void (*alsoEachTurn) (void))
{
    Blob blob = { 0 };
    const double end = now() + seconds;
    double nextState = now();
    bool ok = true;
    while (ok && now() < end)
    {
        turnLoop (1);
        if (alsoEachTurn != NULL)
            alsoEachTurn();
        if (now() >= nextState)
        {
            ok = saveAndLoad (state, &blob);
            atomic_fetch_add (&run.stateRounds, 1);
            nextState += 0.020;
        }
    }
    free (blob.data);
    return ok;
}

/* ------------------------------------------------------------------ host-contract scenarios */
static double millisecondsSince (double start) { return (now() - start) * 1000.0; }

/* openEditor, then the instance's state; null (with a message) when either fails. */
static const ClapPluginState* openEditorWithState (const ClapFactory* factory, const char* id)
{
    if (openEditor (factory, id) != 0)
        return NULL;
    const ClapPluginState* state = run.plugin->get_extension (run.plugin, "clap.state");
    if (state == NULL)
        fail ("the plug-in offers no clap.state");
    return state;
}

/* A second host record, for the instances the creating thread makes: it offers nothing. */
static const void* noExtension (const ClapHost* h, const char* id) { (void) h, (void) id; return NULL; }
static const ClapHost sideHost = { { 1, 2, 0 }, NULL, "ombrex-embedding-host (side)", "Ombrex tests", "", "1.0",
                                   noExtension, requestNothing, requestNothing, requestNothing };

/* The editor torn down while the hand still drags, once the editor has asked for a size:
 * gui.hide, gui.destroy and destroy, each timed, then the hand stops and the host's window
 * goes. */
static int tearDownMidDrag (pthread_t hand)
{
    /* In the middle of the drag: once the hand has the corner and the editor has asked. */
    const double deadline = now() + 30.0;
    while (atomic_load (&run.requests) == 0)
    {
        if (now() > deadline)
            return fail ("the editor never asked to be resized: the drag did not take its corner");
        turnLoop (1);
    }

    step ("gui.hide in mid-drag");
    const double hideStart = now();
    run.gui->hide (run.plugin);
    const double hideMs = millisecondsSince (hideStart);
    step ("gui.destroy in mid-drag");
    const double guiStart = now();
    run.gui->destroy (run.plugin);
    const double guiMs = millisecondsSince (guiStart);
    const double destroyStart = now();
    destroyPlugin();
    const double destroyMs = millisecondsSince (destroyStart);

    stopHand (hand, true);
    stopAnswering();
    destroyParent();
    printf ("teardown-mid-drag drags=%ld requests=%ld hide-ms=%.1f gui-destroy-ms=%.1f destroy-ms=%.1f\n",
            atomic_load (&run.drags), atomic_load (&run.requests), hideMs, guiMs, destroyMs);
    return 0;
}

/* The creating thread's ways: held up (lowest priority, beside a thread that spins on its CPU
 * for 150 ms in every 155) or under the host's lock across each create_plugin. */
typedef struct
{
    const ClapFactory* factory;
    const char* id;
    bool heldUp, underLock;
} Creating;

static void* spin (void* unused)
{
    (void) unused;
    while (atomic_load (&contract.creating))
    {
        const double until = now() + 0.150;
        while (atomic_load (&contract.creating) && now() < until)
        {
        }
        usleep (5 * 1000);
    }
    return NULL;
}

static void* create (void* creatingArgument)
{
    const Creating* c = creatingArgument;
    pthread_t spinner;
    bool spinning = false;
    if (c->heldUp)
    {
        cpu_set_t one;
        CPU_ZERO (&one);
        CPU_SET (sched_getcpu(), &one);
        pthread_setaffinity_np (pthread_self(), sizeof one, &one);
        /* The spinner first: a thread takes its creator's priority. */
        spinning = pthread_create (&spinner, NULL, spin, NULL) == 0;
        if (spinning)
            pthread_setaffinity_np (spinner, sizeof one, &one);
        setpriority (PRIO_PROCESS, (id_t) gettid(), 19);
    }
    while (atomic_load (&contract.creating))
    {
        pthread_mutex_lock (&contract.madeLock);
        const bool room = contract.madeCount < (int) (sizeof contract.made / sizeof contract.made[0]);
        pthread_mutex_unlock (&contract.madeLock);
        if (! room)
        {
            usleep (1000);
            continue;
        }
        if (c->underLock)
            pthread_mutex_lock (&contract.hostLock);
        const ClapPlugin* made = c->factory->create (c->factory, &sideHost, c->id);
        if (c->underLock)
            pthread_mutex_unlock (&contract.hostLock);
        if (made == NULL)
            break;
        pthread_mutex_lock (&contract.madeLock);
        contract.made[contract.madeCount++] = made;
        pthread_mutex_unlock (&contract.madeLock);
        atomic_fetch_add (&contract.creations, 1);
    }
    if (spinning)
        pthread_join (spinner, NULL);
    return NULL;
}

static pthread_t startCreating (const Creating* c) { return startWhile (&contract.creating, create, c); }

/* The main thread's part with the instances made: initialised first or not, then destroyed;
 * the longest init in ms. */
static double serveMade (bool initialise)
{
    const ClapPlugin* made[sizeof contract.made / sizeof contract.made[0]];
    pthread_mutex_lock (&contract.madeLock);
    const int count = contract.madeCount;
    memcpy (made, contract.made, sizeof made);
    contract.madeCount = 0;
    pthread_mutex_unlock (&contract.madeLock);

    double longestInit = 0.0;
    for (int i = 0; i < count; ++i)
    {
        if (initialise)
        {
            step ("init of an instance made on the creating thread");
            const double start = now();
            made[i]->init (made[i]);
            const double ms = millisecondsSince (start);
            longestInit = ms > longestInit ? ms : longestInit;
        }
        step ("destroy of an instance made on the creating thread");
        made[i]->destroy (made[i]);
    }
    return longestInit;
}

/* The creating thread may wait for the host's lock meanwhile. */
static void stopCreating (pthread_t creator)
{
    atomic_store (&contract.creating, false);
    letGoOfHostLock();
    pthread_join (creator, NULL);
    takeHostLockBack();
    serveMade (false);
}


static void closeEditorAndPlugin (void)
{
    step ("gui.hide and gui.destroy");
    run.gui->hide (run.plugin);
    run.gui->destroy (run.plugin);
    destroyParent();
    destroyPlugin();
}

/* Sustain, a fader of Ombrex's panel, grabbed by its cap at its default and dragged. */
static const Grip faderGrip = { .x = 93.2, .y = 8.0, .dy = -30 };

/* The library, for the scenarios that unload it themselves (entry null once unloaded). */
static struct
{
    void* handle;
    const ClapEntry* entry;
    const ClapFactory* factory;
    const char* id;
} library;

static void unloadLibrary (void)
{
    step ("deinit and dlclose");
    library.entry->deinit();
    dlclose (library.handle);
    library.entry = NULL;
}

static int threadCount (void)
{
    int count = 0;
    DIR* tasks = opendir ("/proc/self/task");
    for (struct dirent* e = tasks != NULL ? readdir (tasks) : NULL; e != NULL; e = readdir (tasks))
        count += e->d_name[0] != '.';
    if (tasks != NULL)
        closedir (tasks);
    return count;
}

/* The creating thread's instances destroyed, and a second instance of the main host record
 * created, initialised and destroyed. */
static void cycleInstances (void)
{
    serveMade (false);
    step ("create_plugin, init and destroy of a second instance");
    const ClapPlugin* second = library.factory->create (library.factory, &host, library.id);
    if (second == NULL)
        return;
    second->init (second);
    second->destroy (second);
    atomic_fetch_add (&contract.cycles, 1);
}

/* Sustain, a fader of Ombrex's panel, grabbed by its cap at its default and dragged, and the
 * preset display's up arrow clicked after each stroke. */
static const Grip faderAndPresetGrip = { .x = 93.2, .y = 8.0, .dy = -30, .clickX = 59.4, .clickY = 29.6 };

/* The host's lock held across every call of the main thread and of the creating thread, and
 * taken in request_flush and request_callback; then the library unloaded under it while a
 * request of the plug-in's waits for it. */
static int runLock (double seconds)
{
    const int threadsBefore = threadCount();
    contract.lockInCallbacks = contract.lockOnMainThread = true;
    pthread_mutex_lock (&contract.hostLock);
    const ClapPluginState* state = openEditorWithState (library.factory, library.id);
    if (state == NULL)
        return 1;

    const Creating creating = { library.factory, library.id, false, true };
    const pthread_t creator = startCreating (&creating);
    const pthread_t hand = startHand (&faderAndPresetGrip);
    bool ok = turnWithStateRounds (seconds, state, cycleInstances);
    /* On a loaded machine the editor may take longer than the run to follow the hand. */
    const double valuesDeadline = now() + 30.0;
    while (ok && atomic_load (&contract.values) == 0 && now() < valuesDeadline)
        ok = turnWithStateRounds (0.1, state, cycleInstances);
    stopCreating (creator);
    if (! ok)
        return fail ("state.save or state.load failed");

    /* Our own loop's requests come from a thread of the plug-in's: one of them waits for M
     * while everything goes. */
    const double deadline = now() + 10.0;
    while (! run.hostLoop && atomic_load (&contract.waitingInRequests) == 0)
    {
        if (now() > deadline)
            return fail ("the plug-in made no request while the host held its lock");
        step ("waiting under the host's lock for a request of the plug-in's");
        usleep (1000);
    }
    const bool requestWaited = atomic_load (&contract.waitingInRequests) > 0;
    /* The hand asks for our window's geometry before each stroke: it ends before the window. */
    atomic_store (&run.dragging, false);
    pthread_join (hand, NULL);
    closeEditorAndPlugin();
    unloadLibrary();
    pthread_mutex_unlock (&contract.hostLock);

    /* The waiting request returns, into the plug-in's code, whose threads then end. */
    const double ending = now() + 10.0;
    while (atomic_load (&contract.waitingInRequests) > 0 || threadCount() > threadsBefore)
    {
        if (now() > ending)
            return fail ("the plug-in's threads did not end after it was unloaded");
        step ("waiting for the plug-in's threads to end");
        usleep (1000);
    }

    printf ("lock-done seconds=%.1f creations=%ld cycles=%ld flushes=%ld callbacks=%ld values=%ld drags=%ld clicks=%ld"
            " state-rounds=%ld request-waited=%d\n",
            seconds, atomic_load (&contract.creations), atomic_load (&contract.cycles), atomic_load (&contract.flushes),
            atomic_load (&contract.callbacks), atomic_load (&contract.values), atomic_load (&run.drags),
            atomic_load (&run.clicks), atomic_load (&run.stateRounds), requestWaited);
    if (atomic_load (&contract.values) == 0)
        return fail ("no value of the editor's reached the host: the drag did not move the fader");
    return 0;
}

/* A held-up thread creates instances, which the main thread initialises and destroys, while
 * the main thread calls into the open editor's instance; the longest of each call. */
static int runStall (const ClapFactory* factory, const char* id, double seconds)
{
    const ClapPluginState* state = openEditorWithState (factory, id);
    if (state == NULL)
        return 1;

    enum { getSize, setSize, save, load, kinds };
    double worst[kinds] = { 0 }, worstInit = 0.0;
    static const uint32_t sizes[2][2] = { { 1000, 462 }, { 1200, 554 } };
    Blob blob = { 0 };
    bool ok = true;
    int calls = 0;

    const Creating creating = { factory, id, true, false };
    const pthread_t creator = startCreating (&creating);
    const double end = now() + seconds;
    double next = now();
    while (ok && now() < end)
    {
        turnLoop (1);
        const double init = serveMade (true);
        worstInit = init > worstInit ? init : worstInit;
        if (now() < next)
            continue;
        const int kind = calls++ % kinds;
        const uint32_t* size = sizes[(calls / kinds) % 2];
        uint32_t width = 0, height = 0;
        const ClapOStream out = { &blob, blobWrite };
        const ClapIStream in = { &blob, blobRead };
        if (kind == setSize)
            resizeParent (size[0], size[1]);
        if (kind == save)
            blob.size = 0;
        blob.read = 0;
        step ("a call into the editor's instance");
        const double start = now();
        ok = kind == getSize ? run.gui->get_size (run.plugin, &width, &height)
             : kind == setSize ? run.gui->set_size (run.plugin, size[0], size[1])
             : kind == save    ? state->save (run.plugin, &out)
                               : state->load (run.plugin, &in);
        const double ms = millisecondsSince (start);
        worst[kind] = ms > worst[kind] ? ms : worst[kind];
        next += 0.020;
    }
    stopCreating (creator);
    closeEditorAndPlugin();
    free (blob.data);
    if (! ok)
        return fail ("a call into the editor's instance failed");

    printf ("stall-done seconds=%.1f creations=%ld calls=%d worst-get-size-ms=%.1f worst-set-size-ms=%.1f"
            " worst-save-ms=%.1f worst-load-ms=%.1f worst-init-ms=%.1f\n",
            seconds, atomic_load (&contract.creations), calls, worst[getSize], worst[setSize], worst[save], worst[load],
            worstInit);
    return 0;
}

/* A whole session as a user has it: a key of the on-screen keyboard, a fader, the resize
 * corner, the state saved and loaded, the editor closed and the plug-in unloaded. */
static int runSession (const ClapFactory* factory, const char* id)
{
    const ClapPluginState* state = openEditorWithState (factory, id);
    if (state == NULL)
        return 1;

    static const Grip key = { .x = 20.0, .y = 42.0, .strokes = 1 };
    Grip fader = faderGrip, corner = cornerGrip;
    fader.strokes = corner.strokes = 2;
    const Grip* grips[] = { &key, &fader, &corner };
    for (size_t i = 0; i < sizeof grips / sizeof grips[0]; ++i)
    {
        stopHand (startHand (grips[i]), false);
        if (! turnWithStateRounds (0.3, state, NULL))
            return fail ("state.save or state.load failed");
    }
    closeEditorAndPlugin();

    printf ("session-done drags=%ld flushes=%ld requests=%ld answered=%ld state-rounds=%ld\n", atomic_load (&run.drags),
            atomic_load (&contract.flushes), atomic_load (&run.requests), atomic_load (&run.answered),
            atomic_load (&run.stateRounds));
    if (atomic_load (&contract.flushes) == 0 || atomic_load (&run.requests) == 0)
        return fail ("the fader or the corner did not move");
    return 0;
}

/* ------------------------------------------------------------------ after destroy, and exit */
/* An instance's own host records, which the host may free once destroy has returned; the
 * plug-in comes first, as servedBy reads it. */
typedef struct
{
    const ClapPlugin* plugin;
    ClapHost host;
    ClapHostParams params;
    ClapHostGui gui;
} OwnRecords;

static struct
{
    bool sleepInFlush, freeRecords;
    atomic_int flushesInFlight; /* request_flush made off the main thread, inside the host */
    atomic_long flushesEntered; /* such requests so far, each its ticket */
    pthread_mutex_t gateLock; /* "lock": such a request waits until its ticket is admitted */
    pthread_cond_t gateMoved;
    long admitted;
    atomic_long throughDestroyed; /* calls through a destroyed instance's records */
    long destroyedInFlight; /* cycles whose destroy came while such a flush was inside the host */
} gone = { .gateLock = PTHREAD_MUTEX_INITIALIZER, .gateMoved = PTHREAD_COND_INITIALIZER, .admitted = LONG_MAX };

/* The main thread lets the requests waiting for its lock through up to a ticket. */
static void admitFlushes (long upTo)
{
    pthread_mutex_lock (&gone.gateLock);
    gone.admitted = upTo;
    pthread_cond_broadcast (&gone.gateMoved);
    pthread_mutex_unlock (&gone.gateLock);
}

static const void* ownExtension (const ClapHost* h, const char* id)
{
    OwnRecords* own = h->data;
    if (strcmp (id, "clap.params") == 0)
        return &own->params;
    if (strcmp (id, "clap.gui") == 0)
        return &own->gui;
    return hostExtension (h, id);
}

/* Takes a while off the main thread: it waits for the main thread to let it through, as for a
 * lock the main thread holds across its calls, or it takes 25 ms. Reads nothing of the record. */
static void ownRequestFlush (const ClapHost* h)
{
    const bool off = ! onMainThread();
    if (off)
    {
        atomic_fetch_add (&gone.flushesInFlight, 1);
        const long ticket = atomic_fetch_add (&gone.flushesEntered, 1) + 1;
        pthread_mutex_lock (&gone.gateLock);
        while (! gone.sleepInFlush && ticket > gone.admitted)
            pthread_cond_wait (&gone.gateMoved, &gone.gateLock);
        pthread_mutex_unlock (&gone.gateLock);
    }
    if (off && gone.sleepInFlush)
        usleep (25 * 1000);
    requestFlush (h);
    if (off)
        atomic_fetch_sub (&gone.flushesInFlight, 1);
}

static void countCall (const ClapHost* h) { (void) h, atomic_fetch_add (&gone.throughDestroyed, 1); }
static const void* countExtension (const ClapHost* h, const char* id) { (void) id, countCall (h); return NULL; }
static void countRescan (const ClapHost* h, uint32_t flags) { (void) flags, countCall (h); }
static void countClear (const ClapHost* h, uint32_t id, uint32_t flags) { (void) id, (void) flags, countCall (h); }
static bool countResize (const ClapHost* h, uint32_t w, uint32_t ht) { (void) w, (void) ht, countCall (h); return false; }
static bool countShowHide (const ClapHost* h) { countCall (h); return false; }
static void countClosed (const ClapHost* h, bool destroyed) { (void) destroyed, countCall (h); }

/* What the host does with an instance's records once destroy has returned. */
static void letRecordsGo (OwnRecords* own)
{
    if (gone.freeRecords)
    {
        munmap (own, sizeof *own);
        return;
    }
    own->plugin = NULL;
    own->host.data = NULL;
    own->host.get_extension = countExtension;
    own->host.request_restart = own->host.request_process = own->host.request_callback = countCall;
    own->params = (ClapHostParams) { countRescan, countClear, countCall };
    own->gui = (ClapHostGui) { countCall, countResize, countShowHide, countShowHide, countClosed };
}

/* One stroke of the Sustain fader, then the preset display's up arrow. */
static const Grip strokeAndClick = { .x = 93.2, .y = 8.0, .dy = -30, .strokes = 1, .clickX = 59.4, .clickY = 29.6 };

static int runAfterDestroy (const ClapFactory* factory, const char* id, int cycles, bool lockInFlush)
{
    OwnRecords* kept[64] = { NULL };
    for (int cycle = 0; cycle < cycles; ++cycle)
    {
        /* Mapped apart, so that a read once they are freed faults at once. */
        OwnRecords* own = mmap (NULL, sizeof *own, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (own == MAP_FAILED)
            return fail ("no memory for an instance's records");
        own->host = host;
        own->host.data = own;
        own->host.get_extension = ownExtension;
        own->params = hostParams;
        own->params.request_flush = ownRequestFlush;
        own->gui = hostGui;
        if (createPlugin (factory, &own->host, id, &run.plugin, &run.gui) != 0)
            return 1;
        own->plugin = run.plugin;
        if (embedEditor (run.plugin, run.gui, &run.parent) != 0)
            return 1;

        /* Off the main thread the fader's first flush waits for the main thread ("lock"), and
         * the rest of the fader's changes and the click's callback wait behind it; the click
         * is in once the state names the next preset. */
        const ClapPluginState* state = run.plugin->get_extension (run.plugin, "clap.state");
        Blob before = { 0 }, after = { 0 };
        if (state == NULL || ! saveState (state, &before))
            return fail ("the plug-in's state could not be saved");
        const long first = atomic_load (&gone.flushesEntered) + 1;
        if (lockInFlush && ! run.hostLoop)
            admitFlushes (first - 1);
        const pthread_t hand = startHand (&strokeAndClick);
        if (run.hostLoop)
            stopHand (hand, false);
        else
            pthread_join (hand, NULL);
        const double deadline = now() + 30.0;
        for (bool same = true; same;)
        {
            if (! saveState (state, &after) || now() > deadline)
                return fail ("the click on the preset display's up arrow loaded no preset within 30 s");
            same = after.size == before.size && memcmp (after.data, before.data, after.size) == 0;
            if (run.hostLoop)
                turnLoop (1);
            else
                usleep (1000);
        }
        free (before.data);
        free (after.data);

        /* The first flush through; destroy comes while the request taken next is inside the
         * host ("sleep": whichever flush is inside the host within a second, if one is). */
        if (lockInFlush && ! run.hostLoop)
            admitFlushes (first);
        const double soon = now() + (lockInFlush ? 30.0 : 1.0);
        for (int turn = 0; run.hostLoop ? turn < 20 : now() < soon; ++turn)
        {
            const long entered = atomic_load (&gone.flushesEntered);
            if (! run.hostLoop && atomic_load (&gone.flushesInFlight) > 0 && (! lockInFlush || entered > first))
                break;
            step ("waiting for the next flush");
            turnLoop (1);
        }
        if (lockInFlush && ! run.hostLoop && atomic_load (&gone.flushesEntered) <= first)
            return fail ("no second flush came after the fader's first one within 30 s");
        gone.destroyedInFlight += atomic_load (&gone.flushesInFlight) > 0;
        step ("gui.hide, gui.destroy and destroy with a request inside the host");
        run.gui->hide (run.plugin);
        run.gui->destroy (run.plugin);
        destroyPlugin();
        letRecordsGo (own);
        admitFlushes (LONG_MAX);
        if (! gone.freeRecords && cycle < 64)
            kept[cycle] = own;

        /* What the plug-in had taken comes back out of the host; nothing else may follow. */
        while (atomic_load (&gone.flushesInFlight) > 0)
            turnLoop (1);
        for (int i = 0; i < 50; ++i)
            turnLoop (1);
        destroyParent();
    }
    for (int i = 0; i < 64; ++i)
        if (kept[i] != NULL)
            munmap (kept[i], sizeof *kept[i]);

    printf ("after-destroy-done cycles=%d destroyed-in-flight=%ld through-destroyed=%ld flushes=%ld clicks=%ld\n",
            cycles, gone.destroyedInFlight, atomic_load (&gone.throughDestroyed), atomic_load (&contract.flushes),
            atomic_load (&run.clicks));
    if (atomic_load (&gone.throughDestroyed) > 0)
        return fail ("the plug-in called through the records of an instance it had been told to destroy");
    return 0;
}

/* Our own loop's requests run once a value of the fader's came out; then exit(0) with all
 * alive, which the watchdog bounds. */
static int runExit (const ClapFactory* factory, const char* id)
{
    if (openEditor (factory, id) != 0)
        return 1;
    const pthread_t hand = startHand (&faderGrip);
    const double deadline = now() + 30.0;
    while (atomic_load (&contract.values) == 0 || atomic_load (&contract.flushes) == 0)
    {
        if (now() > deadline)
            return fail ("no value of the editor's reached the host within 30 s");
        turnLoop (1);
    }
    stopHand (hand, true);
    printf ("exit-done flushes=%ld values=%ld\n", atomic_load (&contract.flushes), atomic_load (&contract.values));
    fflush (stdout);
    step ("exit(0) with an instance alive");
    atomic_store (&run.exitAsked, now());
    exit (0);
}

/* ------------------------------------------------------------------ commands */
static int runResize (const ClapFactory* factory, const char* id, double seconds, bool midDrag)
{
    int opened = openEditor (factory, id);
    if (opened != 0)
        return opened;
    int major, minor, eventBase, errorBase;
    if (! XTestQueryExtension (run.display, &eventBase, &errorBase, &major, &minor))
        return fail ("the X server has no XTEST extension to drag with");
    const ClapPluginState* state = run.plugin->get_extension (run.plugin, "clap.state");
    if (state == NULL)
        return fail ("the plug-in offers no clap.state");

    const pthread_t hand = startHand (&cornerGrip);
    if (! turnWithStateRounds (seconds, state, NULL))
        return fail ("state.save or state.load failed");
    if (midDrag)
        return tearDownMidDrag (hand);

    stopHand (hand, true);
    stopAnswering();

    uint32_t width = 0, height = 0;
    run.gui->get_size (run.plugin, &width, &height);
    step ("gui.hide and gui.destroy");
    run.gui->hide (run.plugin);
    run.gui->destroy (run.plugin);
    destroyParent();
    destroyPlugin();

    printf ("resize-done seconds=%.1f drags=%ld requests=%ld answered=%ld state-rounds=%ld size=%ux%u\n", seconds,
            atomic_load (&run.drags), atomic_load (&run.requests), atomic_load (&run.answered),
            atomic_load (&run.stateRounds), width, height);
    if (atomic_load (&run.requests) == 0)
        return fail ("the editor never asked to be resized: the drag did not take its corner");
    return 0;
}

static int runTeardown (const ClapFactory* factory, const char* id, int cycles, bool editorOpen)
{
    for (int cycle = 0; cycle < cycles; ++cycle)
    {
        int opened = openEditor (factory, id);
        if (opened != 0)
            return opened;
        for (int i = 0; i < 20; ++i)
            turnLoop (1);

        if (! editorOpen)
        {
            step ("gui.hide");
            run.gui->hide (run.plugin);
            for (int i = 0; i < 5; ++i)
                turnLoop (1);
            destroyParent();
            for (int i = 0; i < 20; ++i)
                turnLoop (1);
            step ("gui.destroy");
            run.gui->destroy (run.plugin);
            destroyPlugin();
        }
        else if (cycle % 2 == 0)
        {
            destroyParent();
            for (int i = 0; i < 20; ++i)
                turnLoop (1);
            destroyPlugin();
        }
        else
        {
            destroyPlugin();
            destroyParent();
        }
    }
    printf ("teardown-done cycles=%d case=%s\n", cycles, editorOpen ? "editor-open" : "parent-gone");
    return 0;
}

/* ------------------------------------------------------------------ X errors */
/* The host's X error handlers, each counting what it hears on the host's own connection and on
 * any other: H0 from the start, H1 installed later and chaining to the one it found, and a trap
 * set around one call and taken away again. */
enum { hostHandler, chainingHandler, trapHandler, handlerKinds };
static const char* const handlerNames[handlerKinds] = { "H0", "H1", "the trap" };

static struct
{
    atomic_int own[handlerKinds], other[handlerKinds];
    XErrorHandler chainedTo; /* H1's previous handler */
    int installed;           /* the process's handler, as the host last set it */
    int provoked;            /* the host's own errors so far */
} xerrors;

static _Thread_local int insideHandler[handlerKinds];

static int hear (int kind, Display* display, XErrorEvent* event)
{
    if (insideHandler[kind] > 0)
    {
        fprintf (stderr, "ombrex-embedding-host: %s was called from inside itself: the error handlers loop\n",
                 handlerNames[kind]);
        fflush (stderr);
        _exit (1);
    }
    atomic_fetch_add (display == run.display ? &xerrors.own[kind] : &xerrors.other[kind], 1);
    if (kind != chainingHandler || xerrors.chainedTo == NULL)
        return 0;
    ++insideHandler[kind];
    const int result = xerrors.chainedTo (display, event);
    --insideHandler[kind];
    return result;
}

static int hostHandlerHears (Display* d, XErrorEvent* e) { return hear (hostHandler, d, e); }
static int chainingHandlerHears (Display* d, XErrorEvent* e) { return hear (chainingHandler, d, e); }
static int trapHears (Display* d, XErrorEvent* e) { return hear (trapHandler, d, e); }

static const XErrorHandler handlers[handlerKinds] = { hostHandlerHears, chainingHandlerHears, trapHears };

/* Two copies of the plug-in's file, each loaded on its own, and one instance of each: A of the
 * first, B of the second. Each instance has a host record of its own, whose data points at it. */
typedef struct
{
    const ClapPlugin* plugin; /* first: what the host record's data points at */
    const ClapPluginGui* gui;
    ClapHost host;
    Window parent;
    atomic_bool callbackRequested;
} Instance;

typedef struct
{
    char path[4096];
    void* library;
    const ClapEntry* entry;
    const ClapFactory* factory;
} LibraryCopy;

static struct
{
    char folder[4000];
    LibraryCopy copies[2];
    Instance instances[2];
} xrun;

static void requestInstanceCallback (const ClapHost* h) { atomic_store (&((Instance*) h->data)->callbackRequested, true); }

/* A loop turn that also answers the instances' callback requests. */
static void turnInstances (int turns)
{
    for (int turn = 0; turn < turns; ++turn)
    {
        turnLoop (1);
        for (int i = 0; i < 2; ++i)
        {
            Instance* instance = &xrun.instances[i];
            if (instance->plugin != NULL && atomic_exchange (&instance->callbackRequested, false))
                instance->plugin->on_main_thread (instance->plugin);
        }
    }
}

static bool copyFile (const char* from, const char* to)
{
    FILE *in = fopen (from, "rb"), *out = fopen (to, "wb");
    bool copied = in != NULL && out != NULL;
    char buffer[1 << 16];
    size_t n;
    while (copied && (n = fread (buffer, 1, sizeof buffer, in)) > 0)
        copied = fwrite (buffer, 1, n, out) == n;
    copied = copied && ! ferror (in);
    if (in != NULL)
        fclose (in);
    if (out != NULL && fclose (out) != 0)
        copied = false;
    return copied;
}

static bool isMapped (const char* path)
{
    FILE* maps = fopen ("/proc/self/maps", "r");
    char line[8192];
    bool found = false;
    while (maps != NULL && ! found && fgets (line, sizeof line, maps) != NULL)
        found = strstr (line, path) != NULL;
    if (maps != NULL)
        fclose (maps);
    return found;
}

static int loadCopy (LibraryCopy* copy)
{
    step ("dlopen of a copy");
    copy->library = dlopen (copy->path, RTLD_NOW | RTLD_LOCAL);
    copy->entry = copy->library != NULL ? dlsym (copy->library, "clap_entry") : NULL;
    if (copy->entry == NULL || ! copy->entry->init (copy->path))
        return fail ("a copy of the plug-in could not be loaded");
    copy->factory = copy->entry->get_factory ("clap.plugin-factory");
    return copy->factory != NULL ? 0 : fail ("a copy of the plug-in has no plug-in factory");
}

static int unloadCopy (LibraryCopy* copy)
{
    step ("deinit and dlclose of a copy");
    copy->entry->deinit();
    dlclose (copy->library);
    copy->library = NULL, copy->entry = NULL, copy->factory = NULL;
    return isMapped (copy->path) ? fail ("a copy stayed mapped after dlclose: its unload shows nothing") : 0;
}

static int openInstance (int which)
{
    Instance* instance = &xrun.instances[which];
    LibraryCopy* copy = &xrun.copies[which];
    if (instance->plugin == NULL)
    {
        if (copy->library == NULL && loadCopy (copy) != 0)
            return 1;
        instance->host = host;
        instance->host.data = instance;
        instance->host.request_callback = requestInstanceCallback;
        const char* id = copy->factory->descriptor (copy->factory, 0)->id;
        if (createPlugin (copy->factory, &instance->host, id, &instance->plugin, &instance->gui) != 0)
            return 1;
    }
    return embedEditor (instance->plugin, instance->gui, &instance->parent);
}

/* Hidden, then the host's window goes: nothing of the plug-in's goes with it. */
static void closeInstance (Instance* instance)
{
    step ("gui.hide");
    instance->gui->hide (instance->plugin);
    turnInstances (5);
    destroyWindow (&instance->parent);
    step ("gui.destroy");
    instance->gui->destroy (instance->plugin);
}

/* The host's window goes while the editor shows in it, and the plug-in's requests for its own
 * window, which went with it, fail on the plug-in's connection. Then gui.destroy, within a
 * trap of the host's when asked. */
static int dropInstance (Instance* instance, bool trapped)
{
    destroyWindow (&instance->parent);
    turnInstances (20);
    step ("gui.destroy");
    if (! trapped)
    {
        instance->gui->destroy (instance->plugin);
        return 0;
    }
    const XErrorHandler old = XSetErrorHandler (trapHears);
    instance->gui->destroy (instance->plugin);
    return XSetErrorHandler (old) == trapHears ? 0 : fail ("the trap was not the process's handler when it was taken away");
}

static void destroyInstance (Instance* instance)
{
    step ("destroy");
    instance->plugin->destroy (instance->plugin);
    forgetLoopCallbacks (instance->plugin);
    instance->plugin = NULL, instance->gui = NULL;
    for (int i = 0; i < maxTimers; ++i)
        if (run.timers[i].owner == &instance->host)
            run.timers[i].used = false;
    for (int i = 0; i < maxFds; ++i)
        if (run.fds[i].owner == &instance->host)
            run.fds[i].used = false;
}

static int chainHandler (void)
{
    step ("XSetErrorHandler (H1)");
    xerrors.chainedTo = XSetErrorHandler (chainingHandlerHears);
    const bool foundOurs = xerrors.chainedTo == handlers[xerrors.installed];
    xerrors.installed = chainingHandler;
    return foundOurs ? 0 : fail ("H1 found a handler that was not the host's own to chain to");
}

/* XGetWindowAttributes of a window the host destroyed, on its own connection: the handler
 * installed hears it once, and so does H0 when H1 chains to it. */
static int provokeHostError (void)
{
    step ("the host's own X error");
    int before[handlerKinds];
    for (int k = 0; k < handlerKinds; ++k)
        before[k] = atomic_load (&xerrors.own[k]);
    Window gone = XCreateSimpleWindow (run.display, DefaultRootWindow (run.display), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow (run.display, gone);
    XSync (run.display, False);
    XWindowAttributes attributes;
    XGetWindowAttributes (run.display, gone, &attributes);
    XSync (run.display, False);
    ++xerrors.provoked;

    for (int k = 0; k < handlerKinds; ++k)
    {
        const bool hears = k == xerrors.installed || (xerrors.installed == chainingHandler && k == hostHandler);
        const int heard = atomic_load (&xerrors.own[k]) - before[k];
        if (heard != (hears ? 1 : 0))
        {
            fprintf (stderr, "ombrex-embedding-host: the host's X error #%d reached %s %d times, not %d\n", xerrors.provoked,
                     handlerNames[k], heard, hears ? 1 : 0);
            return 1;
        }
    }
    return 0;
}

/* After every step the process's handler is still the one the host set, and no handler of the
 * host's has heard of an error on another connection. */
static int checkHandlers (const char* after)
{
    const XErrorHandler current = XSetErrorHandler (handlers[xerrors.installed]);
    if (current != handlers[xerrors.installed])
    {
        fprintf (stderr, "ombrex-embedding-host: after \"%s\" the process's X error handler was not the host's\n", after);
        return 1;
    }
    for (int k = 0; k < handlerKinds; ++k)
        if (atomic_load (&xerrors.other[k]) > 0)
        {
            fprintf (stderr, "ombrex-embedding-host: after \"%s\" %s had heard %d X errors of another connection\n", after,
                     handlerNames[k], atomic_load (&xerrors.other[k]));
            return 1;
        }
    return 0;
}

/* One step of a case: "open A", "close A", "drop A", "trap A", "destroy A", "unload A",
 * "chain", "host-error"; A is the instance of the first copy, B of the second. */
static int xerrorStep (const char* text)
{
    char verb[16] = "";
    char which = 0;
    sscanf (text, " %15s %c", verb, &which);
    const int index = which == 'B' ? 1 : 0;
    Instance* instance = &xrun.instances[index];
    const bool named = which == 'A' || which == 'B';
    const bool live = named && instance->plugin != NULL;
    if (strcmp (verb, "chain") == 0)
        return chainHandler();
    if (strcmp (verb, "host-error") == 0)
        return provokeHostError();
    if (strcmp (verb, "open") == 0 && named)
        return openInstance (index);
    if (strcmp (verb, "close") == 0 && live)
        return closeInstance (instance), 0;
    if ((strcmp (verb, "drop") == 0 || strcmp (verb, "trap") == 0) && live)
        return dropInstance (instance, verb[0] == 't');
    if (strcmp (verb, "destroy") == 0 && live)
        return destroyInstance (instance), 0;
    if (strcmp (verb, "unload") == 0 && named && ! live && xrun.copies[index].library != NULL)
        return unloadCopy (&xrun.copies[index]);
    fprintf (stderr, "ombrex-embedding-host: a case has a step that cannot be taken: \"%s\"\n", text);
    return 1;
}

static const struct
{
    const char* name;
    const char* steps;
} xerrorCases[] = {
    /* H1 installed while the editor is open, kept when it closes; the editor opens again. */
    { "chaining", "open A; chain; close A; open A; host-error; drop A; host-error; destroy A" },
    /* old = XSetErrorHandler (trap); gui.destroy(); XSetErrorHandler (old); the editor opens again. */
    { "trapping", "open A; trap A; host-error; open A; host-error; drop A; host-error; destroy A" },
    { "two-copies", "open A; open B; close A; open A; host-error; drop A; drop B; host-error; destroy A; destroy B" },
    { "two-copies-unload",
      "open A; open B; close A; close B; destroy A; unload A; host-error; open B; drop B; host-error; destroy B" },
    /* H1 installed while the editor is open; closed, destroyed, deinit, dlclose. */
    { "unload", "open A; drop A; open A; chain; close A; destroy A; unload A; host-error" },
};

static int runXErrorSteps (const char* steps)
{
    char text[512];
    snprintf (text, sizeof text, "%s", steps);
    for (char *save = NULL, *one = strtok_r (text, ";", &save); one != NULL; one = strtok_r (NULL, ";", &save))
    {
        one += strspn (one, " ");
        if (xerrorStep (one) != 0 || checkHandlers (one) != 0)
            return 1;
        turnInstances (5);
    }
    return 0;
}

/* The case's steps; then what is left is destroyed and unloaded, and the host's handlers must
 * still hear its own errors and nothing of the plug-in's. */
static int runXErrors (const char* path, const char* caseName)
{
    const char* steps = NULL;
    for (size_t i = 0; i < sizeof xerrorCases / sizeof xerrorCases[0]; ++i)
        if (strcmp (xerrorCases[i].name, caseName) == 0)
            steps = xerrorCases[i].steps;
    if (steps == NULL)
        return fail ("no such case of xerrors");

    const char* temporary = getenv ("TMPDIR");
    snprintf (xrun.folder, sizeof xrun.folder, "%s/ombrex-xerrors-XXXXXX", temporary != NULL ? temporary : "/tmp");
    if (mkdtemp (xrun.folder) == NULL)
        return fail ("cannot make a folder for the copies of the plug-in");
    for (int i = 0; i < 2; ++i)
    {
        snprintf (xrun.copies[i].path, sizeof xrun.copies[i].path, "%s/copy-%d.clap", xrun.folder, i + 1);
        if (! copyFile (path, xrun.copies[i].path))
            return fail ("cannot copy the plug-in");
    }

    pthread_t dog;
    pthread_create (&dog, NULL, watchdog, NULL);
    XSetErrorHandler (hostHandlerHears);
    xerrors.installed = hostHandler;

    int status = runXErrorSteps (steps);
    for (int i = 0; i < 2 && status == 0; ++i)
        if (xrun.instances[i].plugin != NULL)
            destroyInstance (&xrun.instances[i]);
    for (int i = 0; i < 2 && status == 0; ++i)
        if (xrun.copies[i].library != NULL)
            status = unloadCopy (&xrun.copies[i]);
    if (status == 0)
        status = provokeHostError() != 0 || checkHandlers ("all was unloaded") != 0;

    for (int i = 0; i < 2; ++i)
        unlink (xrun.copies[i].path);
    rmdir (xrun.folder);
    if (status == 0)
        printf ("xerrors-done case=%s host-errors=%d H0=%d H1=%d trap=%d\n", caseName, xerrors.provoked,
                atomic_load (&xerrors.own[hostHandler]), atomic_load (&xerrors.own[chainingHandler]),
                atomic_load (&xerrors.own[trapHandler]));
    XCloseDisplay (run.display);
    fflush (stdout);
    return status;
}

static int usage (void)
{
    fprintf (stderr, "usage: ombrex-embedding-host resize PLUGIN [--seconds S] [--answer later|set-size] "
                     "[--host-loop yes|no]\n"
                     "                                     [--teardown mid-drag|end] [--request-sleep MS]\n"
                     "       ombrex-embedding-host teardown PLUGIN [--cycles N] [--case parent-gone|editor-open] "
                     "[--host-loop yes|no]\n"
                     "       ombrex-embedding-host lock|stall PLUGIN [--seconds S] [--host-loop yes|no]\n"
                     "       ombrex-embedding-host session|exit PLUGIN [--host-loop yes|no]\n"
                     "       ombrex-embedding-host after-destroy PLUGIN [--cycles N] [--flush lock|sleep]\n"
                     "                                     [--record free|poison] [--host-loop yes|no]\n"
                     "       ombrex-embedding-host xerrors PLUGIN "
                     "--case chaining|trapping|two-copies|two-copies-unload|unload\n"
                     "                                     [--host-loop yes|no]\n");
    return 2;
}

int main (int argc, char** argv)
{
    if (argc < 3)
        return usage();
    const char* command = argv[1];
    const char* path = argv[2];
    double seconds = 5.0;
    int cycles = 20;
    bool editorOpen = false, midDrag = false;
    const char* xerrorCase = "";
    for (int i = 3; i + 1 < argc; i += 2)
    {
        const char *option = argv[i], *value = argv[i + 1];
        if (strcmp (option, "--seconds") == 0)
            seconds = atof (value);
        else if (strcmp (option, "--cycles") == 0)
            cycles = atoi (value);
        else if (strcmp (option, "--answer") == 0 && (strcmp (value, "later") == 0 || strcmp (value, "set-size") == 0))
            run.answerWithSetSize = strcmp (value, "set-size") == 0;
        else if (strcmp (option, "--case") == 0 && strcmp (command, "xerrors") == 0)
            xerrorCase = value;
        else if (strcmp (option, "--case") == 0
                 && (strcmp (value, "parent-gone") == 0 || strcmp (value, "editor-open") == 0))
            editorOpen = strcmp (value, "editor-open") == 0;
        else if (strcmp (option, "--host-loop") == 0 && (strcmp (value, "yes") == 0 || strcmp (value, "no") == 0))
            run.hostLoop = strcmp (value, "yes") == 0;
        else if (strcmp (option, "--teardown") == 0 && (strcmp (value, "mid-drag") == 0 || strcmp (value, "end") == 0))
            midDrag = strcmp (value, "mid-drag") == 0;
        else if (strcmp (option, "--flush") == 0 && (strcmp (value, "lock") == 0 || strcmp (value, "sleep") == 0))
            gone.sleepInFlush = strcmp (value, "sleep") == 0;
        else if (strcmp (option, "--record") == 0 && (strcmp (value, "free") == 0 || strcmp (value, "poison") == 0))
            gone.freeRecords = strcmp (value, "free") == 0;
        else if (strcmp (option, "--request-sleep") == 0 && atoi (value) >= 0)
            contract.requestSleepMs = atoi (value);
        else
            return usage();
    }
    static const char* const commands[] = { "resize", "teardown", "lock", "stall", "session", "xerrors",
                                              "after-destroy", "exit" };
    bool known = false;
    for (size_t i = 0; i < sizeof commands / sizeof commands[0]; ++i)
        known = known || strcmp (command, commands[i]) == 0;
    if ((argc - 3) % 2 != 0 || ! known)
        return usage();

    run.mainThread = pthread_self();
    run.phase = "start";
    XInitThreads();
    run.display = XOpenDisplay (NULL);
    if (run.display == NULL)
        return fail ("cannot open the X display");
    if (strcmp (command, "xerrors") == 0)
        return runXErrors (path, xerrorCase);

    library.handle = dlopen (path, RTLD_NOW | RTLD_LOCAL);
    library.entry = library.handle != NULL ? dlsym (library.handle, "clap_entry") : NULL;
    if (library.entry == NULL || ! library.entry->init (path))
        return fail ("the plug-in could not be loaded");
    const ClapFactory* factory = library.factory = library.entry->get_factory ("clap.plugin-factory");
    if (factory == NULL || factory->count (factory) < 1)
        return fail ("the plug-in has no plug-in factory");
    const char* id = library.id = factory->descriptor (factory, 0)->id;

    pthread_t dog;
    pthread_create (&dog, NULL, watchdog, NULL);

    const int status = strcmp (command, "resize") == 0  ? runResize (factory, id, seconds, midDrag)
                       : strcmp (command, "lock") == 0    ? runLock (seconds)
                       : strcmp (command, "stall") == 0   ? runStall (factory, id, seconds)
                       : strcmp (command, "session") == 0 ? runSession (factory, id)
                       : strcmp (command, "exit") == 0    ? runExit (factory, id)
                       : strcmp (command, "after-destroy") == 0 ? runAfterDestroy (factory, id, cycles, ! gone.sleepInFlush)
                                                          : runTeardown (factory, id, cycles, editorOpen);
    if (library.entry != NULL)
    {
        step ("deinit");
        library.entry->deinit();
    }
    XCloseDisplay (run.display);
    fflush (stdout);
    return status;
}
