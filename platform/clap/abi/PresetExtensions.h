/*
 * Declares, with C linkage, the function tables and records through which a host and a plug-in
 * share remote-control pages, request preset loads and index presets, and pins each one's 64-bit
 * layout with static asserts. Remote controls let a host read pages of eight parameter ids by
 * index. Preset discovery starts at the factory, which lists provider descriptors and creates a
 * provider bound to the host's indexer. That provider declares filetypes, locations and soundpacks
 * to the indexer and reports each preset it finds to a metadata receiver, whose location kind,
 * location and load key are the values preset load takes.
 */
#pragma once

// C declarations of the CLAP 1.2.7 "clap.remote-controls" and "clap.preset-load" extensions
// and of the preset-discovery factory with its provider, indexer and metadata receiver.

#include "platform/clap/abi/Core.h"

extern "C"
{
//==============================================================================
static const char CLAP_EXT_REMOTE_CONTROLS[] = "clap.remote-controls/2";
// A second identifier for the same table, for peers that still use the draft name; both name the
// struct below.
static const char CLAP_EXT_REMOTE_CONTROLS_COMPAT[] = "clap.remote-controls.draft/2";

// Every page holds exactly this many parameter slots. param_ids is sized by it, and the page
// asserts below depend on it being 8: eight 4-byte ids fill offsets 516 to 547.
enum { CLAP_REMOTE_CONTROLS_COUNT = 8 };

// get writes into a page the caller provides. Per the asserts: a 256-byte section name, the 4-byte
// page id at 256, a 256-byte page name at 260, the eight ids at 516 and the bool at 548, padded so
// 4-byte alignment rounds 549 up to 552.
typedef struct clap_remote_controls_page
{
    char section_name[CLAP_NAME_SIZE];
    clap_id page_id;
    char page_name[CLAP_NAME_SIZE];
    clap_id param_ids[CLAP_REMOTE_CONTROLS_COUNT];
    bool is_for_preset;
} clap_remote_controls_page_t;

typedef struct clap_plugin_remote_controls
{
    // The number of pages; get is then called with page_index from 0 to count - 1 and returns
    // false when it cannot fill that page.
    uint32_t (*count) (const clap_plugin_t* plugin);
    bool (*get) (const clap_plugin_t* plugin, uint32_t page_index, clap_remote_controls_page_t* page);
} clap_plugin_remote_controls_t;

typedef struct clap_host_remote_controls
{
    // changed asks the host to read the pages again through count and get; suggest_page names a
    // page by its page_id, not by its index.
    void (*changed) (const clap_host_t* host);
    void (*suggest_page) (const clap_host_t* host, clap_id page_id);
} clap_host_remote_controls_t;

//==============================================================================
static const char CLAP_EXT_PRESET_LOAD[] = "clap.preset-load/2";
// Draft-name identifier for the same preset-load table.
static const char CLAP_EXT_PRESET_LOAD_COMPAT[] = "clap.preset-load.draft/2";

typedef struct clap_plugin_preset_load
{
    // location_kind takes a clap_preset_discovery_location_kind value and load_key the key a
    // provider passed to begin_preset, so a preset found during discovery is loaded with the same
    // three values.
    bool (*from_location) (const clap_plugin_t* plugin, uint32_t location_kind,
                           const char* location, const char* load_key);
} clap_plugin_preset_load_t;

typedef struct clap_host_preset_load
{
    // Both callbacks carry the same kind, location and load key as from_location, so the host can
    // match each reply to a request; on_error adds an OS error code and a message.
    void (*on_error) (const clap_host_t* host, uint32_t location_kind, const char* location,
                      const char* load_key, int32_t os_error, const char* msg);
    void (*loaded) (const clap_host_t* host, uint32_t location_kind, const char* location,
                    const char* load_key);
} clap_host_preset_load_t;

//==============================================================================
static const char CLAP_PRESET_DISCOVERY_FACTORY_ID[] = "clap.preset-discovery-factory/2";
// Draft-name identifier for the same factory.
static const char CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT[] = "clap.preset-discovery-factory/draft-2";

// Values for the uint32_t kind fields below and for location_kind in preset load and get_metadata:
// a file path, or presets held inside the plug-in itself.
enum clap_preset_discovery_location_kind
{
    CLAP_PRESET_DISCOVERY_LOCATION_FILE = 0,
    CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN = 1,
};

// Bits that combine by OR into a location's flags and into set_flags; a favourite piece of user
// content is 2 | 8 = 10.
enum clap_preset_discovery_flags
{
    CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT = 1 << 0,
    CLAP_PRESET_DISCOVERY_IS_USER_CONTENT = 1 << 1,
    CLAP_PRESET_DISCOVERY_IS_DEMO_CONTENT = 1 << 2,
    CLAP_PRESET_DISCOVERY_IS_FAVORITE = 1 << 3,
};

// Names a plug-in across formats: abi says which plug-in format the id belongs to, and id is the
// plug-in's identifier in that format.
typedef struct clap_universal_plugin_id
{
    const char* abi;
    const char* id;
} clap_universal_plugin_id_t;

typedef struct clap_preset_discovery_metadata_receiver
{
    // The owner's context; every callback gets the receiver itself, so it reaches this context
    // without globals.
    void* receiver_data;
    void (*on_error) (const struct clap_preset_discovery_metadata_receiver* receiver,
                      int32_t os_error, const char* error_message);
    // Opens a preset named by name and load_key; the add_ and set_ calls that follow describe that
    // preset until the next begin_preset.
    bool (*begin_preset) (const struct clap_preset_discovery_metadata_receiver* receiver,
                          const char* name, const char* load_key);
    void (*add_plugin_id) (const struct clap_preset_discovery_metadata_receiver* receiver,
                           const clap_universal_plugin_id_t* plugin_id);
    void (*set_soundpack_id) (const struct clap_preset_discovery_metadata_receiver* receiver,
                              const char* soundpack_id);
    void (*set_flags) (const struct clap_preset_discovery_metadata_receiver* receiver, uint32_t flags);
    void (*add_creator) (const struct clap_preset_discovery_metadata_receiver* receiver, const char* creator);
    void (*set_description) (const struct clap_preset_discovery_metadata_receiver* receiver,
                             const char* description);
    // Both times are clap_timestamp values, which the soundpack asserts below show to be 8 bytes.
    void (*set_timestamps) (const struct clap_preset_discovery_metadata_receiver* receiver,
                            clap_timestamp creation_time, clap_timestamp modification_time);
    void (*add_feature) (const struct clap_preset_discovery_metadata_receiver* receiver, const char* feature);
    void (*add_extra_info) (const struct clap_preset_discovery_metadata_receiver* receiver,
                            const char* key, const char* value);
} clap_preset_discovery_metadata_receiver_t;

typedef struct clap_preset_discovery_filetype
{
    const char* name;
    const char* description;
    // Lets an indexer match the files at a file location to this type.
    const char* file_extension;
} clap_preset_discovery_filetype_t;

typedef struct clap_preset_discovery_location
{
    // Discovery flag bits for every preset under this location. As a uint32_t it is followed by 4
    // bytes of padding, so name sits at 8.
    uint32_t flags;
    const char* name;
    // One of the location kinds, padded again, so location lands at 24 and the struct ends at 32.
    uint32_t kind;
    const char* location;
} clap_preset_discovery_location_t;

typedef struct clap_preset_discovery_soundpack
{
    // A 64-bit flags field here, unlike the 32-bit one in locations, so id follows at 8 with no
    // padding.
    uint64_t flags;
    const char* id;
    const char* name;
    const char* description;
    const char* homepage_url;
    const char* vendor;
    const char* image_path;
    // The six pointers end at 56, so an offset of 56 and a size of 64 make clap_timestamp 8 bytes.
    clap_timestamp release_timestamp;
} clap_preset_discovery_soundpack_t;

typedef struct clap_preset_discovery_provider_descriptor
{
    // The version and the padding up to pointer alignment take the first 16 bytes, so id sits at
    // 16.
    clap_version_t clap_version;
    const char* id;
    const char* name;
    const char* vendor;
} clap_preset_discovery_provider_descriptor_t;

typedef struct clap_preset_discovery_provider
{
    const clap_preset_discovery_provider_descriptor_t* desc;
    // The provider's own state, read back through the provider pointer that each callback
    // receives.
    void* provider_data;
    // init comes before any other call on the provider and destroy comes last; get_metadata
    // reports the presets at one location to the receiver.
    bool (*init) (const struct clap_preset_discovery_provider* provider);
    void (*destroy) (const struct clap_preset_discovery_provider* provider);
    bool (*get_metadata) (const struct clap_preset_discovery_provider* provider, uint32_t location_kind,
                          const char* location, const clap_preset_discovery_metadata_receiver_t* receiver);
    const void* (*get_extension) (const struct clap_preset_discovery_provider* provider, const char* extension_id);
} clap_preset_discovery_provider_t;

typedef struct clap_preset_discovery_indexer
{
    // The same version-first layout as the descriptor: name at 16, then the vendor, url and
    // version strings, indexer_data at 48 and the four callbacks at 56 to 80.
    clap_version_t clap_version;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    void* indexer_data;
    // The provider calls these to tell the host which filetypes, locations and soundpacks it
    // handles; each returns false when the host refuses the entry.
    bool (*declare_filetype) (const struct clap_preset_discovery_indexer* indexer,
                              const clap_preset_discovery_filetype_t* filetype);
    bool (*declare_location) (const struct clap_preset_discovery_indexer* indexer,
                              const clap_preset_discovery_location_t* location);
    bool (*declare_soundpack) (const struct clap_preset_discovery_indexer* indexer,
                               const clap_preset_discovery_soundpack_t* soundpack);
    const void* (*get_extension) (const struct clap_preset_discovery_indexer* indexer, const char* extension_id);
} clap_preset_discovery_indexer_t;

typedef struct clap_preset_discovery_factory
{
    // count and get_descriptor enumerate providers by index; create takes one descriptor's id and
    // the host's indexer and returns the provider bound to them.
    uint32_t (*count) (const struct clap_preset_discovery_factory* factory);
    const clap_preset_discovery_provider_descriptor_t* (*get_descriptor) (
        const struct clap_preset_discovery_factory* factory, uint32_t index);
    const clap_preset_discovery_provider_t* (*create) (const struct clap_preset_discovery_factory* factory,
                                                       const clap_preset_discovery_indexer_t* indexer,
                                                       const char* provider_id);
} clap_preset_discovery_factory_t;
}

