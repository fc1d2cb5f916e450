#pragma once

#include <memory>

namespace vl::system
{
/** The arrow keys held at one poll of the key state. */
struct HeldArrows
{
    bool up = false;
    bool down = false;
    bool left = false;
    bool right = false;
};

/** The desktop's own key state, which sees keys held whichever window has the keyboard
    focus (the X server's keymap, or on Windows the asynchronous key state), and whether a
    native window of ours is shown. Message thread only. */
class DesktopKeys
{
public:
    virtual ~DesktopKeys() = default;

    /** False when the key state cannot be read: every poll then reads no keys. */
    virtual bool isConnected() const noexcept = 0;
    virtual HeldArrows pollArrows() = 0;

    /** False once the host minimises or unmaps the window it embeds the native window in,
        which the framework's own idea of showing does not see. True where it cannot be told. */
    virtual bool isViewable (void* nativeWindow) = 0;
};

/** The desktop's key state, or null when it cannot be read (no X display). */
std::unique_ptr<DesktopKeys> openDesktopKeys();
} // namespace vl::system
