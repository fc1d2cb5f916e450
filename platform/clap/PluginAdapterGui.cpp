// "clap.gui": the adapter's methods behind its record (PluginAdapterEntries.cpp). Every call that touches the
// editor holds the message manager's lock: while our own message thread turns JUCE's loop,
// the host's main thread may only touch components with that thread held (a no-op while the
// host drives the loop, since its main thread is then the message thread).
#include "platform/clap/MessageThreadHeld.h"
#include "platform/clap/PluginAdapter.h"

#include <cstdio>
#include <cstring>

namespace vl::clap
{
namespace
{
    bool isOfferedApi (const char* api)
    {
        const auto* offered = EditorEmbedding::windowApi();
        return api != nullptr && offered != nullptr && std::strcmp (api, offered) == 0;
    }
} // namespace

template <typename Body>
auto PluginAdapter::withEmbedding (const EntryCall& call, Body&& body)
{
    using Result = decltype (body (*editorEmbedding));

    if (editorEmbedding == nullptr)
    {
        call.misuse ("called before create");
        return Result();
    }

    const MessageThreadHeld messageThreadHeld;
    return body (*editorEmbedding);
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
    return isOfferedApi (api) && ! isFloating && processor->hasEditor();
}

bool PluginAdapter::guiGetPreferredApi (const EntryCall& call, const char** api, bool* isFloating)
{
    if (api == nullptr || isFloating == nullptr)
    {
        call.misuse ("null api or floating flag");
        return false;
    }

    if (! processor->hasEditor() || EditorEmbedding::windowApi() == nullptr)
        return false;

    *api = EditorEmbedding::windowApi();
    *isFloating = false;
    return true;
}

bool PluginAdapter::guiCreate (const EntryCall& call, const char* api, bool isFloating)
{
    if (! guiIsApiSupported (api, isFloating))
        return false;

    if (editorEmbedding != nullptr)
    {
        call.misuse ("called while the gui exists");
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

void PluginAdapter::guiDestroy (const EntryCall& call)
{
    withEmbedding (call, [this] (EditorEmbedding&)
    {
        editorEmbedding.reset();

        // Gone, the editor wants no size of the host's any more.
        const std::lock_guard<std::mutex> guard (wantedSizeLock);
        wantedSize.reset();
    });
}

bool PluginAdapter::guiSetScale (double)
{
    // The window follows the X server's scale, as JUCE reads it for every window; the host's
    // scale on top of that would scale it twice.
    return false;
}

bool PluginAdapter::guiGetSize (const EntryCall& call, uint32_t* width, uint32_t* height)
{
    if (width == nullptr || height == nullptr)
    {
        call.misuse ("null width or height");
        return false;
    }

    return withEmbedding (call, [&] (EditorEmbedding& embedding)
    {
        const auto size = embedding.size();
        *width = size.width;
        *height = size.height;
        return true;
    });
}

bool PluginAdapter::guiCanResize (const EntryCall& call)
{
    return withEmbedding (call, [] (EditorEmbedding& embedding) { return embedding.canResize(); });
}

bool PluginAdapter::guiGetResizeHints (const EntryCall& call, clap_gui_resize_hints_t* hints)
{
    if (hints == nullptr)
    {
        call.misuse ("null hints");
        return false;
    }

    return withEmbedding (call, [hints] (EditorEmbedding& embedding)
    {
        const bool resizable = embedding.canResize();
        const auto ratio = aspectRatioHint (embedding.limits().aspectRatio);

        *hints = {};
        hints->can_resize_horizontally = resizable;
        hints->can_resize_vertically = resizable;
        hints->preserve_aspect_ratio = resizable && ratio.width > 0;
        hints->aspect_ratio_width = ratio.width;
        hints->aspect_ratio_height = ratio.height;
        return true;
    });
}

bool PluginAdapter::guiAdjustSize (const EntryCall& call, uint32_t* width, uint32_t* height)
{
    if (width == nullptr || height == nullptr)
    {
        call.misuse ("null width or height");
        return false;
    }

    return withEmbedding (call, [&] (EditorEmbedding& embedding)
    {
        if (! embedding.canResize())
            return false;

        const auto adjusted = embedding.adjust ({ *width, *height });
        *width = adjusted.width;
        *height = adjusted.height;
        return true;
    });
}

bool PluginAdapter::guiSetSize (const EntryCall& call, uint32_t width, uint32_t height)
{
    return withEmbedding (call, [&] (EditorEmbedding& embedding) { return embedding.setSize ({ width, height }); });
}

bool PluginAdapter::guiSetParent (const EntryCall& call, const clap_window_t* window)
{
    if (window == nullptr || ! isOfferedApi (window->api))
    {
        call.misuse (window == nullptr ? "null window" : "not a window of the offered API");
        return false;
    }

    return withEmbedding (call, [this, window] (EditorEmbedding& embedding)
    {
        if (! EditorEmbedding::windowSystemAvailable())
        {
            std::fprintf (stderr, "%s: the editor cannot open: there is no display\n", plugin.desc->name);
            std::fflush (stderr);
            return false;
        }

        return embedding.setParent (EditorEmbedding::nativeHandleOf (*window));
    });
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

bool PluginAdapter::guiShow (const EntryCall& call)
{
    return withEmbedding (call, [] (EditorEmbedding& embedding)
    {
        embedding.setVisible (true);
        return true;
    });
}

bool PluginAdapter::guiHide (const EntryCall& call)
{
    return withEmbedding (call, [] (EditorEmbedding& embedding)
    {
        embedding.setVisible (false);
        return true;
    });
}
} // namespace vl::clap
