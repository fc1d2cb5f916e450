/*
 * Declares the CLAP core records: the version triple, the id and fixed-point time types, the host
 * and plug-in records of data and function pointers, the plug-in descriptor, the factory and the
 * entry record. The entry record's get_factory takes a factory id such as CLAP_PLUGIN_FACTORY_ID
 * and returns an untyped pointer, which the caller casts to clap_plugin_factory_t. That factory's
 * create_plugin takes the host record and a plug-in id string and returns a clap_plugin_t, whose
 * function pointers carry the rest of the exchange. The static asserts at the end fix every offset
 * for 8-byte pointers.
 */
#pragma once

// C declarations of the CLAP 1.2.7 ABI: version, ids, fixed-point time, the host and
// plug-in records, the entry record and the plug-in factory. Only what Ombrex uses.

#include <cstddef>
#include <cstdint>

extern "C"
{
// Three 4-byte counts with no padding make 12 bytes, so a record that puts a pointer after it pads
// to 16, as host_data does.
typedef struct clap_version
{
    uint32_t major;
    uint32_t minor;
    uint32_t revision;
} clap_version_t;

#define CLAP_VERSION_MAJOR 1
#define CLAP_VERSION_MINOR 2
#define CLAP_VERSION_REVISION 7
// Brace initializer for clap_version_t in major, minor and revision order, here { 1, 2, 7 }.
#define CLAP_VERSION_INIT { CLAP_VERSION_MAJOR, CLAP_VERSION_MINOR, CLAP_VERSION_REVISION }

typedef uint32_t clap_id;
// UINT32_MAX is reserved as the invalid id, so a valid id stays at or below 4294967294.
static const clap_id CLAP_INVALID_ID = UINT32_MAX;

// Sizes of the fixed character buffers, terminating zero included: names use 256 and the parameter
// module path uses 1024.
enum { CLAP_NAME_SIZE = 256, CLAP_PATH_SIZE = 1024 };

// Fixed-point positions: beats and seconds scaled by 2^31.
typedef int64_t clap_beattime;
typedef int64_t clap_sectime;
// Worked number: 1.5 beats is 1.5 × 2147483648 = 3221225472, and dividing by the factor gives it
// back. The resolution is 1/2^31 of a beat or a second, and the signed 64-bit range spans about
// ±2^32 = 4294967296 of them.
static const int64_t CLAP_BEATTIME_FACTOR = 1LL << 31;
static const int64_t CLAP_SECTIME_FACTOR = 1LL << 31;

typedef uint64_t clap_timestamp;
// 0 is the timestamp that means unknown, so a known timestamp is non-zero.
static const clap_timestamp CLAP_TIMESTAMP_UNKNOWN = 0;

// Four bytes in alpha, red, green, blue order, each 0 to 255, with blue at offset 3.
typedef struct clap_color
{
    uint8_t alpha;
    uint8_t red;
    uint8_t green;
    uint8_t blue;
} clap_color_t;

// Layout: clap_version at 0 to 12, 4 bytes of padding, then nine 8-byte fields from 16 to 88.
typedef struct clap_host
{
    clap_version_t clap_version;
    void* host_data;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    // Returns an untyped pointer that the caller casts to the host table matching the id it
    // passed, for example CLAP_EXT_LOG to clap_host_log_t.
    const void* (*get_extension) (const struct clap_host* host, const char* extension_id);
    void (*request_restart) (const struct clap_host* host);
    void (*request_process) (const struct clap_host* host);
    void (*request_callback) (const struct clap_host* host);
} clap_host_t;

typedef struct clap_plugin_descriptor
{
    clap_version_t clap_version;
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manual_url;
    const char* support_url;
    const char* version;
    const char* description;
    const char* const* features;
} clap_plugin_descriptor_t;

// A forward declaration, so that process can take a pointer to the process record before that
// record is declared.
struct clap_process;

// desc and plugin_data, then ten function pointers: 2 × 8 + 10 × 8 = 96 bytes. Each function gets
// the record itself as its first argument, so the instance's state is reached through its
// plugin_data.
typedef struct clap_plugin
{
    const clap_plugin_descriptor_t* desc;
    void* plugin_data;
    bool (*init) (const struct clap_plugin* plugin);
    void (*destroy) (const struct clap_plugin* plugin);
    bool (*activate) (const struct clap_plugin* plugin, double sample_rate,
                      uint32_t min_frames_count, uint32_t max_frames_count);
    void (*deactivate) (const struct clap_plugin* plugin);
    bool (*start_processing) (const struct clap_plugin* plugin);
    void (*stop_processing) (const struct clap_plugin* plugin);
    void (*reset) (const struct clap_plugin* plugin);
    // Returns an int32_t status rather than a bool.
    int32_t (*process) (const struct clap_plugin* plugin, const struct clap_process* process);
    const void* (*get_extension) (const struct clap_plugin* plugin, const char* id);
    void (*on_main_thread) (const struct clap_plugin* plugin);
} clap_plugin_t;

// The id to pass to clap_plugin_entry::get_factory to obtain the table below.
static const char CLAP_PLUGIN_FACTORY_ID[] = "clap.plugin-factory";

// Descriptors are found by index, from 0 below get_plugin_count, while create_plugin selects by id
// string.
typedef struct clap_plugin_factory
{
    uint32_t (*get_plugin_count) (const struct clap_plugin_factory* factory);
    const clap_plugin_descriptor_t* (*get_plugin_descriptor) (const struct clap_plugin_factory* factory,
                                                              uint32_t index);
    const clap_plugin_t* (*create_plugin) (const struct clap_plugin_factory* factory,
                                           const clap_host_t* host, const char* plugin_id);
} clap_plugin_factory_t;

// Version at 0 to 12, 4 bytes of padding, then init at 16, deinit at 24 and get_factory at 32, for
// 40 bytes. init receives the plug-in's path as a C string.
typedef struct clap_plugin_entry
{
    clap_version_t clap_version;
    bool (*init) (const char* plugin_path);
    void (*deinit) (void);
    const void* (*get_factory) (const char* factory_id);
} clap_plugin_entry_t;
}

