// Plain Xlib, loaded at run time as JUCE loads it, so that the plug-in still loads where
// libX11 is missing. No JUCE header here: Xlib's names clash with the framework's.
#include "platform/clap/WindowManagerAtoms.h"

#include <X11/Xlib.h>

#include <dlfcn.h>

#include <cstdlib>
#include <iterator>

namespace vl::clap
{
namespace
{
    // Every atom of JUCE's XWindowSystemUtilities::Atoms that it looks up only if it exists.
    const char* const lookedUpAtoms[] = {
        "WM_PROTOCOLS", "WM_TAKE_FOCUS",  "WM_DELETE_WINDOW",    "_NET_WM_PING",         "WM_CHANGE_STATE",
        "WM_STATE",     "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
    };

    struct Xlib
    {
        decltype (&XOpenDisplay) openDisplay = nullptr;
        decltype (&XInternAtoms) internAtoms = nullptr;
        decltype (&XCloseDisplay) closeDisplay = nullptr;

        bool loaded() const { return openDisplay != nullptr && internAtoms != nullptr && closeDisplay != nullptr; }
    };

    // Loaded once and kept, as JUCE keeps its own handle to the same library.
    const Xlib& xlib()
    {
        static const Xlib functions = []
        {
            Xlib x;

            if (auto* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL))
            {
                x.openDisplay = reinterpret_cast<decltype (&XOpenDisplay)> (dlsym (library, "XOpenDisplay"));
                x.internAtoms = reinterpret_cast<decltype (&XInternAtoms)> (dlsym (library, "XInternAtoms"));
                x.closeDisplay = reinterpret_cast<decltype (&XCloseDisplay)> (dlsym (library, "XCloseDisplay"));
            }

            return x;
        }();

        return functions;
    }

    // The display JUCE opens.
    const char* displayName()
    {
        const char* name = std::getenv ("DISPLAY");
        return name != nullptr && *name != 0 ? name : ":0.0";
    }
} // namespace

WindowManagerAtoms::WindowManagerAtoms()
{
    const auto& x = xlib();

    if (! x.loaded())
        return;

    auto* display = x.openDisplay (displayName());

    if (display == nullptr)
        return;

    char* names[std::size (lookedUpAtoms)];
    Atom atoms[std::size (lookedUpAtoms)];

    for (size_t i = 0; i < std::size (lookedUpAtoms); ++i)
        names[i] = const_cast<char*> (lookedUpAtoms[i]);

    // One round trip; the atoms exist on the server once it returns.
    x.internAtoms (display, names, (int) std::size (lookedUpAtoms), False, atoms);
    connection = display;
}

WindowManagerAtoms::~WindowManagerAtoms()
{
    if (connection != nullptr)
        xlib().closeDisplay (static_cast<Display*> (connection));
}
} // namespace vl::clap
