#pragma once

#include "platform/clap/abi/Clap.h"
#include "tools/host/X11Host.h"

#include <cstdint>
#include <string>

namespace ombrex::host
{
/** What a plug-in told the host while its editor was put into a window. */
struct OpenedEditor
{
    const char* api = nullptr;
    bool floating = true;
    bool scaled = false;
    uint32_t width = 0, height = 0;
    bool hinted = false;
    clap_gui_resize_hints_t hints {};
};

/** The "clap.gui" steps that embed a plug-in's editor into a new top-level window of the
    host's: is_api_supported, get_preferred_api, create, set_scale, get_size,
    get_resize_hints, the window at that size, set_parent and show. False with `error` set
    when a step fails; a window once made is in `window` either way. */
bool openEditorWindow (const clap_plugin_gui_t& gui, const clap_plugin_t* plugin, X11Host& x, unsigned long& window,
                       OpenedEditor& opened, std::string& error);

/** hide, destroy, and the window goes. */
void closeEditorWindow (const clap_plugin_gui_t& gui, const clap_plugin_t* plugin, X11Host& x, unsigned long& window);
} // namespace ombrex::host