// These hold only where pointers are 8 bytes, clap_id is 4 bytes and bool is 1 byte.
static_assert (sizeof (clap_remote_controls_page_t) == 552);
static_assert (offsetof (clap_remote_controls_page_t, page_id) == 256);
static_assert (offsetof (clap_remote_controls_page_t, page_name) == 260);
static_assert (offsetof (clap_remote_controls_page_t, param_ids) == 516);
static_assert (offsetof (clap_remote_controls_page_t, is_for_preset) == 548);
// Function tables are arrays of pointers: two entries make 16 bytes, with the second at 8.
static_assert (sizeof (clap_plugin_remote_controls_t) == 16 && offsetof (clap_plugin_remote_controls_t, get) == 8);
static_assert (sizeof (clap_host_remote_controls_t) == 16);
static_assert (offsetof (clap_host_remote_controls_t, suggest_page) == 8);

static_assert (sizeof (clap_plugin_preset_load_t) == 8);
static_assert (sizeof (clap_host_preset_load_t) == 16 && offsetof (clap_host_preset_load_t, loaded) == 8);

static_assert (sizeof (clap_universal_plugin_id_t) == 16 && offsetof (clap_universal_plugin_id_t, id) == 8);

// Eleven 8-byte members, receiver_data and ten callbacks, make 88 bytes.
static_assert (sizeof (clap_preset_discovery_metadata_receiver_t) == 88);
static_assert (offsetof (clap_preset_discovery_metadata_receiver_t, on_error) == 8);
static_assert (offsetof (clap_preset_discovery_metadata_receiver_t, begin_preset) == 16);
static_assert (offsetof (clap_preset_discovery_metadata_receiver_t, add_plugin_id) == 24);
static_assert (offsetof (clap_preset_discovery_metadata_receiver_t, set_soundpack_id) == 32);
static_assert (offsetof (clap_preset_discovery_metadata_receiver_t, set_flags) == 40);
static_assert (offsetof (clap_preset_discovery_metadata_receiver_t, add_creator) == 48);
static_assert (offsetof (clap_preset_discovery_metadata_receiver_t, set_description) == 56);
static_assert (offsetof (clap_preset_discovery_metadata_receiver_t, set_timestamps) == 64);
static_assert (offsetof (clap_preset_discovery_metadata_receiver_t, add_feature) == 72);
static_assert (offsetof (clap_preset_discovery_metadata_receiver_t, add_extra_info) == 80);

