/*
 * Declares the "clap.params" and "clap.state" tables. It includes Process.h for the event lists
 * that flush takes and the stream types that save and load use. Parameters are listed by index
 * through count and get_info, but every later call, such as reading a value, converting text or
 * clearing it, names the parameter by its clap_id. The static asserts fix the 1320-byte parameter
 * record and every table offset.
 */
#pragma once

// C declarations of the CLAP 1.2.7 "clap.params" and "clap.state" extensions.

#include "platform/clap/abi/Process.h"

extern "C"
{
static const char CLAP_EXT_PARAMS[] = "clap.params";

// Bits ORed into clap_param_info::flags, from 1 << 0 to 1 << 16. For example, a stepped,
// automatable parameter has 1 | 32 = 33.
enum
{
    CLAP_PARAM_IS_STEPPED = 1 << 0,
    CLAP_PARAM_IS_PERIODIC = 1 << 1,
    CLAP_PARAM_IS_HIDDEN = 1 << 2,
    CLAP_PARAM_IS_READONLY = 1 << 3,
    CLAP_PARAM_IS_BYPASS = 1 << 4,
    CLAP_PARAM_IS_AUTOMATABLE = 1 << 5,
    CLAP_PARAM_IS_AUTOMATABLE_PER_NOTE_ID = 1 << 6,
    CLAP_PARAM_IS_AUTOMATABLE_PER_KEY = 1 << 7,
    CLAP_PARAM_IS_AUTOMATABLE_PER_CHANNEL = 1 << 8,
    CLAP_PARAM_IS_AUTOMATABLE_PER_PORT = 1 << 9,
    CLAP_PARAM_IS_MODULATABLE = 1 << 10,
    CLAP_PARAM_IS_MODULATABLE_PER_NOTE_ID = 1 << 11,
    CLAP_PARAM_IS_MODULATABLE_PER_KEY = 1 << 12,
    CLAP_PARAM_IS_MODULATABLE_PER_CHANNEL = 1 << 13,
    CLAP_PARAM_IS_MODULATABLE_PER_PORT = 1 << 14,
    CLAP_PARAM_REQUIRES_PROCESS = 1 << 15,
    CLAP_PARAM_IS_ENUM = 1 << 16,
};
typedef uint32_t clap_param_info_flags;

// id at 0, flags at 4, cookie at 8, name at 16 to 272, module at 272 to 1296, then three doubles
// at 1296, 1304 and 1312, for 1320 bytes with no padding.
typedef struct clap_param_info
{
    clap_id id;
    clap_param_info_flags flags;
    // An untyped pointer carried in the record.
    void* cookie;
    char name[CLAP_NAME_SIZE];
    char module[CLAP_PATH_SIZE];
    // Values are doubles, and the record carries a minimum, a maximum and a default for each.
    double min_value;
    double max_value;
    double default_value;
} clap_param_info_t;

typedef struct clap_plugin_params
{
    uint32_t (*count) (const clap_plugin_t* plugin);
    // get_info selects by index among the count parameters, while get_value selects by id. The two
    // keys differ.
    bool (*get_info) (const clap_plugin_t* plugin, uint32_t param_index, clap_param_info_t* param_info);
    bool (*get_value) (const clap_plugin_t* plugin, clap_id param_id, double* out_value);
    // Writes text into the caller's buffer of out_buffer_capacity bytes, and its bool says whether
    // it succeeded.
    bool (*value_to_text) (const clap_plugin_t* plugin, clap_id param_id, double value,
                           char* out_buffer, uint32_t out_buffer_capacity);
    bool (*text_to_value) (const clap_plugin_t* plugin, clap_id param_id, const char* param_value_text,
                           double* out_value);
    // Takes an input and an output event list.
    void (*flush) (const clap_plugin_t* plugin, const clap_input_events_t* in, const clap_output_events_t* out);
} clap_plugin_params_t;

// Bits for clap_host_params::rescan, which can be combined, for example values and text together
// are 1 | 2 = 3.
enum
{
    CLAP_PARAM_RESCAN_VALUES = 1 << 0,
    CLAP_PARAM_RESCAN_TEXT = 1 << 1,
    CLAP_PARAM_RESCAN_INFO = 1 << 2,
    CLAP_PARAM_RESCAN_ALL = 1 << 3,
};

// Bits for clap_host_params::clear, which acts on one param_id.
enum
{
    CLAP_PARAM_CLEAR_ALL = 1 << 0,
    CLAP_PARAM_CLEAR_AUTOMATIONS = 1 << 1,
    CLAP_PARAM_CLEAR_MODULATIONS = 1 << 2,
};

typedef struct clap_host_params
{
    // rescan and clear take uint32_t masks made of the bits above, and request_flush takes no
    // arguments.
    void (*rescan) (const clap_host_t* host, uint32_t flags);
    void (*clear) (const clap_host_t* host, clap_id param_id, uint32_t flags);
    void (*request_flush) (const clap_host_t* host);
} clap_host_params_t;

//==============================================================================
static const char CLAP_EXT_STATE[] = "clap.state";

// save writes to an output stream and load reads from an input stream; each reports success as a
// bool.
typedef struct clap_plugin_state
{
    bool (*save) (const clap_plugin_t* plugin, const clap_ostream_t* stream);
    bool (*load) (const clap_plugin_t* plugin, const clap_istream_t* stream);
} clap_plugin_state_t;

typedef struct clap_host_state
{
    void (*mark_dirty) (const clap_host_t* host);
} clap_host_state_t;
}

// 16 + 256 + 1024 = 1296 bytes before the doubles, plus 3 × 8 = 1320.
static_assert (sizeof (clap_param_info_t) == 1320);
static_assert (offsetof (clap_param_info_t, flags) == 4);
static_assert (offsetof (clap_param_info_t, cookie) == 8);
static_assert (offsetof (clap_param_info_t, name) == 16);
static_assert (offsetof (clap_param_info_t, module) == 272);
static_assert (offsetof (clap_param_info_t, min_value) == 1296);
static_assert (offsetof (clap_param_info_t, max_value) == 1304);
static_assert (offsetof (clap_param_info_t, default_value) == 1312);

// Six function pointers, 48 bytes, with flush last at 40.
static_assert (sizeof (clap_plugin_params_t) == 48);
static_assert (offsetof (clap_plugin_params_t, get_info) == 8);
static_assert (offsetof (clap_plugin_params_t, get_value) == 16);
static_assert (offsetof (clap_plugin_params_t, value_to_text) == 24);
static_assert (offsetof (clap_plugin_params_t, text_to_value) == 32);
static_assert (offsetof (clap_plugin_params_t, flush) == 40);

static_assert (sizeof (clap_host_params_t) == 24);
static_assert (offsetof (clap_host_params_t, clear) == 8);
static_assert (offsetof (clap_host_params_t, request_flush) == 16);

// The state table is two pointers, and the host state table has one, mark_dirty.
static_assert (sizeof (clap_plugin_state_t) == 16 && offsetof (clap_plugin_state_t, load) == 8);
static_assert (sizeof (clap_host_state_t) == 8);
