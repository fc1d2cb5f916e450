// JUCE's own display and Xlib through JUCE's run-time loaded symbols, the library JUCE uses.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "platform/clap/XErrorFilter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace vl::clap::XErrorFilter
{
namespace
{
    // Read by the handler on whichever thread Xlib reports an error.
    std::atomic<::Display*> ownDisplay { nullptr };
    std::atomic<XErrorHandler> previousHandler { nullptr };
    std::atomic<int> kept { 0 };
    int users = 0;

    int filter (::Display* display, XErrorEvent* event)
    {
        if (display == ownDisplay.load())
        {
            kept.fetch_add (1);
            return 0;
        }

        const auto previous = previousHandler.load();
        return previous != nullptr ? previous (display, event) : 0;
    }
} // namespace

void acquire()
{
    if (users++ > 0)
        return;

    ownDisplay = juce::XWindowSystem::getInstance()->getDisplay();
    previousHandler = juce::X11Symbols::getInstance()->xSetErrorHandler (filter);
}

void release()
{
    jassert (users > 0);

    if (users <= 0 || --users > 0)
        return;

    // Whatever was installed after us stays.
    auto* symbols = juce::X11Symbols::getInstance();
    const auto current = symbols->xSetErrorHandler (previousHandler.load());

    if (current != filter)
        symbols->xSetErrorHandler (current);
    else
        previousHandler = nullptr;

    ownDisplay = nullptr;
}

int errorsKept()
{
    return kept.load();
}
} // namespace vl::clap::XErrorFilter
