// "clap.gui" through the plug-in record: what is offered, the editor's life, its sizes through
// the constrainer, its own resizes asked of the host, and real windows in an X server of the
// test's own, with our own message thread and with the host's loop.
#include "platform/clap/XErrorFilter.h"
#include "tests/platform/clap/ClapFixtures.h"
#include "tests/support/PrivateXServer.h"
#include "tests/support/ScopedEnvironment.h"
#include "tools/host/X11Host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>

using namespace ombrex::test;

namespace
{
const clap_plugin_gui_t* guiOf (const Instance& instance)
{
    return instance.ext<clap_plugin_gui_t> (CLAP_EXT_GUI);
}

struct Size
{
    uint32_t width = 0, height = 0;
    bool operator== (const Size& o) const { return width == o.width && height == o.height; }
};

std::ostream& operator<< (std::ostream& out, const Size& s)
{
    return out << s.width << "x" << s.height;
}

Size sizeOf (const Instance& instance)
{
    Size s;
    EXPECT_TRUE (guiOf (instance)->get_size (instance.plugin, &s.width, &s.height));
    return s;
}

Size editorSize (const Instance& instance)
{
    return { (uint32_t) instance.editor()->getWidth(), (uint32_t) instance.editor()->getHeight() };
}

/** The editor changes its own size on the message thread, as its resize corner does; the
    size it took. */
Size resizeFromTheEditor (const Instance& instance, int width, int height)
{
    Size taken;
    const auto resize = [&]
    {
        auto* editor = instance.editor();
        editor->getSizeLimits().setBoundsForComponent (editor, editor->getBounds().withSize (width, height), false,
                                                       false, true, true);
        taken = { (uint32_t) editor->getWidth(), (uint32_t) editor->getHeight() };
    };

    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        resize();
        return taken;
    }

    std::atomic<bool> done { false };
    juce::MessageManager::callAsync ([&] { resize(); done = true; });
    while (! done)
        juce::Thread::sleep (1);
    return taken;
}

/** Turns the host's loop until the host has answered the editor's latest resize request
    (with our own message thread, the host is asked in its main-thread callback, and our
    thread takes the answer). */
bool awaitTheHostsAnswer (const Instance& instance, FakeHost& host)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 5000;
    for (;;)
    {
        {
            const juce::MessageManagerLock messageThreadHeld;
            if (! instance.adapter().getEditorEmbedding()->awaitsResizeAnswer())
                return true;
        }
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        instance.pumpLoop (host, 1);
    }
}

/** One instance with an editor on a fake host, initialised; `hostDrivesLoop` chooses who
    turns JUCE's loop. */
std::unique_ptr<Instance> makeEditorInstance (FakeHost& host, bool hostDrivesLoop)
{
    host.offerLoopDriving = hostDrivesLoop;
    auto instance = Instance::make<EditorSineProcessor> (host);
    instance->initialise (host);
    return instance;
}

class PluginAdapterGui : public testing::TestWithParam<bool>
{
protected:
    FakeHost host;
    std::unique_ptr<Instance> instance = makeEditorInstance (host, GetParam());
    const clap_plugin_gui_t* gui = guiOf (*instance);
};
} // namespace

INSTANTIATE_TEST_SUITE_P (Loops, PluginAdapterGui, testing::Values (false, true),
                          [] (const auto& info) { return info.param ? "HostLoop" : "OwnThread"; });

TEST (PluginAdapterGuiOffer, OnlyAProcessorWithAnEditorOffersTheGui)
{
    FakeHost host;
    auto plain = Instance::make (host);
    plain->plugin->init (plain->plugin);
    EXPECT_EQ (guiOf (*plain), nullptr);

    auto withEditor = Instance::make<EditorSineProcessor> (host);
    withEditor->plugin->init (withEditor->plugin);
    EXPECT_NE (guiOf (*withEditor), nullptr);
}