static_assert (sizeof (clap_version_t) == 12);
static_assert (offsetof (clap_version_t, minor) == 4 && offsetof (clap_version_t, revision) == 8);
static_assert (sizeof (clap_color_t) == 4 && offsetof (clap_color_t, blue) == 3);

// 16 + 9 × 8 = 88, which matches the layout described above.
static_assert (sizeof (clap_host_t) == 88);
static_assert (offsetof (clap_host_t, host_data) == 16);
static_assert (offsetof (clap_host_t, name) == 24);
static_assert (offsetof (clap_host_t, vendor) == 32);
static_assert (offsetof (clap_host_t, url) == 40);
static_assert (offsetof (clap_host_t, version) == 48);
static_assert (offsetof (clap_host_t, get_extension) == 56);
static_assert (offsetof (clap_host_t, request_restart) == 64);
static_assert (offsetof (clap_host_t, request_process) == 72);
static_assert (offsetof (clap_host_t, request_callback) == 80);

static_assert (sizeof (clap_plugin_descriptor_t) == 88);
static_assert (offsetof (clap_plugin_descriptor_t, id) == 16);
static_assert (offsetof (clap_plugin_descriptor_t, name) == 24);
static_assert (offsetof (clap_plugin_descriptor_t, vendor) == 32);
static_assert (offsetof (clap_plugin_descriptor_t, url) == 40);
static_assert (offsetof (clap_plugin_descriptor_t, manual_url) == 48);
static_assert (offsetof (clap_plugin_descriptor_t, support_url) == 56);
static_assert (offsetof (clap_plugin_descriptor_t, version) == 64);
static_assert (offsetof (clap_plugin_descriptor_t, description) == 72);
static_assert (offsetof (clap_plugin_descriptor_t, features) == 80);

// Ten function pointers after two data pointers; a change in their order would be caught here.
static_assert (sizeof (clap_plugin_t) == 96);
static_assert (offsetof (clap_plugin_t, plugin_data) == 8);
static_assert (offsetof (clap_plugin_t, init) == 16);
static_assert (offsetof (clap_plugin_t, destroy) == 24);
static_assert (offsetof (clap_plugin_t, activate) == 32);
static_assert (offsetof (clap_plugin_t, deactivate) == 40);
static_assert (offsetof (clap_plugin_t, start_processing) == 48);
static_assert (offsetof (clap_plugin_t, stop_processing) == 56);
static_assert (offsetof (clap_plugin_t, reset) == 64);
static_assert (offsetof (clap_plugin_t, process) == 72);
static_assert (offsetof (clap_plugin_t, get_extension) == 80);
static_assert (offsetof (clap_plugin_t, on_main_thread) == 88);

static_assert (sizeof (clap_plugin_factory_t) == 24);
static_assert (offsetof (clap_plugin_factory_t, get_plugin_descriptor) == 8);
static_assert (offsetof (clap_plugin_factory_t, create_plugin) == 16);

static_assert (sizeof (clap_plugin_entry_t) == 40);
static_assert (offsetof (clap_plugin_entry_t, init) == 16);
static_assert (offsetof (clap_plugin_entry_t, deinit) == 24);
static_assert (offsetof (clap_plugin_entry_t, get_factory) == 32);
