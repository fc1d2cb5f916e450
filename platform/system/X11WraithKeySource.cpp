/*
 * Reads which arrow keys are held from the X server's keymap, over a display connection of its own
 * opened through libX11 loaded at run time. The Connection opens the display and maps the four
 * arrow keysyms to key codes. Each poll reads the keymap, then drains the event queue so that
 * keyboard mapping changes refresh those codes. Every public call checks isConnected first, and
 * openDesktopKeys hands out a source only when the display opened.
 */
#include "platform/system/X11WraithKeySource.h"

#include "platform/x11/X11Library.h"

#include <X11/keysym.h>

#include <cstdint>

namespace
{
constexpr KeySym arrowKeys[4] = { XK_Up, XK_Down, XK_Left, XK_Right };
} // namespace

/** The game's own connection to the display, through libX11 loaded at run time. */
struct X11WraithKeySource::Connection
{
    explicit Connection (const char* displayName)
    {
        x = vl::x11::X11Library::load();
        // Without libX11 the display stays null, so the source reports itself unconnected.
        if (x == nullptr)
            return;
        display = x->openDisplay (displayName);
        if (display != nullptr)
            lookUpArrowKeys();
    }

    ~Connection()
    {
        if (display != nullptr)
            x->closeDisplay (display);
    }

    void lookUpArrowKeys()
    {
        for (int i = 0; i < 4; ++i)
            arrowCodes[i] = x->keysymToKeycode (display, arrowKeys[i]);
    }

    /** The server sends every client the keyboard's mapping changes, and nothing else reads
        this connection's queue: take them here, so the queue stays empty and the arrows keep
        their key codes when the user switches layouts. */
    void takeMappingChanges()
    {
        while (x->eventsQueued (display, QueuedAlready) > 0)
        {
            XEvent event;
            x->nextEvent (display, &event);
            if (event.type == MappingNotify)
            {
                x->refreshKeyboardMapping (&event.xmapping);
                lookUpArrowKeys();
            }
        }
    }

    WraithArrows poll()
    {
        char keys[32] {};
        x->queryKeymap (display, keys);
        takeMappingChanges();

        bool down[4] {};
        for (int i = 0; i < 4; ++i)
        {
            const unsigned code = arrowCodes[i];
            // The keymap holds one bit per key code, eight to a byte. Code 113 is bit 1 of byte 14
            // (113 >> 3 = 14, 113 & 7 = 1). A zero code means no key carries that keysym, so the
            // arrow reads as not held.
            down[i] = code != 0 && (static_cast<unsigned char> (keys[code >> 3]) & (1u << (code & 7))) != 0;
        }
        return { down[0], down[1], down[2], down[3] };
    }

    const vl::x11::X11Library* x = nullptr;
    Display* display = nullptr;
    KeyCode arrowCodes[4] {};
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
    // With no connection or no window, or when the attribute query fails, the answer defaults to
    // viewable.
    if (! isConnected() || nativeWindow == nullptr)
        return true;

    XWindowAttributes attributes {};
    // An X Window is an integer id, and the native handle carries it as a pointer-sized value.
    const auto window = static_cast<Window> (reinterpret_cast<std::uintptr_t> (nativeWindow));
    if (connection->x->getWindowAttributes (connection->display, window, &attributes) == 0)
        return true;
    return attributes.map_state == IsViewable;
}

std::unique_ptr<vl::system::DesktopKeys> vl::system::openDesktopKeys()
{
    auto x11 = std::make_unique<X11WraithKeySource>();
    return x11->isConnected() ? std::move (x11) : nullptr;
}