TEST_P (PluginAdapterGui, OnlyEmbeddedX11WindowsAreSupported)
{
    ASSERT_NE (gui, nullptr);
    const struct
    {
        const char* api;
        bool floating;
        bool supported;
    } cases[] = {
        { CLAP_WINDOW_API_X11, false, true },  { CLAP_WINDOW_API_X11, true, false },
        { CLAP_WINDOW_API_WAYLAND, false, false }, { CLAP_WINDOW_API_WIN32, false, false },
        { CLAP_WINDOW_API_COCOA, false, false }, { nullptr, false, false },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (gui->is_api_supported (instance->plugin, c.api, c.floating), c.supported) << (c.api ? c.api : "null");
        if (! c.supported)
        {
            EXPECT_FALSE (gui->create (instance->plugin, c.api, c.floating)) << (c.api ? c.api : "null");
        }
    }

    const char* api = nullptr;
    bool floating = true;
    ASSERT_TRUE (gui->get_preferred_api (instance->plugin, &api, &floating));
    EXPECT_STREQ (api, CLAP_WINDOW_API_X11);
    EXPECT_FALSE (floating);
    EXPECT_EQ (ResizableTestEditor::liveCount(), 0);
}

TEST_P (PluginAdapterGui, CreateMakesTheEditorAndDestroyDeletesIt)
{
    for (int round = 0; round < 3; ++round)
    {
        ASSERT_TRUE (gui->create (instance->plugin, CLAP_WINDOW_API_X11, false));
        EXPECT_EQ (ResizableTestEditor::liveCount(), 1);
        EXPECT_EQ (instance->processor().getActiveEditor(), instance->editor());
        gui->destroy (instance->plugin);
        EXPECT_EQ (ResizableTestEditor::liveCount(), 0);
        EXPECT_EQ (instance->processor().getActiveEditor(), nullptr);
    }
}

