#include "platform/clap/EditorEmbedding.h"

#include <windows.h>

namespace vl::clap
{
namespace
{
    /** True in a process that wine runs: its ntdll exports wine_get_version. */
    bool runsUnderWine()
    {
        static const bool wine = []
        {
            const auto ntdll = ::GetModuleHandleW (L"ntdll.dll");
            return ntdll != nullptr && ::GetProcAddress (ntdll, "wine_get_version") != nullptr;
        }();
        return wine;
    }

    /** The framework's Windows peers keep the areas to repaint until the display's vertical
        blank, which wine never signals: this hands them to the system at the display's rate,
        and paints what is due, for every peer of the process (the editor's, its tooltips' and
        menus'). A thread timer of the message thread's: its ticks come from that thread's own
        queue as the host pumps it, with no other thread woken for them. */
    class WineRepaintPump final : public EditorEmbedding::RepaintPump
    {
    public:
        WineRepaintPump() : timer (::SetTimer (nullptr, 0, periodMs, flushPendingRepaints)) {}
        ~WineRepaintPump() override
        {
            if (timer != 0)
                ::KillTimer (nullptr, timer);
        }

    private:
        static constexpr UINT periodMs = 16;

        static void CALLBACK flushPendingRepaints (HWND, UINT, UINT_PTR, DWORD)
        {
            // Painting may open or close a peer: walk by index, from the end.
            for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
                if (auto* peer = juce::ComponentPeer::getPeer (i))
                    peer->performAnyPendingRepaintsNow();
        }

        const UINT_PTR timer;
    };
} // namespace

const char* EditorEmbedding::windowApi() { return CLAP_WINDOW_API_WIN32; }

uintptr_t EditorEmbedding::nativeHandleOf (const clap_window_t& window)
{
    return reinterpret_cast<uintptr_t> (window.win32);
}

std::unique_ptr<EditorEmbedding::RepaintPump> EditorEmbedding::makeRepaintPump()
{
    if (! runsUnderWine())
        return nullptr;

    return std::make_unique<WineRepaintPump>();
}
} // namespace vl::clap
