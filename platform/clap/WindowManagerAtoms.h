#pragma once

namespace vl::clap
{
/** The X atoms that JUCE only looks up, never creates, when it opens its display: the window
    manager's protocol and state atoms. On an X server without a window manager (a bare Xvfb)
    they do not exist, JUCE then names atom None in the requests that make every window, and
    the server answers each with a BadAtom error, which Xlib's default handler turns into the
    end of a host that installed no handler of its own.

    Interns them on a connection of its own to the display JUCE opens (DISPLAY, else ":0.0")
    and keeps that connection for its lifetime, so that the server (which forgets its atoms
    when its last client leaves) keeps them until JUCE's own connection is open. Does nothing
    when libX11 or the display is missing. Any thread. */
class WindowManagerAtoms
{
public:
    WindowManagerAtoms();
    ~WindowManagerAtoms();

    WindowManagerAtoms (const WindowManagerAtoms&) = delete;
    WindowManagerAtoms& operator= (const WindowManagerAtoms&) = delete;

    /** True when the atoms were interned. */
    bool interned() const noexcept { return connection != nullptr; }

private:
    void* connection = nullptr;
};
} // namespace vl::clap