TEST_P (PluginAdapterGui, CallsOutOfOrderGetAClearNo)
{
    uint32_t width = 0, height = 0;
    clap_gui_resize_hints_t hints {};
    clap_window_t window {};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = 1;
    const struct
    {
        const char* name;
        std::function<bool()> call;
    } beforeCreate[] = {
        { "gui get_size", [&] { return gui->get_size (instance->plugin, &width, &height); } },
        { "gui can_resize", [&] { return gui->can_resize (instance->plugin); } },
        { "gui get_resize_hints", [&] { return gui->get_resize_hints (instance->plugin, &hints); } },
        { "gui adjust_size", [&] { return gui->adjust_size (instance->plugin, &width, &height); } },
        { "gui set_size", [&] { return gui->set_size (instance->plugin, 800, 400); } },
        { "gui set_parent", [&] { return gui->set_parent (instance->plugin, &window); } },
        { "gui show", [&] { return gui->show (instance->plugin); } },
        { "gui hide", [&] { return gui->hide (instance->plugin); } },
        { "gui destroy", [&] { gui->destroy (instance->plugin); return false; } },
    };
    for (const auto& c : beforeCreate)
    {
        testing::internal::CaptureStderr();
        EXPECT_FALSE (c.call()) << c.name;
        EXPECT_NE (testing::internal::GetCapturedStderr().find (std::string (c.name) + ": called before create"),
                   std::string::npos)
            << c.name;
    }

    ASSERT_TRUE (gui->create (instance->plugin, CLAP_WINDOW_API_X11, false));
    testing::internal::CaptureStderr();
    EXPECT_FALSE (gui->create (instance->plugin, CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE (gui->get_size (instance->plugin, nullptr, &height));
    EXPECT_FALSE (gui->set_parent (instance->plugin, nullptr));
    window.api = CLAP_WINDOW_API_WAYLAND;
    EXPECT_FALSE (gui->set_parent (instance->plugin, &window));
    const auto said = testing::internal::GetCapturedStderr();
    for (const char* line : { "gui create: called while the gui exists", "gui get_size: null width or height",
                              "gui set_parent: null window", "gui set_parent: not a window of the offered API" })
        EXPECT_NE (said.find (line), std::string::npos) << line << "\n" << said;

    // Floating windows' title and transient parent do not apply; the host's scale is not
    // put on top of the display's.
    EXPECT_FALSE (gui->set_transient (instance->plugin, &window));
    gui->suggest_title (instance->plugin, "title");
    EXPECT_FALSE (gui->set_scale (instance->plugin, 2.0));
    EXPECT_EQ (sizeOf (*instance), (Size { 1200, 554 }));
}

TEST_P (PluginAdapterGui, DestroyingTheInstanceWithItsGuiOpenDeletesTheEditor)
{
    ASSERT_TRUE (gui->create (instance->plugin, CLAP_WINDOW_API_X11, false));
    testing::internal::CaptureStderr();
    instance->destroy();
    EXPECT_NE (testing::internal::GetCapturedStderr().find ("destroy: called while the gui exists"), std::string::npos);
    EXPECT_EQ (ResizableTestEditor::liveCount(), 0);
}

TEST_P (PluginAdapterGui, SizesGoThroughTheEditorsConstrainer)
{
    ASSERT_TRUE (gui->create (instance->plugin, CLAP_WINDOW_API_X11, false));
    EXPECT_EQ (sizeOf (*instance), (Size { 1200, 554 }));
    EXPECT_TRUE (gui->can_resize (instance->plugin));

    clap_gui_resize_hints_t hints {};
    ASSERT_TRUE (gui->get_resize_hints (instance->plugin, &hints));
    EXPECT_TRUE (hints.can_resize_horizontally);
    EXPECT_TRUE (hints.can_resize_vertically);
    EXPECT_TRUE (hints.preserve_aspect_ratio);
    EXPECT_EQ (hints.aspect_ratio_width, 2166847u);
    EXPECT_EQ (hints.aspect_ratio_height, 1000000u);

    // In order: a size set_size refuses leaves the one before it.
    const struct
    {
        Size request, adjusted;
        bool taken;
        Size after;
    } cases[] = {
        { { 1500, 200 }, { 601, 277 }, false, { 1200, 554 } },   { { 700, 700 }, { 700, 323 }, false, { 1200, 554 } },
        { { 600, 277 }, { 600, 277 }, true, { 600, 277 } },      { { 4000, 4000 }, { 2000, 923 }, false, { 600, 277 } },
        { { 2000, 923 }, { 2000, 923 }, true, { 2000, 923 } },   { { 100, 50 }, { 600, 277 }, false, { 2000, 923 } },
        { { 1000, 1000 }, { 1000, 462 }, false, { 2000, 923 } }, { { 1000, 462 }, { 1000, 462 }, true, { 1000, 462 } },
        { { 3000, 500 }, { 1084, 500 }, false, { 1000, 462 } },  { { 0, 0 }, { 600, 277 }, false, { 1000, 462 } },
        { { 601, 2000 }, { 601, 277 }, false, { 1000, 462 } },   { { 1200, 554 }, { 1200, 554 }, true, { 1200, 554 } },
    };
    for (const auto& c : cases)
    {
        Size adjusted = c.request;
        ASSERT_TRUE (gui->adjust_size (instance->plugin, &adjusted.width, &adjusted.height));
        EXPECT_EQ (adjusted, c.adjusted) << "adjust " << c.request;

        EXPECT_EQ (gui->set_size (instance->plugin, c.request.width, c.request.height), c.taken) << "set " << c.request;
        EXPECT_EQ (sizeOf (*instance), c.after) << "set " << c.request;
        EXPECT_EQ (editorSize (*instance), c.after) << "set " << c.request;
    }
    EXPECT_TRUE (host.resizeRequests().empty());
}

TEST (PluginAdapterGuiSizes, EverySizeAdjustAnswersIsOneSetSizeTakesAsItIs)
{
    // On the host's loop: the same rule, without a thread hop for each of the 14,000 calls.
    FakeHost host;
    const auto instance = makeEditorInstance (host, true);
    const auto* gui = guiOf (*instance);
    ASSERT_TRUE (gui->create (instance->plugin, CLAP_WINDOW_API_X11, false));

    int widthsSeen = 0;
    for (uint32_t width = 600; width <= 2000; ++width)
        for (const uint32_t height : { 0u, 277u, 554u, 923u, 2000u })
        {
            Size adjusted { width, height };
            ASSERT_TRUE (gui->adjust_size (instance->plugin, &adjusted.width, &adjusted.height));
            ASSERT_TRUE (gui->set_size (instance->plugin, adjusted.width, adjusted.height)) << width << " x " << height;
            ASSERT_EQ (sizeOf (*instance), adjusted);
            ASSERT_EQ (editorSize (*instance), adjusted);

            Size again = adjusted;
            ASSERT_TRUE (gui->adjust_size (instance->plugin, &again.width, &again.height));
            ASSERT_EQ (again, adjusted) << width << " x " << height;
            widthsSeen += height == 2000u && adjusted.width == width ? 1 : 0;
        }

    // Asked for a tall window, every width from 600 to 2000 is a size of its own.
    EXPECT_EQ (widthsSeen, 1401);
    gui->destroy (instance->plugin);
}

TEST_P (PluginAdapterGui, TheEditorsOwnResizesAskTheHost)
{
    ASSERT_TRUE (gui->create (instance->plugin, CLAP_WINDOW_API_X11, false));

    host.acceptResize = true;
    resizeFromTheEditor (*instance, 900, 500);
    ASSERT_TRUE (awaitTheHostsAnswer (*instance, host));
    const auto requests = host.resizeRequests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_TRUE (requests[0].onMainThread);
    const Size asked { requests[0].width, requests[0].height };
    EXPECT_EQ (editorSize (*instance), asked);
    EXPECT_EQ (sizeOf (*instance), asked);
    EXPECT_NEAR (asked.width / 2.166847, asked.height, 1.0);

    // What the resize corner asks for is a size the host may set again unchanged.
    Size again = asked;
    ASSERT_TRUE (gui->adjust_size (instance->plugin, &again.width, &again.height));
    EXPECT_EQ (again, asked);

    // A host that refuses keeps the editor at the size it agreed to.
    host.acceptResize = false;
    resizeFromTheEditor (*instance, 1500, 800);
    ASSERT_TRUE (awaitTheHostsAnswer (*instance, host));
    EXPECT_EQ (host.resizeRequests().size(), 2u);
    EXPECT_EQ (editorSize (*instance), asked);
    EXPECT_EQ (sizeOf (*instance), asked);
}

TEST (PluginAdapterGuiHost, OnOurOwnMessageThreadTheHostsMainThreadAsksForTheLatestSize)
{
    // The sizes the editor wants while the host's main thread has not called back give way
    // to the latest, which that thread asks for.
    FakeHost host;
    auto instance = makeEditorInstance (host, false);
    const auto* gui = guiOf (*instance);
    ASSERT_TRUE (gui->create (instance->plugin, CLAP_WINDOW_API_X11, false));

    host.acceptResize = false;
    Size last;
    for (const int width : { 700, 800, 900, 1000, 1100 })
        last = resizeFromTheEditor (*instance, width, 300);
    EXPECT_TRUE (host.resizeRequests().empty());
    ASSERT_TRUE (awaitTheHostsAnswer (*instance, host));

    // The last size was asked for, and refused, the editor is back where it was.
    const auto requests = host.resizeRequests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ ((Size { requests[0].width, requests[0].height }), last);
    EXPECT_TRUE (requests[0].onMainThread);
    EXPECT_EQ (editorSize (*instance), (Size { 1200, 554 }));
    gui->destroy (instance->plugin);
}

TEST (PluginAdapterGuiHost, ASizeNotYetAskedForGoesWithTheEditor)
{
    // Closed, or destroyed with its editor open, before the host's main thread called back:
    // the host is asked for nothing.
    for (const bool closeFirst : { true, false })
    {
        SCOPED_TRACE (closeFirst ? "gui.destroy, then on_main_thread" : "destroy with the gui open");
        FakeHost host;
        auto instance = makeEditorInstance (host, false);
        const auto* gui = guiOf (*instance);
        ASSERT_TRUE (gui->create (instance->plugin, CLAP_WINDOW_API_X11, false));
        resizeFromTheEditor (*instance, 900, 500);
        ASSERT_TRUE (awaitCallbackRequest (host));

        testing::internal::CaptureStderr();
        if (closeFirst)
        {
            gui->destroy (instance->plugin);
            instance->pumpLoop (host, 20);
        }
        instance->destroy();
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE (host.resizeRequests().empty());
    }
}

TEST (PluginAdapterGuiHost, AHostThatCannotBeAskedKeepsTheEditorAtItsSize)
{
    FakeHost host;
    host.offerGui = false;
    auto instance = makeEditorInstance (host, true);
    const auto* gui = guiOf (*instance);
    ASSERT_TRUE (gui->create (instance->plugin, CLAP_WINDOW_API_X11, false));
    resizeFromTheEditor (*instance, 900, 500);
    EXPECT_EQ (editorSize (*instance), (Size { 1200, 554 }));
    gui->destroy (instance->plugin);
}

TEST (PluginAdapterGuiHost, WithoutAnXDisplaySetParentSaysSo)
{
    // No X server listens on this display.
    const ScopedEnvironmentVariable display ("DISPLAY", ":7391");
    FakeHost host;
    auto instance = makeEditorInstance (host, true);
    const auto* gui = guiOf (*instance);
    ASSERT_TRUE (gui->create (instance->plugin, CLAP_WINDOW_API_X11, false));
    clap_window_t window {};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = 0x200001;
    testing::internal::CaptureStderr();
    EXPECT_FALSE (gui->set_parent (instance->plugin, &window));
    EXPECT_NE (testing::internal::GetCapturedStderr().find ("the editor cannot open: there is no display"),
               std::string::npos);
    EXPECT_TRUE (gui->show (instance->plugin));
    gui->destroy (instance->plugin);
    instance->destroy();
}

//==============================================================================
namespace
{
/** A real X server and the host's own connection to it; skips the test without Xvfb. */
class PluginAdapterGuiWindow : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        const auto& server = privateXServer();
        if (! server)
            GTEST_SKIP() << "needs an X server for real windows: " << server.problem;
        std::string error;
        x = ombrex::host::X11Host::open (error);
        ASSERT_NE (x, nullptr) << error;
    }

    /** Opens an instance's editor in a new window of the host's, as a host does. */
    unsigned long open (const Instance& instance)
    {
        const auto* gui = guiOf (instance);
        EXPECT_TRUE (gui->create (instance.plugin, CLAP_WINDOW_API_X11, false));
        const auto size = sizeOf (instance);
        const auto window = x->createWindow (size.width, size.height);
        clap_window_t parent {};
        parent.api = CLAP_WINDOW_API_X11;
        parent.x11 = window;
        EXPECT_TRUE (gui->set_parent (instance.plugin, &parent));
        EXPECT_TRUE (gui->show (instance.plugin));
        return window;
    }

    void close (const Instance& instance, unsigned long window)
    {
        const auto* gui = guiOf (instance);
        EXPECT_TRUE (gui->hide (instance.plugin));
        gui->destroy (instance.plugin);
        x->destroy (window);
    }

    /** The one child of the host window, its size and whether it shows, after the loop ran. */
    std::string childOf (unsigned long window)
    {
        x->sync();
        const auto children = x->children (window);
        if (children.size() != 1)
            return std::to_string (children.size()) + " children";
        const auto g = x->geometry (children[0]);
        return g ? std::to_string (g->width) + "x" + std::to_string (g->height) + " at " + std::to_string (g->x) + ","
                       + std::to_string (g->y) + (g->viewable ? " shown" : " hidden")
                 : "gone";
    }

    uint32_t centreColour (unsigned long window)
    {
        x->sync();
        ombrex::host::RgbImage image;
        std::string error;
        EXPECT_TRUE (x->capture (window, image, error)) << error;
        return image.width > 0 ? image.at (image.width / 2, image.height / 2) : 0;
    }

    /** X errors on the host's connection and on the plug-in's (which the plug-in keeps). */
    int xErrors() const { return x->errorCount() + vl::clap::XErrorFilter::errorsKept() - keptBefore; }

    /** Turns the loop until the host window's child reads `expected` (mapping and resizing
        take the plug-in's X connection a while on a busy machine), or fails with what it read. */
    testing::AssertionResult childBecomes (const Instance& instance, FakeHost& host, unsigned long window,
                                           const std::string& expected)
    {
        std::string read;
        if (loopUntil (instance, host, [&] { return (read = childOf (window)) == expected; }))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the host window's child never became " << expected << " in 20 s: " << read;
    }

    /** Turns the loop until the editor has painted its fill in the middle of the host window. */
    testing::AssertionResult paints (const Instance& instance, FakeHost& host, unsigned long window)
    {
        uint32_t read = 0;
        if (loopUntil (instance, host, [&] { return (read = centreColour (window)) == ResizableTestEditor::fillColour; }))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the editor's fill never showed in the middle of the host window in 20 s: "
                                           << std::hex << read;
    }

    static bool loopUntil (const Instance& instance, FakeHost& host, const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
        while (! done())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            instance.pumpLoop (host, 20);
        }
        return true;
    }

    std::unique_ptr<ombrex::host::X11Host> x;
    const int keptBefore = vl::clap::XErrorFilter::errorsKept();
};
} // namespace

