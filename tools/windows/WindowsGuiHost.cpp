// ombrex-windows-gui-host: a small Win32 CLAP host for the editor's window tests under wine (or
// on Windows). It opens the plug-in's editor in a window of its own and walks one session:
// embedding and sizes, a control the host moves, a fader drag whose changes reach params.flush,
// the corner drag through request_resize, a control's tip, the About page, the game and the
// Settings view, three open/close cycles, and the library's unload. Every step waits for what
// it needs on the screen (painted, a view shown) while it pumps messages; a step not seen
// within its bound fails.
// Pictures of each step go to the output folder as 24-bit BMP.
//   ombrex-windows-gui-host PLUGIN.clap OUT-FOLDER
// Exit 0 when every step passed, 1 with a line saying which did not.
#include "platform/clap/abi/Clap.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Posted by the plug-in's request_callback so that on_main_thread runs from this window's
// procedure on the pumping thread.
constexpr UINT callbackMessage = WM_APP + 1;
// Posted by the plug-in's request_flush. The window procedure then calls params.flush on the main
// thread with no input events.
constexpr UINT flushMessage = WM_APP + 2;
constexpr DWORD stepBoundMs = 60000; // only a failure waits this long

// Holds all state shared by the CLAP callbacks, the window procedure and the session steps, in the
// single global host. Callbacks reach it directly because clapHost carries no host_data.
struct Host
{
    HWND window = nullptr;
    // Recorded in main before the plug-in is loaded. The params rescan and clear callbacks and
    // requestResize are compared against it.
    DWORD mainThread = 0;
    const clap_plugin_t* plugin = nullptr;
    const clap_plugin_gui_t* gui = nullptr;
    const clap_plugin_params_t* params = nullptr;
    // Holds the types of every event the plug-in pushed to takeEvent, in order. It is never
    // cleared, so checks scan the whole session's history.
    std::vector<uint16_t> seenEvents;
    int valueEvents = 0;
    // Counts the host's own calls to requestResize from openEditor and session as well as the
    // plug-in's, so the final report includes both.
    int resizeRequests = 0;
    // Calls on the wrong thread are counted rather than failed at once, so the session runs to the
    // end and reports them after unload.
    int offThreadCalls = 0;
    std::string outFolder;
} host;

// Exits with status 1 straight away, without destroying the plug-in, unloading the library or
// closing the window.
[[noreturn]] void fail (const char* format, ...)
{
    va_list args;
    va_start (args, format);
    std::printf ("FAILED: ");
    std::vprintf (format, args);
    std::printf ("\n");
    va_end (args);
    std::fflush (stdout);
    std::exit (1);
}

void note (const char* format, ...)
{
    va_list args;
    va_start (args, format);
    std::vprintf (format, args);
    std::printf ("\n");
    va_end (args);
    std::fflush (stdout);
}

void checkMainThread()
{
    if (GetCurrentThreadId() != host.mainThread)
        ++host.offThreadCalls;
}

//==============================================================================
// The host's side of CLAP.
const clap_host_params_t hostParams {
    [] (const clap_host_t*, uint32_t) { checkMainThread(); },
    [] (const clap_host_t*, clap_id, uint32_t) { checkMainThread(); },
    [] (const clap_host_t*) { PostMessageW (host.window, flushMessage, 0, 0); },
};

