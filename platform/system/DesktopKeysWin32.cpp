#include "platform/system/DesktopKeys.h"

#include <windows.h>

namespace vl::system
{
namespace
{
/** The arrows from the asynchronous key state, which sees keys held whichever window has the
    focus, read at each poll (each tick of the game), and whether a window is visible. */
class Win32DesktopKeys final : public DesktopKeys
{
public:
    bool isConnected() const noexcept override { return true; }

    HeldArrows pollArrows() override
    {
        const auto held = [] (int key) { return (::GetAsyncKeyState (key) & 0x8000) != 0; };
        return { held (VK_UP), held (VK_DOWN), held (VK_LEFT), held (VK_RIGHT) };
    }

    bool isViewable (void* nativeWindow) override
    {
        const auto window = static_cast<HWND> (nativeWindow);
        return window == nullptr || ! ::IsWindow (window)
            || (::IsWindowVisible (window) && ! ::IsIconic (::GetAncestor (window, GA_ROOT)));
    }
};
} // namespace

std::unique_ptr<DesktopKeys> openDesktopKeys()
{
    return std::make_unique<Win32DesktopKeys>();
}
} // namespace vl::system
