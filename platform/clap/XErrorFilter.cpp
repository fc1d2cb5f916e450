// JUCE's own display, through the libX11 that JUCE loads at run time.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "platform/clap/XErrorFilter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xproto.h>
#include <atomic>
#include <dlfcn.h>

namespace vl::clap::XErrorFilter
{
namespace
{
    // Xlib converts each error from the wire through a per-display procedure before it calls
    // the process's handler; one that answers False drops the error. It is asked whichever way
    // the error was read: with a reply awaited or from the event queue, where JUCE's loop reads
    // the errors of requests that await none (the error hooks of XESetError see only the first).
    using WireToError = Bool (*) (::Display*, XErrorEvent*, xError*);
    using SetWireToError = WireToError (*) (::Display*, int, WireToError);

    std::atomic<int> kept { 0 };

    Bool keep (::Display*, XErrorEvent*, xError*)
    {
        kept.fetch_add (1, std::memory_order_relaxed);
        return False;
    }

    // The procedure setter of the libX11 JUCE has loaded, found by its name as JUCE found it
    // (which loads no second one), so that the plug-in neither links nor exports anything more.
    SetWireToError findSetter()
    {
        auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);

        if (x11 == nullptr)
            return nullptr;

        auto* setter = reinterpret_cast<SetWireToError> (dlsym (x11, "XESetWireToError"));
        // JUCE's own handle keeps the library loaded.
        dlclose (x11);
        return setter;
    }
} // namespace

bool keepOwnErrors()
{
    auto* windowSystem = juce::XWindowSystem::getInstance();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    if (display == nullptr)
        return false;

    const auto setWireToError = findSetter();

    if (setWireToError == nullptr)
        return false;

    // Every error code, the core protocol's and the extensions': the display frees the table
    // when it closes, and a new display starts with Xlib's own. The first code tells whether
    // this display has the hook already.
    if (setWireToError (display, 1, keep) == keep)
        return true;

    for (int code = 2; code < 256; ++code)
        setWireToError (display, code, keep);

    return true;
}

int errorsKept()
{
    return kept.load();
}
} // namespace vl::clap::XErrorFilter
