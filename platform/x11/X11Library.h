#pragma once

// Xlib's macros (None, Bool, Status, ...) reach whoever includes this header: its sources
// compile outside the unity batches (APART in the top CMakeLists.txt).
#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace vl::x11
{
/** The functions of libX11 the plug-in calls itself, looked up in the library JUCE loads at run
    time (libX11.so.6), so that the plug-in links to no X library and still loads where there is
    none. The library is loaded on first use and kept until the plug-in is unloaded.

    `load()` gives null when libX11 is missing or lacks one of the functions; then callers do
    without X (no atoms interned, no error hook, no keys read). Any thread. */
struct X11Library
{
    // Xlib asks a display's procedure for each error code before the process's error handler;
    // one that answers False drops the error (declared in Xlibint.h, which is not for clients).
    using WireToError = Bool (*) (Display*, XErrorEvent*, xError*);

    decltype (&XOpenDisplay) openDisplay = nullptr;
    decltype (&XCloseDisplay) closeDisplay = nullptr;
    decltype (&XInternAtoms) internAtoms = nullptr;
    WireToError (*setWireToError) (Display*, int, WireToError) = nullptr;
    decltype (&XQueryKeymap) queryKeymap = nullptr;
    decltype (&XKeysymToKeycode) keysymToKeycode = nullptr;
    decltype (&XEventsQueued) eventsQueued = nullptr;
    decltype (&XNextEvent) nextEvent = nullptr;
    decltype (&XRefreshKeyboardMapping) refreshKeyboardMapping = nullptr;
    decltype (&XGetWindowAttributes) getWindowAttributes = nullptr;

    static const X11Library* load();
};
} // namespace vl::x11
