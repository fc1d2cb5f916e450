/*
 * Declares, in C layout, the function tables and records for audio ports, note ports, note names,
 * latency, tail and render mode, each named by its own extension id string. In every table, each
 * function takes as its first argument the side that implements it: the plugin_ tables take the
 * plug-in record and the host_ tables take the host record. The static asserts at the end pin each
 * size and offset, so a field that is moved, retyped or reordered stops the build rather than
 * misreading the other side's memory.
 */
#pragma once

// C declarations of the CLAP 1.2.7 extensions about ports, timing and rendering:
// audio-ports, note-ports, note-name, latency, tail and render.

#include "platform/clap/abi/Core.h"

// C linkage for the declarations; the static const id arrays inside still have internal linkage,
// so each translation unit that includes this gets its own copy of each string.
extern "C"
{
//==============================================================================
static const char CLAP_EXT_AUDIO_PORTS[] = "clap.audio-ports";
// Values for clap_audio_port_info::port_type. Each translation unit has its own copy, and a
// port_type received from the other side is its string, so compare by characters, never by
// address.
static const char CLAP_PORT_MONO[] = "mono";
static const char CLAP_PORT_STEREO[] = "stereo";

// Bits that are ORed into clap_audio_port_info::flags: for example, a main port that also takes
// 64-bit samples has 1 | 2 = 3.
enum
{
    CLAP_AUDIO_PORT_IS_MAIN = 1 << 0,
    CLAP_AUDIO_PORT_SUPPORTS_64BITS = 1 << 1,
    CLAP_AUDIO_PORT_PREFERS_64BITS = 1 << 2,
    CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE = 1 << 3,
};

// Layout: id at 0, the 256-byte name from 4 to 260, flags at 260, channel_count at 264, then 4
// bytes of padding so that the pointer port_type sits 8-aligned at 272, in_place_pair at 280, and
// 4 bytes of tail padding that round the size to 288.
typedef struct clap_audio_port_info
{
    clap_id id;
    // The name is written in place into this fixed buffer, not pointed to, so its text and
    // terminating zero must fit in CLAP_NAME_SIZE bytes.
    char name[CLAP_NAME_SIZE];
    uint32_t flags;
    uint32_t channel_count;
    const char* port_type;
    clap_id in_place_pair;
} clap_audio_port_info_t;

typedef struct clap_plugin_audio_ports
{
    // get fills the caller's record for one index among the ports that count reports for the same
    // is_input, and its bool says whether it did.
    uint32_t (*count) (const clap_plugin_t* plugin, bool is_input);
    bool (*get) (const clap_plugin_t* plugin, uint32_t index, bool is_input, clap_audio_port_info_t* info);
} clap_plugin_audio_ports_t;

// rescan takes a bitmask of flags; is_rescan_flag_supported asks about one flag at a time.
typedef struct clap_host_audio_ports
{
    bool (*is_rescan_flag_supported) (const clap_host_t* host, uint32_t flag);
    void (*rescan) (const clap_host_t* host, uint32_t flags);
} clap_host_audio_ports_t;

//==============================================================================
static const char CLAP_EXT_NOTE_PORTS[] = "clap.note-ports";

// The dialects are distinct bits, so supported_dialects can hold several at once, for example CLAP
// plus MIDI is 1 | 2 = 3; preferred_dialect is a uint32_t as well.
enum clap_note_dialect
{
    CLAP_NOTE_DIALECT_CLAP = 1 << 0,
    CLAP_NOTE_DIALECT_MIDI = 1 << 1,
    CLAP_NOTE_DIALECT_MIDI_MPE = 1 << 2,
    CLAP_NOTE_DIALECT_MIDI2 = 1 << 3,
};

// Every member is 4-byte aligned: id at 0, supported_dialects at 4, preferred_dialect at 8 and the
// name from 12, so the size is exactly 12 + 256 = 268 with no padding.
typedef struct clap_note_port_info
{
    clap_id id;
    uint32_t supported_dialects;
    uint32_t preferred_dialect;
    char name[CLAP_NAME_SIZE];
} clap_note_port_info_t;

typedef struct clap_plugin_note_ports
{
    uint32_t (*count) (const clap_plugin_t* plugin, bool is_input);
    bool (*get) (const clap_plugin_t* plugin, uint32_t index, bool is_input, clap_note_port_info_t* info);
} clap_plugin_note_ports_t;

typedef struct clap_host_note_ports
{
    uint32_t (*supported_dialects) (const clap_host_t* host);
    void (*rescan) (const clap_host_t* host, uint32_t flags);
} clap_host_note_ports_t;

//==============================================================================
static const char CLAP_EXT_NOTE_NAME[] = "clap.note-name";

// The name fills 0 to 256, then three int16_t at 256, 258 and 260. The widest alignment is 2, so
// the size is 262 with no tail padding.
typedef struct clap_note_name
{
    char name[CLAP_NAME_SIZE];
    int16_t port;
    int16_t key;
    int16_t channel;
} clap_note_name_t;

typedef struct clap_plugin_note_name
{
    // The same count-then-get pair as the port tables: get fills one record by index and reports
    // success.
    uint32_t (*count) (const clap_plugin_t* plugin);
    bool (*get) (const clap_plugin_t* plugin, uint32_t index, clap_note_name_t* note_name);
} clap_plugin_note_name_t;

typedef struct clap_host_note_name
{
    void (*changed) (const clap_host_t* host);
} clap_host_note_name_t;

//==============================================================================
static const char CLAP_EXT_LATENCY[] = "clap.latency";

// A table with one pointer, 8 bytes as asserted below; get returns a plain uint32_t value.
typedef struct clap_plugin_latency
{
    uint32_t (*get) (const clap_plugin_t* plugin);
} clap_plugin_latency_t;

typedef struct clap_host_latency
{
    void (*changed) (const clap_host_t* host);
} clap_host_latency_t;

//==============================================================================
static const char CLAP_EXT_TAIL[] = "clap.tail";

// Same shape as the latency table: one pointer, 8 bytes.
typedef struct clap_plugin_tail
{
    uint32_t (*get) (const clap_plugin_t* plugin);
} clap_plugin_tail_t;

typedef struct clap_host_tail
{
    void (*changed) (const clap_host_t* host);
} clap_host_tail_t;

//==============================================================================
static const char CLAP_EXT_RENDER[] = "clap.render";

// Plain values, not bits: 0 for realtime and 1 for offline.
enum
{
    CLAP_RENDER_REALTIME = 0,
    CLAP_RENDER_OFFLINE = 1,
};
// Modes travel as int32_t rather than as the unnamed enum, which fixes their width at 4 bytes
// whatever size the compiler gives the enum.
typedef int32_t clap_plugin_render_mode;

typedef struct clap_plugin_render
{
    bool (*has_hard_realtime_requirement) (const clap_plugin_t* plugin);
    bool (*set) (const clap_plugin_t* plugin, clap_plugin_render_mode mode);
} clap_plugin_render_t;
}

