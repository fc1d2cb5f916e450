/*
 * Drives an X display through Xlib for a test host. Each object owns one connection and makes
 * plain top-level windows for editors to be parented into. It queries the window tree and
 * geometry, captures window pixels as packed RGB, and fakes pointer and key input through XTest.
 * Each call that changes windows or input ends with sync(), so the server has applied the request,
 * and reported any error to the counter, before the caller checks anything. The error handler and
 * its counter are process-wide. Each object records the counter's value when it is built and
 * reports only the increase since then.
 */
#include "tools/host/X11Host.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <atomic>

namespace ombrex::host
{
namespace
{
// Xlib has one handler for the process; each connection counts from where it opened.
std::atomic<int> errors { 0 };

// Replaces Xlib's default handler, which ends the process, so an X error only increments the count
// and execution continues.
int countError (Display*, XErrorEvent*)
{
    ++errors;
    return 0;
}

Display* dpy (void* d) { return static_cast<Display*> (d); }

// The atoms a desktop's window manager has made by the time a host runs. A bare X server
// lacks them, and toolkits that only look atoms up would then name atom 0 in their requests.
const char* const windowManagerAtoms[] = {
    "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_PING",
    "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_FULLSCREEN",
    "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_WM_WINDOW_TYPE_TOOLTIP", "_NET_WM_WINDOW_TYPE_POPUP_MENU", "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_NAME",
    "_NET_WM_ICON", "_NET_WM_PID", "_NET_ACTIVE_WINDOW", "_NET_FRAME_EXTENTS", "_NET_REQUEST_FRAME_EXTENTS",
    "_NET_SUPPORTED", "_NET_WM_MOVERESIZE", "_NET_WM_USER_TIME", "_MOTIF_WM_HINTS", "_XEMBED", "_XEMBED_INFO",
    "UTF8_STRING", "XdndAware", "XdndEnter", "XdndLeave", "XdndPosition", "XdndStatus", "XdndDrop", "XdndFinished",
    "XdndSelection", "XdndTypeList", "XdndActionList", "XdndActionCopy", "XdndActionPrivate", "CLIPBOARD", "TARGETS",
};

// Returns the index of the lowest set bit, which is the shift that brings a colour field down to
// bit 0. For example, 0xff00 gives 8, and a mask of 0 gives 0.
int shiftOf (unsigned long mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0)
        mask >>= 1, ++shift;
    return shift;
}
} // namespace

std::unique_ptr<X11Host> X11Host::open (std::string& error, bool desktopAtoms)
{
    auto* d = XOpenDisplay (nullptr);
    if (d == nullptr)
    {
        error = "cannot open the X display (is DISPLAY set? run under xvfb-run)";
        return nullptr;
    }
    // This is set on every open; the handler and counter are shared by all connections in the
    // process.
    XSetErrorHandler (countError);
    if (desktopAtoms)
        for (const char* name : windowManagerAtoms)
            XInternAtom (d, name, False);
    return std::unique_ptr<X11Host> (new X11Host (d));
}

// The counter's value at this point is the baseline that errorCount subtracts.
X11Host::X11Host (void* d) : display (d), errorsBefore (errors.load()) {}

X11Host::~X11Host()
{
    XCloseDisplay (dpy (display));
}

unsigned long X11Host::createWindow (uint32_t width, uint32_t height)
{
    auto* d = dpy (display);
    // Zero sizes become 1, because X refuses windows with a zero dimension. The border width and
    // border colour are 0.
    const auto window = XCreateSimpleWindow (d, DefaultRootWindow (d), 0, 0, width > 0 ? width : 1, height > 0 ? height : 1,
                                             0, 0, windowBackground);
    XMapWindow (d, window);
    sync();
    return window;
}

void X11Host::resize (unsigned long window, uint32_t width, uint32_t height)
{
    XResizeWindow (dpy (display), window, width > 0 ? width : 1, height > 0 ? height : 1);
    sync();
}

void X11Host::move (unsigned long window, int x, int y)
{
    XMoveWindow (dpy (display), (Window) window, x, y);
    sync();
}

void X11Host::destroy (unsigned long window)
{
    XDestroyWindow (dpy (display), window);
    sync();
}

std::vector<unsigned long> X11Host::children (unsigned long window) const
{
    Window root = 0, parent = 0, *kids = nullptr;
    unsigned int count = 0;
    std::vector<unsigned long> out;
    // On failure nothing is copied; the list is freed whenever Xlib returned one.
    if (XQueryTree (dpy (display), window, &root, &parent, &kids, &count) != 0)
        out.assign (kids, kids + count);
    if (kids != nullptr)
        XFree (kids);
    return out;
}

