/*
 * Embeds a plug-in's editor into a new X11 window through the plug-in's clap.gui functions, and
 * takes it down again. Opening stops at the first call that fails and keeps what the plug-in
 * reported in opened. Closing hides and destroys the editor before removing its window.
 */
#include "tools/host/EditorWindow.h"

namespace ombrex::host
{
bool openEditorWindow (const clap_plugin_gui_t& gui, const clap_plugin_t* p, X11Host& x, unsigned long& window,
                       OpenedEditor& opened, std::string& error)
{
    if (! gui.is_api_supported (p, CLAP_WINDOW_API_X11, false) || ! gui.get_preferred_api (p, &opened.api, &opened.floating))
    {
        error = "the plug-in cannot embed its editor into an X11 window";
        return false;
    }
    if (! gui.create (p, CLAP_WINDOW_API_X11, false))
    {
        error = "gui create returned false";
        return false;
    }
    // A false answer from set_scale is only recorded and does not count as a failure.
    opened.scaled = gui.set_scale (p, 1.0);

    if (! gui.get_size (p, &opened.width, &opened.height) || opened.width == 0 || opened.height == 0)
    {
        error = "gui get_size gave no size";
        return false;
    }
    opened.hinted = gui.get_resize_hints (p, &opened.hints);

    // The window is made at the size the editor reported, before the editor is parented into it.
    window = x.createWindow (opened.width, opened.height);
    clap_window_t parent {};
    parent.api = CLAP_WINDOW_API_X11;
    parent.x11 = window;
    if (! gui.set_parent (p, &parent))
    {
        error = "gui set_parent returned false";
        return false;
    }
    if (! gui.show (p))
    {
        error = "gui show returned false";
        return false;
    }
    return true;
}

void closeEditorWindow (const clap_plugin_gui_t& gui, const clap_plugin_t* p, X11Host& x, unsigned long& window)
{
    gui.hide (p);
    gui.destroy (p);
    x.destroy (window);
    // Zero marks that no window is open.
    window = 0;
}
} // namespace ombrex::host