static_assert (sizeof (clap_preset_discovery_filetype_t) == 24);
static_assert (offsetof (clap_preset_discovery_filetype_t, description) == 8);
static_assert (offsetof (clap_preset_discovery_filetype_t, file_extension) == 16);

static_assert (sizeof (clap_preset_discovery_location_t) == 32);
static_assert (offsetof (clap_preset_discovery_location_t, name) == 8);
static_assert (offsetof (clap_preset_discovery_location_t, kind) == 16);
static_assert (offsetof (clap_preset_discovery_location_t, location) == 24);

static_assert (sizeof (clap_preset_discovery_soundpack_t) == 64);
static_assert (offsetof (clap_preset_discovery_soundpack_t, id) == 8);
static_assert (offsetof (clap_preset_discovery_soundpack_t, image_path) == 48);
static_assert (offsetof (clap_preset_discovery_soundpack_t, release_timestamp) == 56);

// The 16-byte version block plus three pointers: 16 + 3 × 8 = 40.
static_assert (sizeof (clap_preset_discovery_provider_descriptor_t) == 40);
static_assert (offsetof (clap_preset_discovery_provider_descriptor_t, id) == 16);
static_assert (offsetof (clap_preset_discovery_provider_descriptor_t, name) == 24);
static_assert (offsetof (clap_preset_discovery_provider_descriptor_t, vendor) == 32);