INSTANTIATE_TEST_SUITE_P (Loops, PluginAdapterGuiWindow, testing::Values (false, true),
                          [] (const auto& info) { return info.param ? "HostLoop" : "OwnThread"; });

TEST_P (PluginAdapterGuiWindow, TheEditorBecomesAChildOfTheHostWindowAndPaints)
{
    FakeHost host;
    auto instance = makeEditorInstance (host, GetParam());
    const auto fdsBefore = host.fds.size();
    const auto window = open (*instance);

    EXPECT_TRUE (childBecomes (*instance, host, window, "1200x554 at 0,0 shown"));
    EXPECT_TRUE (paints (*instance, host, window));
    EXPECT_GT (ResizableTestEditor::paintCount(), 0);
    // A host that drives the loop watches JUCE's X connection too.
    if (GetParam())
    {
        EXPECT_GT (host.fds.size(), fdsBefore);
    }

    // Hidden, the editor leaves the host's window; shown, it is back.
    ASSERT_TRUE (guiOf (*instance)->hide (instance->plugin));
    EXPECT_TRUE (childBecomes (*instance, host, window, "0 children"));
    ASSERT_TRUE (guiOf (*instance)->show (instance->plugin));
    EXPECT_TRUE (childBecomes (*instance, host, window, "1200x554 at 0,0 shown"));

    // The host resizes its window and then the editor.
    x->resize (window, 600, 277);
    ASSERT_TRUE (guiOf (*instance)->set_size (instance->plugin, 600, 277));
    EXPECT_TRUE (childBecomes (*instance, host, window, "600x277 at 0,0 shown"));
    EXPECT_TRUE (paints (*instance, host, window));

    close (*instance, window);
    instance->destroy();
    EXPECT_EQ (xErrors(), 0);
}

