// Plain Xlib: no JUCE header here, Xlib's names clash with the framework's.
#include "platform/x11/X11Library.h"

#include <dlfcn.h>

namespace vl::x11
{
namespace
{
    // The handle is closed when the plug-in is unloaded; JUCE's own keeps the library loaded
    // for as long as JUCE uses it.
    struct LoadedLibrary
    {
        LoadedLibrary()
        {
            handle = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);

            if (handle != nullptr && ! bindAll())
                functions = {};
        }

        ~LoadedLibrary()
        {
            if (handle != nullptr)
                dlclose (handle);
        }

        LoadedLibrary (const LoadedLibrary&) = delete;
        LoadedLibrary& operator= (const LoadedLibrary&) = delete;

        template <typename Function>
        bool bind (Function& function, const char* name)
        {
            function = reinterpret_cast<Function> (dlsym (handle, name));
            return function != nullptr;
        }

        bool bindAll()
        {
            auto& f = functions;
            return bind (f.openDisplay, "XOpenDisplay") && bind (f.closeDisplay, "XCloseDisplay")
                   && bind (f.internAtoms, "XInternAtoms") && bind (f.setWireToError, "XESetWireToError")
                   && bind (f.queryKeymap, "XQueryKeymap") && bind (f.keysymToKeycode, "XKeysymToKeycode")
                   && bind (f.eventsQueued, "XEventsQueued") && bind (f.nextEvent, "XNextEvent")
                   && bind (f.refreshKeyboardMapping, "XRefreshKeyboardMapping")
                   && bind (f.getWindowAttributes, "XGetWindowAttributes");
        }

        void* handle = nullptr;
        X11Library functions;
    };
} // namespace

const X11Library* X11Library::load()
{
    static const LoadedLibrary library;
    return library.functions.openDisplay != nullptr ? &library.functions : nullptr;
}
} // namespace vl::x11
