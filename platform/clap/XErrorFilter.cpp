// JUCE's own display, through the libX11 that JUCE loads at run time.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "platform/clap/XErrorFilter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/x11/X11Library.h"

#include <atomic>

namespace vl::clap::XErrorFilter
{
namespace
{
    // Xlib converts each error from the wire through a per-display procedure before it calls
    // the process's handler; one that answers False drops the error. It is asked whichever way
    // the error was read: with a reply awaited or from the event queue, where JUCE's loop reads
    // the errors of requests that await none (the error hooks of XESetError see only the first).
    std::atomic<int> kept { 0 };

    Bool keep (::Display*, XErrorEvent*, xError*)
    {
        kept.fetch_add (1, std::memory_order_relaxed);
        return False;
    }
} // namespace

bool keepOwnErrors()
{
    auto* windowSystem = juce::XWindowSystem::getInstance();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    if (display == nullptr)
        return false;

    // The same libX11 as JUCE's: the display's procedures are that library's.
    const auto* x = x11::X11Library::load();

    if (x == nullptr)
        return false;

    const auto setWireToError = x->setWireToError;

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
