#pragma once

#include "platform/system/DesktopKeys.h"

#include <memory>

/** The arrows from the X server's keyboard state (XQueryKeymap), which sees keys held
    whichever window has the focus, and whether a window is viewable (XGetWindowAttributes).
    It opens a display connection of its own, so it never contends with JUCE's, and loads
    libX11 at run time as JUCE does, so the plug-in needs no link to it. Message thread only. */
using WraithArrows = vl::system::HeldArrows;

class X11WraithKeySource final : public vl::system::DesktopKeys
{
public:
    /** Connects to the named display, or to $DISPLAY when it is null. */
    explicit X11WraithKeySource (const char* displayName = nullptr);
    ~X11WraithKeySource() override;

    /** False when libX11 or the display could not be opened: every poll then reads no keys. */
    bool isConnected() const noexcept override;

    WraithArrows pollArrows() override;

    /** The window's map state on this connection: viewable only while it and every window
        above it are mapped. */
    bool isViewable (void* nativeWindow) override;

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
};
