// "clap.gui": the C record, and the adapter's methods behind it. Every call that touches the
// editor holds the message manager's lock: while our own message thread turns JUCE's loop,
// the host's main thread may only touch components with that thread held (a no-op while the
// host drives the loop, since its main thread is then the message thread).
#include "platform/clap/HostMisuse.h"
#include "platform/clap/MessageThreadHeld.h"
#include "platform/clap/PluginAdapter.h"
#include "platform/clap/Trampoline.h"

#include <cstdio>
#include <cstring>

namespace vl::clap
{
namespace
{
    bool isX11 (const char* api)
    {
        const auto* offered = EditorEmbedding::windowApi();
        return api != nullptr && offered != nullptr && std::strcmp (api, offered) == 0;
    }
} // namespace

struct GuiCalls
{
    static constexpr clap_plugin_gui_t record {
        [] (const clap_plugin_t* p, const char* api, bool isFloating)
        { return forwardCall (p, "gui is_api_supported", false, [&] (PluginAdapter& a) { return a.guiIsApiSupported (api, isFloating); }); },
        [] (const clap_plugin_t* p, const char** api, bool* isFloating)
        { return forwardCall (p, "gui get_preferred_api", false, [&] (PluginAdapter& a) { return a.guiGetPreferredApi (api, isFloating); }); },
        [] (const clap_plugin_t* p, const char* api, bool isFloating)
        { return forwardCall (p, "gui create", false, [&] (PluginAdapter& a) { return a.guiCreate (api, isFloating); }); },
        [] (const clap_plugin_t* p)
        { forwardCall (p, "gui destroy", [] (PluginAdapter& a) { a.guiDestroy(); }); },
        [] (const clap_plugin_t* p, double scale)
        { return forwardCall (p, "gui set_scale", false, [&] (PluginAdapter& a) { return a.guiSetScale (scale); }); },
        [] (const clap_plugin_t* p, uint32_t* width, uint32_t* height)
        { return forwardCall (p, "gui get_size", false, [&] (PluginAdapter& a) { return a.guiGetSize (width, height); }); },
        [] (const clap_plugin_t* p)
        { return forwardCall (p, "gui can_resize", false, [] (PluginAdapter& a) { return a.guiCanResize(); }); },
        [] (const clap_plugin_t* p, clap_gui_resize_hints_t* hints)
        { return forwardCall (p, "gui get_resize_hints", false, [&] (PluginAdapter& a) { return a.guiGetResizeHints (hints); }); },
        [] (const clap_plugin_t* p, uint32_t* width, uint32_t* height)
        { return forwardCall (p, "gui adjust_size", false, [&] (PluginAdapter& a) { return a.guiAdjustSize (width, height); }); },
        [] (const clap_plugin_t* p, uint32_t width, uint32_t height)
        { return forwardCall (p, "gui set_size", false, [&] (PluginAdapter& a) { return a.guiSetSize (width, height); }); },
        [] (const clap_plugin_t* p, const clap_window_t* window)
        { return forwardCall (p, "gui set_parent", false, [&] (PluginAdapter& a) { return a.guiSetParent (window); }); },
        [] (const clap_plugin_t* p, const clap_window_t* window)
        { return forwardCall (p, "gui set_transient", false, [&] (PluginAdapter& a) { return a.guiSetTransient (window); }); },
        [] (const clap_plugin_t* p, const char* title)
        { forwardCall (p, "gui suggest_title", [&] (PluginAdapter& a) { a.guiSuggestTitle (title); }); },
        [] (const clap_plugin_t* p)
        { return forwardCall (p, "gui show", false, [] (PluginAdapter& a) { return a.guiShow(); }); },
        [] (const clap_plugin_t* p)
        { return forwardCall (p, "gui hide", false, [] (PluginAdapter& a) { return a.guiHide(); }); },
    };
};

const clap_plugin_gui_t* PluginAdapter::guiRecord()
{
    return &GuiCalls::record;
}

EditorEmbedding* PluginAdapter::embeddingFor (const char* call)
{
    if (editorEmbedding == nullptr)
        reportHostMisuse (call, "called before create");

    return editorEmbedding.get();
}

EditorEmbedding::ResizeAnswer PluginAdapter::requestHostResize (EditorSize size, EditorEmbedding::LateAnswer later)
{
    using Answer = EditorEmbedding::ResizeAnswer;
    const auto* gui = hostExtensions.gui;

    if (gui == nullptr || gui->request_resize == nullptr)
        return Answer::refused;

    // The host's main thread asks in its next callback, for the latest size wanted by then.
    // Our own message thread must not wait for the host, whose main thread may meanwhile call
    // us, and every such call needs the message thread; and a drag's many steps cost a host
    // that turns our loop one request a callback, not one a step.
    {
        const std::lock_guard<std::mutex> guard (wantedSizeLock);
        wantedSize = WantedSize { size, std::move (later) };
    }

    requestMainThreadCallback();
    return Answer::later;
}

void PluginAdapter::askForWantedSize()
{
    std::optional<WantedSize> wanted;
    {
        const std::lock_guard<std::mutex> guard (wantedSizeLock);
        wanted.swap (wantedSize);
    }

    if (! wanted.has_value())
        return;

    const auto* gui = hostExtensions.gui;
    wanted->answer (gui->request_resize (&host, wanted->size.width, wanted->size.height));
}

//==============================================================================
bool PluginAdapter::guiIsApiSupported (const char* api, bool isFloating)
{
    // Embedded only: a floating window of our own is refused.
    return isX11 (api) && ! isFloating && processor->hasEditor();
}

bool PluginAdapter::guiGetPreferredApi (const char** api, bool* isFloating)
{
    if (api == nullptr || isFloating == nullptr)
    {
        reportHostMisuse ("gui get_preferred_api", "null api or floating flag");
        return false;
    }

    if (! processor->hasEditor() || EditorEmbedding::windowApi() == nullptr)
        return false;

    *api = EditorEmbedding::windowApi();
    *isFloating = false;
    return true;
}

bool PluginAdapter::guiCreate (const char* api, bool isFloating)
{
    if (! guiIsApiSupported (api, isFloating))
        return false;

    if (editorEmbedding != nullptr)
    {
        reportHostMisuse ("gui create", "called while the gui exists");
        return false;
    }

    // A host that can drive the loop does so before the editor's window opens; taking
    // over waits for our own thread, so not with the message thread held.
    attachToLoop();

    const MessageThreadHeld messageThreadHeld;
    editorEmbedding = EditorEmbedding::create (*processor, [this] (EditorSize size, EditorEmbedding::LateAnswer later)
                                               { return requestHostResize (size, std::move (later)); });
    return editorEmbedding != nullptr;
}

void PluginAdapter::guiDestroy()
{
    if (embeddingFor ("gui destroy") == nullptr)
        return;

    const MessageThreadHeld messageThreadHeld;
    editorEmbedding.reset();

    // Gone, the editor wants no size of the host's any more.
    const std::lock_guard<std::mutex> guard (wantedSizeLock);
    wantedSize.reset();
}

bool PluginAdapter::guiSetScale (double)
{
    // The window follows the X server's scale, as JUCE reads it for every window; the host's
    // scale on top of that would scale it twice.
    return false;
}

bool PluginAdapter::guiGetSize (uint32_t* width, uint32_t* height)
{
    if (width == nullptr || height == nullptr)
    {
        reportHostMisuse ("gui get_size", "null width or height");
        return false;
    }

    auto* embedding = embeddingFor ("gui get_size");

    if (embedding == nullptr)
        return false;

    const MessageThreadHeld messageThreadHeld;
    const auto size = embedding->size();
    *width = size.width;
    *height = size.height;
    return true;
}

bool PluginAdapter::guiCanResize()
{
    auto* embedding = embeddingFor ("gui can_resize");

    if (embedding == nullptr)
        return false;

    const MessageThreadHeld messageThreadHeld;
    return embedding->canResize();
}

bool PluginAdapter::guiGetResizeHints (clap_gui_resize_hints_t* hints)
{
    if (hints == nullptr)
    {
        reportHostMisuse ("gui get_resize_hints", "null hints");
        return false;
    }

    auto* embedding = embeddingFor ("gui get_resize_hints");

    if (embedding == nullptr)
        return false;

    const MessageThreadHeld messageThreadHeld;
    const bool resizable = embedding->canResize();
    const auto ratio = aspectRatioHint (embedding->limits().aspectRatio);

    *hints = {};
    hints->can_resize_horizontally = resizable;
    hints->can_resize_vertically = resizable;
    hints->preserve_aspect_ratio = resizable && ratio.width > 0;
    hints->aspect_ratio_width = ratio.width;
    hints->aspect_ratio_height = ratio.height;
    return true;
}

bool PluginAdapter::guiAdjustSize (uint32_t* width, uint32_t* height)
{
    if (width == nullptr || height == nullptr)
    {
        reportHostMisuse ("gui adjust_size", "null width or height");
        return false;
    }

    auto* embedding = embeddingFor ("gui adjust_size");

    if (embedding == nullptr)
        return false;

    const MessageThreadHeld messageThreadHeld;

    if (! embedding->canResize())
        return false;

    const auto adjusted = embedding->adjust ({ *width, *height });
    *width = adjusted.width;
    *height = adjusted.height;
    return true;
}

bool PluginAdapter::guiSetSize (uint32_t width, uint32_t height)
{
    auto* embedding = embeddingFor ("gui set_size");

    if (embedding == nullptr)
        return false;

    const MessageThreadHeld messageThreadHeld;
    return embedding->setSize ({ width, height });
}

bool PluginAdapter::guiSetParent (const clap_window_t* window)
{
    if (window == nullptr || ! isX11 (window->api))
    {
        reportHostMisuse ("gui set_parent", window == nullptr ? "null window" : "not an X11 window");
        return false;
    }

    auto* embedding = embeddingFor ("gui set_parent");

    if (embedding == nullptr)
        return false;

    const MessageThreadHeld messageThreadHeld;

    if (! EditorEmbedding::windowSystemAvailable())
    {
        std::fprintf (stderr, "%s: the editor cannot open: there is no X display\n", plugin.desc->name);
        std::fflush (stderr);
        return false;
    }

    return embedding->setParent (window->x11);
}

bool PluginAdapter::guiSetTransient (const clap_window_t*)
{
    // Only floating windows have one, and they are refused.
    return false;
}

void PluginAdapter::guiSuggestTitle (const char*)
{
    // Only floating windows have a title of their own.
}

bool PluginAdapter::guiShow()
{
    auto* embedding = embeddingFor ("gui show");

    if (embedding == nullptr)
        return false;

    const MessageThreadHeld messageThreadHeld;
    embedding->setVisible (true);
    return true;
}

bool PluginAdapter::guiHide()
{
    auto* embedding = embeddingFor ("gui hide");

    if (embedding == nullptr)
        return false;

    const MessageThreadHeld messageThreadHeld;
    embedding->setVisible (false);
    return true;
}
} // namespace vl::clap
