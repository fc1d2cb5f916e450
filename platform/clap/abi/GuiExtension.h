/*
 * Declares the "clap.gui" tables: the window API name strings, a window record that pairs one of
 * those names with a native handle, the resize hints, and the function tables through which the
 * host drives the plug-in's editor and the plug-in asks the host for resizes, showing and hiding.
 * The static asserts fix each offset, so the 15-pointer plug-in table is 120 bytes and the
 * 5-pointer host table is 40.
 */
#pragma once

// C declarations of the CLAP 1.2.7 "clap.gui" extension.

#include "platform/clap/abi/Core.h"

extern "C"
{
static const char CLAP_EXT_GUI[] = "clap.gui";
// Window API names. clap_window::api carries one of them and says which member of the union holds
// the handle.
static const char CLAP_WINDOW_API_WIN32[] = "win32";
static const char CLAP_WINDOW_API_COCOA[] = "cocoa";
static const char CLAP_WINDOW_API_X11[] = "x11";
static const char CLAP_WINDOW_API_WAYLAND[] = "wayland";

typedef void* clap_hwnd;
typedef void* clap_nsview;
// The win32 and cocoa handles are pointers, while x11 is an unsigned long, the type Xlib uses for
// window ids. All three are 8 bytes on the 64-bit targets the asserts require.
typedef unsigned long clap_xwnd;

// api at 0 and an anonymous union of pointer-sized members at 8, for 16 bytes. Reading a member
// other than the one api names reinterprets the same 8 bytes.
typedef struct clap_window
{
    const char* api;
    union
    {
        clap_nsview cocoa;
        clap_xwnd x11;
        clap_hwnd win32;
        void* ptr;
    };
} clap_window_t;

// Three bools at 0, 1 and 2, one byte of padding, then the two uint32_t at 4 and 8, for 12 bytes.
// A 16:9 editor, for example, sets preserve_aspect_ratio with width 16 and height 9.
typedef struct clap_gui_resize_hints
{
    bool can_resize_horizontally;
    bool can_resize_vertically;
    bool preserve_aspect_ratio;
    uint32_t aspect_ratio_width;
    uint32_t aspect_ratio_height;
} clap_gui_resize_hints_t;

typedef struct clap_plugin_gui
{
    bool (*is_api_supported) (const clap_plugin_t* plugin, const char* api, bool is_floating);
    // Results come back through the out pointers, and the bool says whether they were written.
    bool (*get_preferred_api) (const clap_plugin_t* plugin, const char** api, bool* is_floating);
    bool (*create) (const clap_plugin_t* plugin, const char* api, bool is_floating);
    void (*destroy) (const clap_plugin_t* plugin);
    bool (*set_scale) (const clap_plugin_t* plugin, double scale);
    // The size comes back through out pointers. adjust_size, below, reads the pair and rewrites it
    // in place.
    bool (*get_size) (const clap_plugin_t* plugin, uint32_t* width, uint32_t* height);
    bool (*can_resize) (const clap_plugin_t* plugin);
    bool (*get_resize_hints) (const clap_plugin_t* plugin, clap_gui_resize_hints_t* hints);
    bool (*adjust_size) (const clap_plugin_t* plugin, uint32_t* width, uint32_t* height);
    bool (*set_size) (const clap_plugin_t* plugin, uint32_t width, uint32_t height);
    // set_parent and set_transient both take a window record whose api string selects the union
    // member to use.
    bool (*set_parent) (const clap_plugin_t* plugin, const clap_window_t* window);
    bool (*set_transient) (const clap_plugin_t* plugin, const clap_window_t* window);
    void (*suggest_title) (const clap_plugin_t* plugin, const char* title);
    bool (*show) (const clap_plugin_t* plugin);
    bool (*hide) (const clap_plugin_t* plugin);
} clap_plugin_gui_t;

// Requests from the plug-in to the host. request_resize passes the new width and height by value
// and gets a bool answer.
typedef struct clap_host_gui
{
    void (*resize_hints_changed) (const clap_host_t* host);
    bool (*request_resize) (const clap_host_t* host, uint32_t width, uint32_t height);
    bool (*request_show) (const clap_host_t* host);
    bool (*request_hide) (const clap_host_t* host);
    void (*closed) (const clap_host_t* host, bool was_destroyed);
} clap_host_gui_t;
}

// The union must sit at 8 behind the 8-byte api pointer. A 32-bit build, where the pointers are 4
// bytes, fails here.
static_assert (sizeof (clap_window_t) == 16 && offsetof (clap_window_t, x11) == 8);
static_assert (sizeof (clap_gui_resize_hints_t) == 12);
static_assert (offsetof (clap_gui_resize_hints_t, preserve_aspect_ratio) == 2);
static_assert (offsetof (clap_gui_resize_hints_t, aspect_ratio_width) == 4);
static_assert (offsetof (clap_gui_resize_hints_t, aspect_ratio_height) == 8);

static_assert (sizeof (clap_plugin_gui_t) == 120);
static_assert (offsetof (clap_plugin_gui_t, get_preferred_api) == 8);
static_assert (offsetof (clap_plugin_gui_t, create) == 16);
static_assert (offsetof (clap_plugin_gui_t, destroy) == 24);
static_assert (offsetof (clap_plugin_gui_t, set_scale) == 32);
static_assert (offsetof (clap_plugin_gui_t, get_size) == 40);
static_assert (offsetof (clap_plugin_gui_t, can_resize) == 48);
static_assert (offsetof (clap_plugin_gui_t, get_resize_hints) == 56);
static_assert (offsetof (clap_plugin_gui_t, adjust_size) == 64);
static_assert (offsetof (clap_plugin_gui_t, set_size) == 72);
static_assert (offsetof (clap_plugin_gui_t, set_parent) == 80);
static_assert (offsetof (clap_plugin_gui_t, set_transient) == 88);
static_assert (offsetof (clap_plugin_gui_t, suggest_title) == 96);
static_assert (offsetof (clap_plugin_gui_t, show) == 104);
static_assert (offsetof (clap_plugin_gui_t, hide) == 112);

static_assert (sizeof (clap_host_gui_t) == 40);
static_assert (offsetof (clap_host_gui_t, request_resize) == 8);
static_assert (offsetof (clap_host_gui_t, request_show) == 16);
static_assert (offsetof (clap_host_gui_t, request_hide) == 24);
static_assert (offsetof (clap_host_gui_t, closed) == 32);
