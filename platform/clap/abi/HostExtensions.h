/*
 * Declares the host-service tables for timers, file descriptor polling, thread checks, logging and
 * track information, with the matching plug-in callbacks where the host calls back. A timer or
 * descriptor that the plug-in registers through a host table comes back to it through the plug-in
 * table with the same id or fd, so registration and callback must be paired. The static asserts
 * fix each size and offset.
 */
#pragma once

// C declarations of the CLAP 1.2.7 extensions about the host's services: timer-support,
// posix-fd-support, thread-check, log and track-info.

#include "platform/clap/abi/Core.h"

extern "C"
{
//==============================================================================
static const char CLAP_EXT_TIMER_SUPPORT[] = "clap.timer-support";

// on_timer receives the id that register_timer wrote through its out pointer, so the plug-in can
// tell several timers apart by that id.
typedef struct clap_plugin_timer_support
{
    void (*on_timer) (const clap_plugin_t* plugin, clap_id timer_id);
} clap_plugin_timer_support_t;

typedef struct clap_host_timer_support
{
    // register_timer writes the new id through timer_id, and the same id is later passed to
    // unregister_timer.
    bool (*register_timer) (const clap_host_t* host, uint32_t period_ms, clap_id* timer_id);
    bool (*unregister_timer) (const clap_host_t* host, clap_id timer_id);
} clap_host_timer_support_t;

//==============================================================================
static const char CLAP_EXT_POSIX_FD_SUPPORT[] = "clap.posix-fd-support";

enum
{
    // Bits that can be combined, for example read and error together are 1 | 4 = 5.
    CLAP_POSIX_FD_READ = 1 << 0,
    CLAP_POSIX_FD_WRITE = 1 << 1,
    CLAP_POSIX_FD_ERROR = 1 << 2,
};
// A uint32_t rather than the unnamed enum, so the width of the flags passed across the ABI is
// fixed.
typedef uint32_t clap_posix_fd_flags_t;

typedef struct clap_plugin_posix_fd_support
{
    void (*on_fd) (const clap_plugin_t* plugin, int fd, clap_posix_fd_flags_t flags);
} clap_plugin_posix_fd_support_t;

typedef struct clap_host_posix_fd_support
{
    // Each fd is keyed by its integer value: register_fd starts watching it, modify_fd changes its
    // flags, and unregister_fd stops it.
    bool (*register_fd) (const clap_host_t* host, int fd, clap_posix_fd_flags_t flags);
    bool (*modify_fd) (const clap_host_t* host, int fd, clap_posix_fd_flags_t flags);
    bool (*unregister_fd) (const clap_host_t* host, int fd);
} clap_host_posix_fd_support_t;

//==============================================================================
static const char CLAP_EXT_THREAD_CHECK[] = "clap.thread-check";

typedef struct clap_host_thread_check
{
    // Both functions ask only about the calling thread.
    bool (*is_main_thread) (const clap_host_t* host);
    bool (*is_audio_thread) (const clap_host_t* host);
} clap_host_thread_check_t;

//==============================================================================
static const char CLAP_EXT_LOG[] = "clap.log";

// Plain severity values from 0 to 6, not bits, so they are compared rather than masked.
enum
{
    CLAP_LOG_DEBUG = 0,
    CLAP_LOG_INFO = 1,
    CLAP_LOG_WARNING = 2,
    CLAP_LOG_ERROR = 3,
    CLAP_LOG_FATAL = 4,
    CLAP_LOG_HOST_MISBEHAVING = 5,
    CLAP_LOG_PLUGIN_MISBEHAVING = 6,
};
typedef int32_t clap_log_severity;

typedef struct clap_host_log
{
    // msg is a C string. The severity is passed as an int32_t so its width is fixed.
    void (*log) (const clap_host_t* host, clap_log_severity severity, const char* msg);
} clap_host_log_t;

//==============================================================================
static const char CLAP_EXT_TRACK_INFO[] = "clap.track-info/1";
static const char CLAP_EXT_TRACK_INFO_COMPAT[] = "clap.track-info.draft/1";

// Bits for clap_track_info::flags, which is a uint64_t although the highest bit here is 1 << 5 =
// 32.
enum
{
    CLAP_TRACK_INFO_HAS_TRACK_NAME = 1 << 0,
    CLAP_TRACK_INFO_HAS_TRACK_COLOR = 1 << 1,
    CLAP_TRACK_INFO_HAS_AUDIO_CHANNEL = 1 << 2,
    CLAP_TRACK_INFO_IS_FOR_RETURN_TRACK = 1 << 3,
    CLAP_TRACK_INFO_IS_FOR_BUS = 1 << 4,
    CLAP_TRACK_INFO_IS_FOR_MASTER = 1 << 5,
};

// flags at 0 to 8, name at 8 to 264, color at 264, audio_channel_count at 268 and the pointer at
// 272, for 280 bytes with no padding.
typedef struct clap_track_info
{
    uint64_t flags;
    char name[CLAP_NAME_SIZE];
    clap_color_t color;
    int32_t audio_channel_count;
    const char* audio_port_type;
} clap_track_info_t;

typedef struct clap_plugin_track_info
{
    void (*changed) (const clap_plugin_t* plugin);
} clap_plugin_track_info_t;

typedef struct clap_host_track_info
{
    // Fills the caller's record and returns whether it did.
    bool (*get) (const clap_host_t* host, clap_track_info_t* info);
} clap_host_track_info_t;
}

// Sizes are 8 bytes per function pointer: one timer callback, and two host functions with
// unregister at 8.
static_assert (sizeof (clap_plugin_timer_support_t) == 8);
static_assert (sizeof (clap_host_timer_support_t) == 16);
static_assert (offsetof (clap_host_timer_support_t, unregister_timer) == 8);

static_assert (sizeof (clap_plugin_posix_fd_support_t) == 8);
static_assert (sizeof (clap_host_posix_fd_support_t) == 24);
static_assert (offsetof (clap_host_posix_fd_support_t, modify_fd) == 8);
static_assert (offsetof (clap_host_posix_fd_support_t, unregister_fd) == 16);

static_assert (sizeof (clap_host_thread_check_t) == 16);
static_assert (offsetof (clap_host_thread_check_t, is_audio_thread) == 8);
static_assert (sizeof (clap_host_log_t) == 8);

static_assert (sizeof (clap_track_info_t) == 280);
static_assert (offsetof (clap_track_info_t, name) == 8);
static_assert (offsetof (clap_track_info_t, color) == 264);
static_assert (offsetof (clap_track_info_t, audio_channel_count) == 268);
static_assert (offsetof (clap_track_info_t, audio_port_type) == 272);
static_assert (sizeof (clap_plugin_track_info_t) == 8 && sizeof (clap_host_track_info_t) == 8);