TEST_P (PluginAdapterGuiWindow, OpensAndClosesAgainInOneInstanceAndInTwo)
{
    FakeHost firstHost, secondHost;
    auto first = makeEditorInstance (firstHost, GetParam());
    auto second = makeEditorInstance (secondHost, GetParam());

    for (int round = 0; round < 3; ++round)
    {
        const auto firstWindow = open (*first);
        const auto secondWindow = open (*second);
        EXPECT_TRUE (childBecomes (*first, firstHost, firstWindow, "1200x554 at 0,0 shown")) << "round " << round;
        EXPECT_TRUE (childBecomes (*first, firstHost, secondWindow, "1200x554 at 0,0 shown")) << "round " << round;
        EXPECT_EQ (ResizableTestEditor::liveCount(), 2);
        close (*second, secondWindow);
        close (*first, firstWindow);
        EXPECT_EQ (ResizableTestEditor::liveCount(), 0);
    }

    // The second instance's window still works once the first instance is gone.
    first->destroy();
    const auto window = open (*second);
    EXPECT_TRUE (childBecomes (*second, secondHost, window, "1200x554 at 0,0 shown"));
    EXPECT_TRUE (paints (*second, secondHost, window));
    close (*second, window);
    second->destroy();
    EXPECT_EQ (xErrors(), 0);
}