// These offsets assume 8-byte pointers with natural alignment, so a 32-bit build fails here.
static_assert (sizeof (clap_audio_port_info_t) == 288);
static_assert (offsetof (clap_audio_port_info_t, name) == 4);
static_assert (offsetof (clap_audio_port_info_t, flags) == 260);
static_assert (offsetof (clap_audio_port_info_t, channel_count) == 264);
static_assert (offsetof (clap_audio_port_info_t, port_type) == 272);
static_assert (offsetof (clap_audio_port_info_t, in_place_pair) == 280);
// A table of two function pointers is 16 bytes with the second pointer at 8.
static_assert (sizeof (clap_plugin_audio_ports_t) == 16 && offsetof (clap_plugin_audio_ports_t, get) == 8);
static_assert (sizeof (clap_host_audio_ports_t) == 16 && offsetof (clap_host_audio_ports_t, rescan) == 8);

static_assert (sizeof (clap_note_port_info_t) == 268);
static_assert (offsetof (clap_note_port_info_t, supported_dialects) == 4);
static_assert (offsetof (clap_note_port_info_t, preferred_dialect) == 8);
static_assert (offsetof (clap_note_port_info_t, name) == 12);
static_assert (sizeof (clap_plugin_note_ports_t) == 16 && offsetof (clap_plugin_note_ports_t, get) == 8);
static_assert (sizeof (clap_host_note_ports_t) == 16 && offsetof (clap_host_note_ports_t, rescan) == 8);

static_assert (sizeof (clap_note_name_t) == 262);
static_assert (offsetof (clap_note_name_t, port) == 256);
static_assert (offsetof (clap_note_name_t, key) == 258);
static_assert (offsetof (clap_note_name_t, channel) == 260);
static_assert (sizeof (clap_plugin_note_name_t) == 16 && offsetof (clap_plugin_note_name_t, get) == 8);
static_assert (sizeof (clap_host_note_name_t) == 8);

static_assert (sizeof (clap_plugin_latency_t) == 8 && sizeof (clap_host_latency_t) == 8);
static_assert (sizeof (clap_plugin_tail_t) == 8 && sizeof (clap_host_tail_t) == 8);
static_assert (sizeof (clap_plugin_render_t) == 16 && offsetof (clap_plugin_render_t, set) == 8);