// Converts the requested client size into the outer window size for a WS_OVERLAPPEDWINDOW frame
// with no menu, then resizes the window in place. It always answers true, whether the plug-in or
// the host itself called it.
bool requestResize (const clap_host_t*, uint32_t width, uint32_t height)
{
    checkMainThread();
    ++host.resizeRequests;
    RECT frame { 0, 0, (LONG) width, (LONG) height };
    AdjustWindowRect (&frame, WS_OVERLAPPEDWINDOW, FALSE);
    SetWindowPos (host.window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                  SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

// Only request_resize acts. The plug-in's show and hide requests are answered false, and the other
// two notices are ignored.
const clap_host_gui_t hostGui {
    [] (const clap_host_t*) {},
    requestResize,
    [] (const clap_host_t*) { return false; },
    [] (const clap_host_t*) { return false; },
    [] (const clap_host_t*, bool) {},
};

// Only the params and gui extensions are offered; any other id gets null.
const void* hostExtension (const clap_host_t*, const char* id)
{
    if (std::strcmp (id, CLAP_EXT_PARAMS) == 0)
        return &hostParams;
    if (std::strcmp (id, CLAP_EXT_GUI) == 0)
        return &hostGui;
    return nullptr;
}

// Restart and process requests are ignored. Only request_callback acts, by posting callbackMessage
// to the host window.
clap_host_t clapHost { CLAP_VERSION_INIT, nullptr, "ombrex-windows-gui-host", "Velloran", "", "1.0", hostExtension,
                       [] (const clap_host_t*) {}, [] (const clap_host_t*) {},
                       [] (const clap_host_t*) { PostMessageW (host.window, callbackMessage, 0, 0); } };

// An empty input list, used by the flushes that the plug-in requests.
uint32_t noEvents (const clap_input_events_t*) { return 0; }
const clap_event_header_t* noEvent (const clap_input_events_t*, uint32_t) { return nullptr; }
// A one-event list whose ctx points to the event itself. theEvent ignores the index because the
// size is always 1.
uint32_t oneEvent (const clap_input_events_t*) { return 1; }
const clap_event_header_t* theEvent (const clap_input_events_t* list, uint32_t)
{
    return static_cast<const clap_event_header_t*> (list->ctx);
}

// Accepts every event the plug-in outputs and keeps only its type, counting the value changes
// separately.
bool takeEvent (const clap_output_events_t*, const clap_event_header_t* event)
{
    host.seenEvents.push_back (event->type);
    if (event->type == CLAP_EVENT_PARAM_VALUE)
        ++host.valueEvents;
    return true;
}

LRESULT CALLBACK windowProc (HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // After teardown main sets host.plugin and host.params to null, so posted messages handled
    // later fall through to DefWindowProcW.
    if (message == callbackMessage && host.plugin != nullptr)
    {
        host.plugin->on_main_thread (host.plugin);
        return 0;
    }

    if (message == flushMessage && host.params != nullptr)
    {
        const clap_input_events_t in { nullptr, noEvents, noEvent };
        const clap_output_events_t out { nullptr, takeEvent };
        host.params->flush (host.plugin, &in, &out);
        return 0;
    }

    return DefWindowProcW (window, message, wParam, lParam);
}

//==============================================================================
// What the screen shows of the host window's client area.
struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bgr; // rows top-down, 3 bytes a pixel, rows padded to 4 bytes
    size_t stride = 0;

    // Rows start every stride bytes, not every width*3 bytes, because each row is padded to 4
    // bytes.
    const uint8_t* at (int x, int y) const { return bgr.data() + (size_t) y * stride + (size_t) x * 3; }

    // An empty picture counts as one colour because the loops never run, so panelShown rejects it.
    bool oneColour() const
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (std::memcmp (at (x, y), at (0, 0), 3) != 0)
                    return false;
        return true;
    }

    /** The share of pixels in the rectangle (in 1200 x 554 units) the test says yes to. */
    double share (RECT area, const std::function<bool (const uint8_t*)>& test) const
    {
        // Maps editor units onto this picture's pixels. For example, a 600 x 277 picture gives sx
        // = 0.5, so the left edge 30 becomes column 15. The far edges are also clipped to the
        // picture.
        const auto sx = width / 1200.0, sy = height / 554.0;
        int yes = 0, all = 0;
        for (int y = (int) (area.top * sy); y < (int) (area.bottom * sy) && y < height; ++y)
            for (int x = (int) (area.left * sx); x < (int) (area.right * sx) && x < width; ++x, ++all)
                yes += test (at (x, y)) ? 1 : 0;
        return all > 0 ? (double) yes / all : 0.0;
    }

    uint64_t hash() const
    {
        // An order-sensitive 64-bit hash over every byte, row padding included. It is used only to
        // tell whether two pictures differ.
        uint64_t h = 1469598103934665603ull;
        for (auto v : bgr)
            h = (h ^ v) * 1099511628211ull;
        return h;
    }
};