std::optional<X11Host::Geometry> X11Host::geometry (unsigned long window) const
{
    XWindowAttributes attributes {};
    // A zero result means the server could not answer, for example for a window that is gone; that
    // error also reaches countError.
    if (XGetWindowAttributes (dpy (display), window, &attributes) == 0)
        return std::nullopt;
    Geometry g;
    g.x = attributes.x;
    g.y = attributes.y;
    g.width = uint32_t (attributes.width);
    g.height = uint32_t (attributes.height);
    // IsViewable holds only when the window and all its ancestors are mapped.
    g.viewable = attributes.map_state == IsViewable;
    return g;
}

bool X11Host::capture (unsigned long window, RgbImage& image, std::string& error) const
{
    const auto g = geometry (window);
    if (! g || g->width == 0 || g->height == 0)
    {
        error = "the window to capture is gone";
        return false;
    }
    // The server reads the picture from the screen: all of the window must be on it.
    Window child = 0;
    int screenX = 0, screenY = 0;
    auto* d = dpy (display);
    // Gets the window's origin in root coordinates, which the on-screen test below needs.
    XTranslateCoordinates (d, window, DefaultRootWindow (d), 0, 0, &screenX, &screenY, &child);
    const int screenWidth = DisplayWidth (d, DefaultScreen (d)), screenHeight = DisplayHeight (d, DefaultScreen (d));
    if (screenX < 0 || screenY < 0 || screenX + int (g->width) > screenWidth || screenY + int (g->height) > screenHeight)
    {
        error = "the window (" + std::to_string (g->width) + "x" + std::to_string (g->height)
                + ") does not fit on the screen (" + std::to_string (screenWidth) + "x" + std::to_string (screenHeight)
                + "); give the X server a larger one";
        return false;
    }
    auto* picture = XGetImage (d, window, 0, 0, g->width, g->height, AllPlanes, ZPixmap);
    if (picture == nullptr)
    {
        error = "the X server gave no picture of the window";
        return false;
    }
    const int shifts[] = { shiftOf (picture->red_mask), shiftOf (picture->green_mask), shiftOf (picture->blue_mask) };
    const unsigned long masks[] = { picture->red_mask, picture->green_mask, picture->blue_mask };
    image.width = picture->width;
    image.height = picture->height;
    // Pixels are packed three bytes each in red, green, blue order, with rows top-down and no
    // padding.
    image.rgb.resize (size_t (image.width) * size_t (image.height) * 3);
    auto* out = image.rgb.data();
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
        {
            const auto pixel = XGetPixel (picture, x, y);
            for (int c = 0; c < 3; ++c)
            {
                // Each field is scaled to 0..255 by its largest value. For example, a 6-bit green
                // mask 0x7e0 has shift 5 and top 63, so a field of 63 gives 255 and 32 gives
                // 32*255/63 = 129.
                const auto top = masks[c] >> shifts[c];
                *out++ = uint8_t (top == 0 ? 0 : ((pixel & masks[c]) >> shifts[c]) * 255 / top);
            }
        }
    XDestroyImage (picture);
    return true;
}

bool X11Host::canMovePointer() const
{
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    return XTestQueryExtension (dpy (display), &eventBase, &errorBase, &major, &minor) != 0;
}

void X11Host::movePointer (int screenX, int screenY)
{
    XTestFakeMotionEvent (dpy (display), DefaultScreen (dpy (display)), screenX, screenY, CurrentTime);
    sync();
}

void X11Host::setButton (bool pressed)
{
    // Button 1 is pressed or released at the pointer's current position.
    XTestFakeButtonEvent (dpy (display), 1, pressed ? True : False, CurrentTime);
    sync();
}

bool X11Host::pressKey (const std::string& keysymName)
{
    auto* d = dpy (display);
    const auto keysym = XStringToKeysym (keysymName.c_str());
    // A keycode of 0 also covers a keysym that the current keyboard mapping has no key for.
    const auto keycode = keysym == NoSymbol ? 0 : XKeysymToKeycode (d, keysym);
    if (keycode == 0)
        return false;
    // Press and release are sent as a pair, so no key stays held after the call.
    XTestFakeKeyEvent (d, keycode, True, CurrentTime);
    XTestFakeKeyEvent (d, keycode, False, CurrentTime);
    sync();
    return true;
}

void X11Host::focus (unsigned long window)
{
    // If the window later becomes unviewable, the focus reverts to its parent.
    XSetInputFocus (dpy (display), (Window) window, RevertToParent, CurrentTime);
    sync();
}

void X11Host::sync()
{
    auto* d = dpy (display);
    // XSync waits until the server has handled everything sent. Every event then queued is read
    // and dropped, because this host acts on none of them.
    XSync (d, False);
    XEvent event;
    while (XPending (d) > 0)
        XNextEvent (d, &event);
}

int X11Host::errorCount() const
{
    return errors.load() - errorsBefore;
}
} // namespace ombrex::host