TEST_P (PluginAdapterGuiWindow, ANewParentTakesTheEditorOver)
{
    FakeHost host;
    auto instance = makeEditorInstance (host, GetParam());
    const auto first = open (*instance);
    const auto second = x->createWindow (1200, 554);
    clap_window_t parent {};
    parent.api = CLAP_WINDOW_API_X11;
    parent.x11 = second;
    ASSERT_TRUE (guiOf (*instance)->set_parent (instance->plugin, &parent));
    EXPECT_TRUE (childBecomes (*instance, host, second, "1200x554 at 0,0 shown"));
    EXPECT_EQ (childOf (first), "0 children");
    close (*instance, second);
    x->destroy (first);
    EXPECT_EQ (xErrors(), 0);
}

TEST_P (PluginAdapterGuiWindow, AHostThatDestroysItsWindowFirstHearsOfNoXError)
{
    // Hidden first, the editor has left the window and nothing of ours goes with it; still
    // shown, our requests for the window that went fail on our own connection only.
    const struct
    {
        const char* name;
        bool hideFirst; // and then none on our connection either
    } cases[] = { { "hidden, then the window destroyed", true }, { "the window destroyed while shown", false } };
    for (const auto& c : cases)
    {
        FakeHost host;
        auto instance = makeEditorInstance (host, GetParam());
        const auto window = open (*instance);
        ASSERT_TRUE (childBecomes (*instance, host, window, "1200x554 at 0,0 shown")) << c.name;
        const auto keptAtStart = vl::clap::XErrorFilter::errorsKept();

        if (c.hideFirst)
        {
            ASSERT_TRUE (guiOf (*instance)->hide (instance->plugin));
        }
        x->destroy (window);
        x->sync();
        instance->pumpLoop (host, 100);
        guiOf (*instance)->destroy (instance->plugin);
        instance->destroy();

        EXPECT_EQ (x->errorCount(), 0) << c.name;
        if (c.hideFirst)
        {
            EXPECT_EQ (vl::clap::XErrorFilter::errorsKept(), keptAtStart) << c.name;
        }
    }
}

TEST_P (PluginAdapterGuiWindow, TheHostsOwnXErrorsStillReachItsHandler)
{
    FakeHost host;
    auto instance = makeEditorInstance (host, GetParam());
    const auto window = open (*instance);
    ASSERT_TRUE (childBecomes (*instance, host, window, "1200x554 at 0,0 shown"));

    // A window id that the host's connection never made.
    x->destroy (window + 0x1000);
    x->sync();
    EXPECT_EQ (x->errorCount(), 1);

    close (*instance, window);
    instance->destroy();
}