SIZE clientSize()
{
    RECT client;
    GetClientRect (host.window, &client);
    // The client rectangle always starts at 0,0, so right and bottom are the width and height.
    return { client.right, client.bottom };
}

// Copies from the screen at the client area's position, not from the window, so the picture shows
// whatever is visible there.
Picture grab()
{
    Picture picture;
    const auto size = clientSize();
    picture.width = (int) size.cx;
    picture.height = (int) size.cy;
    // Rounds each row up to a multiple of 4 bytes. For example, width 701 gives 2103 bytes, stored
    // as 2104.
    picture.stride = ((size_t) picture.width * 3 + 3) & ~(size_t) 3;
    // A negative height makes the section top-down, matching the row order of bgr.
    BITMAPINFOHEADER header { sizeof header, picture.width, -picture.height, 1, 24, BI_RGB, 0, 0, 0, 0, 0 };
    POINT origin { 0, 0 };
    ClientToScreen (host.window, &origin);
    HDC screen = GetDC (nullptr), memory = CreateCompatibleDC (screen);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection (screen, (BITMAPINFO*) &header, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject (memory, bitmap);
    BitBlt (memory, 0, 0, picture.width, picture.height, screen, origin.x, origin.y, SRCCOPY);
    // Makes sure the BitBlt has finished before the section's bits are read.
    GdiFlush();
    const auto* bytes = static_cast<const uint8_t*> (bits);
    picture.bgr.assign (bytes, bytes + picture.stride * (size_t) picture.height);
    // The bitmap is deselected before it is deleted, and the DCs are released last.
    SelectObject (memory, old);
    DeleteObject (bitmap);
    DeleteDC (memory);
    ReleaseDC (nullptr, screen);
    return picture;
}

void save (const Picture& picture, const char* name)
{
    const auto path = host.outFolder + "\\" + name + ".bmp";
    const auto size = (DWORD) (picture.stride * (size_t) picture.height);
    // The header uses the same negative height, so the rows are written top-down without
    // reordering. A file that cannot be opened is skipped silently.
    BITMAPINFOHEADER header { sizeof header, picture.width, -picture.height, 1, 24, BI_RGB, size, 2835, 2835, 0, 0 };
    const auto offset = (DWORD) (sizeof (BITMAPFILEHEADER) + sizeof header);
    // The pixel data starts right after the two headers.
    BITMAPFILEHEADER file { 0x4D42, offset + size, 0, 0, offset };
    if (auto* out = std::fopen (path.c_str(), "wb"))
    {
        std::fwrite (&file, sizeof file, 1, out);
        std::fwrite (&header, sizeof header, 1, out);
        std::fwrite (picture.bgr.data(), 1, size, out);
        std::fclose (out);
    }
}

/** Pumps the thread's messages for about this long. */
void pump (DWORD ms)
{
    const auto end = GetTickCount() + ms;
    for (;;)
    {
        MSG message;
        while (PeekMessageW (&message, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage (&message);
            DispatchMessageW (&message);
        }
        const auto now = GetTickCount();
        // The signed difference keeps working when GetTickCount wraps around.
        if ((LONG) (end - now) <= 0)
            return;
        // Sleeps until new input arrives or the remaining time runs out, instead of spinning.
        MsgWaitForMultipleObjects (0, nullptr, FALSE, end - now, QS_ALLINPUT);
    }
}

/** Pumps until the screen shows what the step needs; fails when it never does. */
Picture waitFor (const char* step, const std::function<bool (const Picture&)>& seen)
{
    // Polls about every 20 ms plus the grab time. The picture is saved under the step's name
    // whether it is seen or not, so a name used twice keeps only the last picture.
    const auto start = GetTickCount();
    for (;;)
    {
        pump (20);
        auto picture = grab();
        if (seen (picture))
        {
            save (picture, step);
            note ("%s: seen after %lu ms", step, GetTickCount() - start);
            return picture;
        }
        if (GetTickCount() - start > stepBoundMs)
        {
            save (picture, step);
            fail ("%s: not seen within %lu ms", step, stepBoundMs);
        }
    }
}

/** Pumps until the condition holds (no picture needed); fails when it never does. */
void waitUntil (const char* step, const std::function<bool()>& holds)
{
    // The condition is checked before the first pump, so one that already holds returns at once.
    const auto start = GetTickCount();
    while (! holds())
    {
        pump (20);
        if (GetTickCount() - start > stepBoundMs)
            fail ("%s: not within %lu ms", step, stepBoundMs);
    }
    note ("%s: after %lu ms", step, GetTickCount() - start);
}

// Pixels are stored blue, green, red, so green tests p[1] and bounds blue in p[0] and red in p[2].
bool dark (const uint8_t* p) { return p[0] < 30 && p[1] < 30 && p[2] < 30; }
bool green (const uint8_t* p) { return p[1] > 120 && p[0] < 140 && p[2] < 140; }

// The panel's grey keyboard frame is never dark; the About page covers it in black.
bool panelShown (const Picture& p) { return ! p.oneColour() && p.share ({ 30, 410, 1000, 540 }, dark) < 0.5; }
// The About page is taken as shown once over 90% of the top-left area is dark.
bool aboutShown (const Picture& p) { return p.share ({ 0, 0, 700, 180 }, dark) > 0.9; }
// A green share above 2% in this band counts as the start box being present.
bool startBoxShown (const Picture& p) { return p.share ({ 180, 455, 530, 515 }, green) > 0.02; }

//==============================================================================
// Input through SendInput, as a user's: points in the editor's 1200 x 554 units.
POINT screenPoint (double x, double y)
{
    // Scales editor units to client pixels, then to screen coordinates. For example, x = 600 in a
    // client area 600 wide gives 300.
    const auto size = clientSize();
    POINT point { (LONG) (x * size.cx / 1200.0), (LONG) (y * size.cy / 554.0) };
    ClientToScreen (host.window, &point);
    return point;
}

// Sends only flags with no coordinates, so a button event lands wherever the cursor is. The short
// pump lets the window handle each event before the next.
void mouse (DWORD flags)
{
    INPUT input {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    SendInput (1, &input, sizeof input);
    pump (15);
}

void moveTo (POINT point)
{
    // Places the cursor absolutely, then sends a move event with zero offset through SendInput.
    SetCursorPos (point.x, point.y);
    mouse (MOUSEEVENTF_MOVE);
}

void click (double x, double y)
{
    // Brings the host to the foreground so the synthetic input reaches it.
    SetForegroundWindow (host.window);
    moveTo (screenPoint (x, y));
    mouse (MOUSEEVENTF_LEFTDOWN);
    mouse (MOUSEEVENTF_LEFTUP);
}

void drag (POINT from, POINT to, int steps)
{
    SetForegroundWindow (host.window);
    moveTo (from);
    mouse (MOUSEEVENTF_LEFTDOWN);
    // Moves in a straight line, and the last step lands exactly on to. For example, going from y
    // 100 to 50 in 12 steps, the first step is 100 + (-50)/12 = 96 with integer truncation.
    for (int i = 1; i <= steps; ++i)
        moveTo ({ from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps });
    mouse (MOUSEEVENTF_LEFTUP);
}

// Sends one virtual-key event, down or up, to whichever window has the keyboard focus.
void key (WORD virtualKey, bool down)
{
    INPUT input {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    SendInput (1, &input, sizeof input);
    pump (15);
}

int children()
{
    int count = 0;
    // EnumChildWindows visits all descendants, not just direct children, so the editor's inner
    // windows are counted too.
    EnumChildWindows (host.window, [] (HWND, LPARAM counter) { ++*(int*) counter; return TRUE; }, (LPARAM) &count);
    return count;
}

//==============================================================================
void openEditor (const char* step)
{
    // The editor is embedded, not floating, and only in the win32 window API.
    if (! host.gui->create (host.plugin, CLAP_WINDOW_API_WIN32, false))
        fail ("%s: gui.create(\"win32\") refused", step);
    uint32_t width = 0, height = 0;
    if (! host.gui->get_size (host.plugin, &width, &height))
        fail ("%s: gui.get_size refused", step);
    // Sizes the host window to the editor's reported size before parenting it, which the size
    // check in session relies on.
    requestResize (&clapHost, width, height);
    clap_window_t parent {};
    parent.api = CLAP_WINDOW_API_WIN32;
    parent.win32 = host.window;
    if (! host.gui->set_parent (host.plugin, &parent) || ! host.gui->show (host.plugin))
        fail ("%s: set_parent or show refused", step);
    // Checked straight after show, without pumping messages.
    if (children() < 1)
        fail ("%s: the editor's window is not a child of the host's", step);
    waitFor (step, panelShown);
}

void closeEditor (const char* step)
{
    // Hide comes before destroy. The child count is then checked at once, so windows left behind
    // after destroy fail the step.
    host.gui->hide (host.plugin);
    host.gui->destroy (host.plugin);
    if (children() != 0)
        fail ("%s: %d child windows are left after gui.destroy", step, children());
}

// Runs the steps in a fixed order, each starting from the state the previous one left. Sizes are
// set back to 1200 x 554 before the steps that compare a picture's width with 1200.
void session()
{
    openEditor ("opened");
    uint32_t width = 0, height = 0;
    host.gui->get_size (host.plugin, &width, &height);
    const auto client = clientSize();
    // The editor's size must equal the client area exactly, as set by openEditor's requestResize.
    if ((LONG) width != client.cx || (LONG) height != client.cy)
        fail ("sizes: the editor says %ux%u in a client area of %ldx%ld", width, height, client.cx, client.cy);

    // The host sets a size: what adjust_size answers, set_size takes.
    uint32_t w = 700, h = 100;
    // adjust_size may change w and h. The host sizes its window to the adjusted values, and
    // set_size must then accept them unchanged.
    if (! host.gui->can_resize (host.plugin) || ! host.gui->adjust_size (host.plugin, &w, &h))
        fail ("sizes: adjust_size refused");
    requestResize (&clapHost, w, h);
    if (! host.gui->set_size (host.plugin, w, h))
        fail ("sizes: set_size (%u, %u) after adjust_size refused", w, h);
    // Waits until the picture has the new width and the panel shows.
    waitFor ("host-sized", [&] (const Picture& p) { return p.width == (int) w && panelShown (p); });
    host.gui->get_size (host.plugin, &width, &height);
    if (width != w || height != h)
        fail ("sizes: set_size (%u, %u) left the editor at %ux%u", w, h, width, height);
    requestResize (&clapHost, 1200, 554);
    // The result of set_size is not checked when restoring the size.
    host.gui->set_size (host.plugin, 1200, 554);
    waitFor ("back-to-1200", [] (const Picture& p) { return p.width == 1200 && panelShown (p); });

    // A control the host moves moves on the screen: the first parameter to its other end.
    clap_param_info_t info {};
    double current = 0.0;
    // Uses the parameter at index 0; both its info and its current value must be readable.
    if (! host.params->get_info (host.plugin, 0, &info) || ! host.params->get_value (host.plugin, info.id, &current))
        fail ("params: no first parameter");
    const auto unmoved = grab().hash();
    clap_event_param_value_t change {};
    // The event has time 0, the core event space and no flags.
    change.header = { sizeof change, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
    change.param_id = info.id;
    // Sets -1 in each note field, so the change is not tied to a note, port, channel or key.
    change.note_id = change.port_index = change.channel = change.key = -1;
    // Picks the far end of the range. For example, in 0..1 a current value of 0.8 is above the
    // midpoint 0.5, so 0.0 is sent.
    change.value = current > (info.min_value + info.max_value) / 2 ? info.min_value : info.max_value;
    const clap_input_events_t in { &change, oneEvent, theEvent };
    const clap_output_events_t out { nullptr, takeEvent };
    // The change goes in through flush directly; the picture must then differ from the one taken
    // before.
    host.params->flush (host.plugin, &in, &out);
    waitFor ("host-moved-a-control", [&] (const Picture& p) { return p.hash() != unmoved && panelShown (p); });

    // A fader drag reaches the host: a gesture, values, its end.
    const auto before = grab().hash();
    // Drags from y 150 up to y 95 at x 42 in editor units, in 12 moves.
    drag (screenPoint (42, 150), screenPoint (42, 95), 12);
    // A gesture end counts only after a gesture begin, and at least one value event is needed.
    // Both are taken from the whole session's history.
    waitUntil ("fader-drag-reaches-host", []
               {
                   bool begun = false, ended = false;
                   for (auto type : host.seenEvents)
                   {
                       begun = begun || type == CLAP_EVENT_PARAM_GESTURE_BEGIN;
                       ended = ended || (begun && type == CLAP_EVENT_PARAM_GESTURE_END);
                   }
                   return ended && host.valueEvents > 0;
               });
    waitFor ("fader-moved", [&] (const Picture& p) { return p.hash() != before && panelShown (p); });

    // The corner drag: the editor asks, the host follows.
    const auto requestsBefore = host.resizeRequests;
    // A point 5 units in from the bottom-right corner of the 1200 x 554 editor.
    const auto corner = screenPoint (1195, 549);
    // The offsets are in screen pixels, 240 right and 111 down, sent in 24 moves.
    drag (corner, { corner.x + 240, corner.y + 111 }, 24);
    waitUntil ("corner-drag-resizes", [&]
               {
                   uint32_t ew = 0, eh = 0;
                   host.gui->get_size (host.plugin, &ew, &eh);
                   const auto now = clientSize();
                   // The plug-in must have made a request since the drag began. Its width must
                   // have reached at least 1300, and the host window must have followed, so the
                   // editor size equals the client area.
                   return host.resizeRequests > requestsBefore && ew >= 1300 && (LONG) ew == now.cx && (LONG) eh == now.cy;
               });
    waitFor ("corner-dragged", panelShown);
    // Sets the size back to the default before the next steps.
    requestResize (&clapHost, 1200, 554);
    host.gui->set_size (host.plugin, 1200, 554);
    waitFor ("before-about", [] (const Picture& p) { return p.width == 1200 && panelShown (p); });

    // A control's tip shows where the pointer rests on it, and goes when it leaves.
    const RECT tipArea { 1065, 320, 1185, 332 }; // below the Volume knob, where its tip's box goes
    // Taken as tip ink when all three channels are below 80.
    const auto tipInk = [] (const uint8_t* p) { return p[0] < 80 && p[1] < 80 && p[2] < 80; };
    SetForegroundWindow (host.window);
    // Hovers at 1100,285 and waits for over half of the tip area to be inked. Moving to 600,470
    // must then bring the ink below 10%.
    moveTo (screenPoint (1100, 285));
    waitFor ("tooltip", [&] (const Picture& p) { return p.share (tipArea, tipInk) > 0.5; });
    moveTo (screenPoint (600, 470));
    waitFor ("tooltip-gone", [&] (const Picture& p) { return p.share (tipArea, tipInk) < 0.1; });

    // The About page slides in; the game starts and takes the arrows; Escape leaves it.
    click (272, 363);
    waitFor ("about", [] (const Picture& p) { return aboutShown (p) && startBoxShown (p); });
    // This point lies inside the area that startBoxShown tests: 180 to 530 across, 455 to 515
    // down.
    click (354, 485);
    // Playing means the dark page remains while the green start box is gone.
    waitFor ("game-playing", [] (const Picture& p) { return aboutShown (p) && ! startBoxShown (p); });
    const auto playing = grab().hash();
    key (VK_LEFT, true);
    // Holding Left must change the picture in any way.
    waitFor ("game-steered", [&] (const Picture& p) { return p.hash() != playing; });
    key (VK_LEFT, false);
    key (VK_ESCAPE, true);
    key (VK_ESCAPE, false);
    // Escape must bring back either the start box or the panel.
    waitFor ("game-left", [] (const Picture& p) { return startBoxShown (p) || panelShown (p); });
    // The editor is closed from this state, with the About page possibly still shown.
    closeEditor ("about-closed");

    // Settings slides in over a fresh editor.
    openEditor ("reopened");
    const auto panel = grab();
    click (361, 363);
    // Starts from the panel's hash, so a first poll identical to the panel cannot count as
    // settled.
    uint64_t last = panel.hash();
    waitFor ("settings", [&] (const Picture& p)
             {
                 // Shown once it differs from the panel and has stopped sliding.
                 const auto now = p.hash();
                 // Two consecutive polls, about 20 ms apart, must be equal and differ from the
                 // panel.
                 const bool settled = now == last && now != panel.hash();
                 last = now;
                 return settled;
             });
    closeEditor ("settings-closed");

    // Each cycle saves its picture as "cycle", overwriting the previous one.
    for (int cycle = 0; cycle < 3; ++cycle)
    {
        openEditor ("cycle");
        closeEditor ("cycle-closed");
    }
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::printf ("usage: ombrex-windows-gui-host PLUGIN.clap OUT-FOLDER\n");
        return 2;
    }
    host.outFolder = argv[2];
    // Recorded before the library is loaded, so every callback can be checked against it.
    host.mainThread = GetCurrentThreadId();

    WNDCLASSW windowClass {};
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = GetModuleHandleW (nullptr);
    windowClass.lpszClassName = L"OmbrexWindowsGuiHost";
    windowClass.hCursor = LoadCursor (nullptr, IDC_ARROW);
    RegisterClassW (&windowClass);
    // WS_CLIPCHILDREN keeps the host window's own painting from covering the editor's child
    // window. The 800 x 600 size is replaced by the first openEditor.
    host.window = CreateWindowExW (0, windowClass.lpszClassName, L"Ombrex under test", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                                   20, 20, 800, 600, nullptr, nullptr, windowClass.hInstance, nullptr);
    ShowWindow (host.window, SW_SHOW);
    // Lets the window appear before the plug-in is loaded.
    pump (50);

    const auto library = LoadLibraryA (argv[1]);
    if (library == nullptr)
        fail ("%s does not load (error %lu)", argv[1], GetLastError());
    const auto* entry = (const clap_plugin_entry_t*) GetProcAddress (library, "clap_entry");
    if (entry == nullptr || ! entry->init (argv[1]))
        fail ("clap_entry is missing or its init failed");
    const auto* factory = (const clap_plugin_factory_t*) entry->get_factory (CLAP_PLUGIN_FACTORY_ID);
    // Only the factory's first descriptor is used.
    const auto* descriptor = factory != nullptr ? factory->get_plugin_descriptor (factory, 0) : nullptr;
    host.plugin = descriptor != nullptr ? factory->create_plugin (factory, &clapHost, descriptor->id) : nullptr;
    if (host.plugin == nullptr || ! host.plugin->init (host.plugin))
        fail ("the instance could not be made");
    host.gui = (const clap_plugin_gui_t*) host.plugin->get_extension (host.plugin, CLAP_EXT_GUI);
    host.params = (const clap_plugin_params_t*) host.plugin->get_extension (host.plugin, CLAP_EXT_PARAMS);
    if (host.gui == nullptr || host.params == nullptr)
        fail ("no clap.gui or clap.params");
    // The editor must support embedding in win32 and must refuse X11.
    if (! host.gui->is_api_supported (host.plugin, CLAP_WINDOW_API_WIN32, false)
        || host.gui->is_api_supported (host.plugin, CLAP_WINDOW_API_X11, false))
        fail ("clap.gui must offer win32 and not x11");

    session();

    // Clears the pointers before destroy, so messages handled after this point never reach the
    // plug-in.
    const auto* plugin = host.plugin;
    host.plugin = nullptr;
    host.params = nullptr;
    plugin->destroy (plugin);
    entry->deinit();
    FreeLibrary (library);
    // Checked only after unload, so calls made during destroy and deinit are counted too.
    if (host.offThreadCalls > 0)
        fail ("%d host calls came on a thread other than the main thread", host.offThreadCalls);

    // The library really goes: nothing of it pins it.
    if (GetModuleHandleA (argv[1]) != nullptr)
        fail ("the library is still loaded after FreeLibrary");
    // The resize count includes the host's own requestResize calls.
    note ("passed: %d parameter values reached the host, %d resize requests", host.valueEvents, host.resizeRequests);
    DestroyWindow (host.window);
    return 0;
}