// Two data pointers and four callbacks: 6 × 8 = 48.
static_assert (sizeof (clap_preset_discovery_provider_t) == 48);
static_assert (offsetof (clap_preset_discovery_provider_t, provider_data) == 8);
static_assert (offsetof (clap_preset_discovery_provider_t, init) == 16);
static_assert (offsetof (clap_preset_discovery_provider_t, destroy) == 24);
static_assert (offsetof (clap_preset_discovery_provider_t, get_metadata) == 32);
static_assert (offsetof (clap_preset_discovery_provider_t, get_extension) == 40);

// 16 bytes of version, then four strings and indexer_data (5 × 8) and four callbacks (4 × 8): 16 +
// 40 + 32 = 88.
static_assert (sizeof (clap_preset_discovery_indexer_t) == 88);
static_assert (offsetof (clap_preset_discovery_indexer_t, name) == 16);
static_assert (offsetof (clap_preset_discovery_indexer_t, vendor) == 24);
static_assert (offsetof (clap_preset_discovery_indexer_t, url) == 32);
static_assert (offsetof (clap_preset_discovery_indexer_t, version) == 40);
static_assert (offsetof (clap_preset_discovery_indexer_t, indexer_data) == 48);
static_assert (offsetof (clap_preset_discovery_indexer_t, declare_filetype) == 56);
static_assert (offsetof (clap_preset_discovery_indexer_t, declare_location) == 64);
static_assert (offsetof (clap_preset_discovery_indexer_t, declare_soundpack) == 72);
static_assert (offsetof (clap_preset_discovery_indexer_t, get_extension) == 80);

// Three callbacks, 3 × 8 = 24.
static_assert (sizeof (clap_preset_discovery_factory_t) == 24);
static_assert (offsetof (clap_preset_discovery_factory_t, get_descriptor) == 8);
static_assert (offsetof (clap_preset_discovery_factory_t, create) == 16);
