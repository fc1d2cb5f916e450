#include "platform/system/X11WraithKeySource.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdint>
#include <dlfcn.h>

namespace
{
constexpr KeySym arrowKeys[4] = { XK_Up, XK_Down, XK_Left, XK_Right };
} // namespace

/** libX11, loaded at run time, and the game's own connection to the display. */
struct X11WraithKeySource::Connection
{
    explicit Connection (const char* displayName)
    {
        library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (library == nullptr || ! bind())
            return;
        display = openDisplay (displayName);
        if (display != nullptr)
            lookUpArrowKeys();
    }

    ~Connection()
    {
        if (display != nullptr)
            closeDisplay (display);
        if (library != nullptr)
            dlclose (library);
    }

    template <typename Function>
    bool bindOne (Function& f, const char* name)
    {
        f = reinterpret_cast<Function> (dlsym (library, name));
        return f != nullptr;
    }

    bool bind()
    {
        return bindOne (openDisplay, "XOpenDisplay") && bindOne (closeDisplay, "XCloseDisplay")
               && bindOne (queryKeymap, "XQueryKeymap") && bindOne (keysymToKeycode, "XKeysymToKeycode")
               && bindOne (eventsQueued, "XEventsQueued") && bindOne (nextEvent, "XNextEvent")
               && bindOne (refreshKeyboardMapping, "XRefreshKeyboardMapping")
               && bindOne (getWindowAttributes, "XGetWindowAttributes");
    }

    void lookUpArrowKeys()
    {
        for (int i = 0; i < 4; ++i)
            arrowCodes[i] = keysymToKeycode (display, arrowKeys[i]);
    }

    /** The server sends every client the keyboard's mapping changes, and nothing else reads
        this connection's queue: take them here, so the queue stays empty and the arrows keep
        their key codes when the user switches layouts. */
    void takeMappingChanges()
    {
        while (eventsQueued (display, QueuedAlready) > 0)
        {
            XEvent event;
            nextEvent (display, &event);
            if (event.type == MappingNotify)
            {
                refreshKeyboardMapping (&event.xmapping);
                lookUpArrowKeys();
            }
        }
    }

    WraithArrows poll()
    {
        char keys[32] {};
        queryKeymap (display, keys);
        takeMappingChanges();

        bool down[4] {};
        for (int i = 0; i < 4; ++i)
        {
            const unsigned code = arrowCodes[i];
            down[i] = code != 0 && (static_cast<unsigned char> (keys[code >> 3]) & (1u << (code & 7))) != 0;
        }
        return { down[0], down[1], down[2], down[3] };
    }

    void* library = nullptr;
    Display* display = nullptr;
    KeyCode arrowCodes[4] {};

    Display* (*openDisplay) (const char*) = nullptr;
    int (*closeDisplay) (Display*) = nullptr;
    int (*queryKeymap) (Display*, char[32]) = nullptr;
    KeyCode (*keysymToKeycode) (Display*, KeySym) = nullptr;
    int (*eventsQueued) (Display*, int) = nullptr;
    int (*nextEvent) (Display*, XEvent*) = nullptr;
    int (*refreshKeyboardMapping) (XMappingEvent*) = nullptr;
    Status (*getWindowAttributes) (Display*, Window, XWindowAttributes*) = nullptr;
};

X11WraithKeySource::X11WraithKeySource (const char* displayName)
    : connection (std::make_unique<Connection> (displayName))
{
}

X11WraithKeySource::~X11WraithKeySource() = default;

bool X11WraithKeySource::isConnected() const noexcept
{
    return connection->display != nullptr;
}

WraithArrows X11WraithKeySource::pollArrows()
{
    return isConnected() ? connection->poll() : WraithArrows {};
}

bool X11WraithKeySource::isViewable (void* nativeWindow)
{
    if (! isConnected() || nativeWindow == nullptr)
        return true;

    XWindowAttributes attributes {};
    const auto window = static_cast<Window> (reinterpret_cast<std::uintptr_t> (nativeWindow));
    if (connection->getWindowAttributes (connection->display, window, &attributes) == 0)
        return true;
    return attributes.map_state == IsViewable;
}

std::unique_ptr<vl::system::DesktopKeys> vl::system::openDesktopKeys()
{
    auto x11 = std::make_unique<X11WraithKeySource>();
    return x11->isConnected() ? std::move (x11) : nullptr;
}
