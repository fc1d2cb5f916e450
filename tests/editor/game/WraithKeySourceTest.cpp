// The arrows are read from the X server's keyboard state, whichever window has the focus.
// The test runs an X server of its own (Xvfb) and presses keys on it through XTEST: no window
// exists at all, so nothing could hold the focus.
#include "editor/game/JuceWraithKeySource.h"
#include "platform/system/X11WraithKeySource.h"
#include "tests/support/PrivateXServer.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

// After GoogleTest: Xlib's macros (None, True, ...) would clash with its names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdint>
#include <string>

namespace
{
/** The test's own client, which presses and releases keys on the server. */
struct Keyboard
{
    explicit Keyboard (const std::string& name) : display (XOpenDisplay (name.c_str())) {}
    ~Keyboard()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    // Each call sends one fake key press or release. XSync blocks until the server has handled it,
    // so the source's separate connection sees the new key state on its very next poll instead of
    // the state before the event.
    void set (KeySym key, bool down)
    {
        XTestFakeKeyEvent (display, XKeysymToKeycode (display, key), down ? True : False, CurrentTime);
        XSync (display, False);
    }

    Display* display;
};

// Compares the four arrows field by field, so a failed expectation only says the sets differ, not
// which arrow.
bool sameArrows (WraithArrows a, WraithArrows b)
{
    return a.up == b.up && a.down == b.down && a.left == b.left && a.right == b.right;
}
} // namespace

TEST (WraithKeySource, ReadsHeldArrowsFromTheXServerWithoutAnyWindow)
{
    // One shared private server is used by every test here; when it cannot be started, the test is
    // skipped rather than failed.
    const auto& server = ombrex::test::privateXServer();
    if (! server)
        GTEST_SKIP() << "needs an X server of its own: " << server.problem;

    Keyboard keyboard (server.display);
    ASSERT_NE (keyboard.display, nullptr);
    int event, error, major, minor;
    // Faking key events needs the XTEST extension on the server. Its event, error and version
    // outputs are not used.
    if (! XTestQueryExtension (keyboard.display, &event, &error, &major, &minor))
        GTEST_SKIP() << "the X server has no XTEST";

    // The source opens its own connection from the same display name. Every key it reports
    // therefore comes through the server's keyboard state, never through events delivered to the
    // test's client.
    X11WraithKeySource source (server.display.c_str());
    ASSERT_TRUE (source.isConnected());
    EXPECT_TRUE (sameArrows (source.pollArrows(), {}));

    struct Row
    {
        const char* name;
        KeySym key;
        bool down;
        WraithArrows held;
    };
    // The rows run in order and their effects add up: each held set is the state after that row
    // and all earlier ones. The last row releases only Left, so Right and Down stay held until the
    // releases after the loop.
    const Row rows[] = {
        { "up pressed", XK_Up, true, { true, false, false, false } },
        { "left pressed too", XK_Left, true, { true, false, true, false } },
        { "another key changes nothing", XK_a, true, { true, false, true, false } },
        { "up released", XK_Up, false, { false, false, true, false } },
        { "right pressed", XK_Right, true, { false, false, true, true } },
        { "down pressed", XK_Down, true, { false, true, true, true } },
        { "all released", XK_Left, false, { false, true, false, true } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        keyboard.set (row.key, row.down);
        EXPECT_TRUE (sameArrows (source.pollArrows(), row.held));
    }
    // The remaining keys, including the non-arrow one, are released so the test leaves no key down
    // on the shared server. The final poll then shows an empty set.
    keyboard.set (XK_Right, false);
    keyboard.set (XK_Down, false);
    keyboard.set (XK_a, false);
    EXPECT_TRUE (sameArrows (source.pollArrows(), {}));
}

TEST (WraithKeySource, AWindowIsViewableWhileItAndEveryWindowAboveItAreMapped)
{
    const auto& server = ombrex::test::privateXServer();
    if (! server)
        GTEST_SKIP() << "needs an X server of its own: " << server.problem;

    // The host's top-level window and the plug-in's window inside it, on the test's connection.
    Keyboard desktop (server.display);
    ASSERT_NE (desktop.display, nullptr);
    auto* d = desktop.display;
    // Builds a host window under the root and an editor window under the host. Both start
    // unmapped, which the first step relies on.
    const auto root = DefaultRootWindow (d);
    const auto host = XCreateSimpleWindow (d, root, 0, 0, 40, 40, 0, 0, 0);
    const auto editor = XCreateSimpleWindow (d, host, 0, 0, 20, 20, 0, 0, 0);
    // The window id is passed as a pointer-sized handle, the form isViewable takes.
    auto* handle = reinterpret_cast<void*> (static_cast<std::uintptr_t> (editor));

    X11WraithKeySource source (server.display.c_str());
    ASSERT_TRUE (source.isConnected());

    // The steps change the windows in turn and keep their effects. A mapped editor inside an
    // unmapped host still counts as not viewable.
    const struct
    {
        const char* what;
        void (*change) (Display*, Window host, Window editor);
        bool viewable;
    } steps[] {
        { "neither mapped", [] (Display*, Window, Window) {}, false },
        { "the editor mapped in an unmapped host", [] (Display* x, Window, Window e) { XMapWindow (x, e); }, false },
        { "the host mapped", [] (Display* x, Window h, Window) { XMapWindow (x, h); }, true },
        { "the host minimised (unmapped)", [] (Display* x, Window h, Window) { XUnmapWindow (x, h); }, false },
        { "the host back", [] (Display* x, Window h, Window) { XMapWindow (x, h); }, true },
        { "the editor unmapped", [] (Display* x, Window, Window e) { XUnmapWindow (x, e); }, false },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        step.change (d, host, editor);
        // The map and unmap requests go out on the test's connection. They must reach the server
        // before the source, on its own connection, asks about the window.
        XSync (d, False);
        EXPECT_EQ (source.isViewable (handle), step.viewable);
    }
}

TEST (WraithKeySource, WithoutADisplayReadsNoKeysAndTheFactoryFallsBackToJuce)
{
    // The display name is expected to have no server behind it, so the source never connects. It
    // then reads no arrows and reports every window as viewable.
    X11WraithKeySource nowhere ("unix:9999.0");
    EXPECT_FALSE (nowhere.isConnected());
    EXPECT_TRUE (sameArrows (nowhere.pollArrows(), {}));
    EXPECT_TRUE (nowhere.isViewable (reinterpret_cast<void*> (std::uintptr_t (42)))); // nothing to ask

    // The variable is cleared only while the lambda runs and is restored when it returns. The
    // factory sees no DISPLAY, and later tests still do.
    const auto source = []
    {
        const ombrex::test::ScopedEnvironmentVariable noDisplay ("DISPLAY", nullptr);
        return makeWraithKeySource();
    }();
    EXPECT_NE (dynamic_cast<JuceWraithKeySource*> (source.get()), nullptr);
}
