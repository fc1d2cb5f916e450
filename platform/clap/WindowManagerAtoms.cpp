// Plain Xlib (platform/x11/X11Library.h). No JUCE header here: Xlib's names clash with the
// framework's.
#include "platform/clap/WindowManagerAtoms.h"

#include "platform/x11/X11Library.h"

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

    // The display JUCE opens.
    const char* displayName()
    {
        const char* name = std::getenv ("DISPLAY");
        return name != nullptr && *name != 0 ? name : ":0.0";
    }
} // namespace

WindowManagerAtoms::WindowManagerAtoms()
{
    const auto* x = x11::X11Library::load();

    if (x == nullptr)
        return;

    auto* display = x->openDisplay (displayName());

    if (display == nullptr)
        return;

    char* names[std::size (lookedUpAtoms)];
    Atom atoms[std::size (lookedUpAtoms)];

    for (size_t i = 0; i < std::size (lookedUpAtoms); ++i)
        names[i] = const_cast<char*> (lookedUpAtoms[i]);

    // One round trip; the atoms exist on the server once it returns.
    x->internAtoms (display, names, (int) std::size (lookedUpAtoms), False, atoms);
    connection = display;
}

WindowManagerAtoms::~WindowManagerAtoms()
{
    if (connection != nullptr)
        x11::X11Library::load()->closeDisplay (static_cast<Display*> (connection));
}
} // namespace vl::clap
