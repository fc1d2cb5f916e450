// The gui command: the editor in an X11 window of this host, driven through the host's loop.
#include "tools/host/Commands.h"
#include "tools/host/EditorWindow.h"
#include "tools/host/Output.h"
#include "tools/host/Session.h"
#include "tools/host/X11Host.h"

#include <chrono>
#include <map>
#include <thread>

namespace ombrex::host
{
namespace
{
// Formats a size as WIDTHxHEIGHT, the form every gui record uses.
std::string sizeText (uint32_t width, uint32_t height)
{
    return std::to_string (width) + "x" + std::to_string (height);
}

/** One instance's editor in a window of ours. */
struct Editor
{
    // The instance and its gui table must outlive the Editor; runGui keeps the instances alive in
    // their own vector.
    PluginInstance& instance;
    const clap_plugin_gui_t& gui;
    // Zero while no window is open; answerResizeRequest relies on that to ignore late requests.
    unsigned long window = 0;

    const clap_plugin_t* plugin() const { return instance.plugin(); }

    bool size (uint32_t& width, uint32_t& height) const { return gui.get_size (plugin(), &width, &height); }
};

// Takes each editor through open, the requested steps and close, and prints one record per action.
// Every action is followed by runLoop so the plug-in's main-thread work can happen before any
// state is read back.
class GuiRun
{
public:
    GuiRun (const Options& o, X11Host& xIn, std::vector<Editor>& all) : options (o), x (xIn), editors (all) {}

    bool open (Editor& editor, int index, int round, std::string& error);
    bool step (Editor& editor, const Options::GuiStep& step, std::string& error);
    void close (Editor& editor, int index, int round);

    /** Turns every host's main loop for a while: due timers, ready descriptors, main-thread
        callbacks, and the editors' resize requests (the window first, then the editor). */
    void runLoop (double seconds);

private:
    bool drag (Editor& editor, const Options::GuiStep& step, std::string& error);
    bool click (Editor& editor, int atX, int atY, int clicks, std::string& error);
    bool key (Editor& editor, const std::string& name, std::string& error);
    bool screenshot (Editor& editor, const std::string& path, std::string& error);
    void answerResizeRequest (Editor& editor);
    std::string editorWindowText (const Editor& editor) const;

    const Options& options;
    X11Host& x;
    std::vector<Editor>& editors;
};

void GuiRun::runLoop (double seconds)
{
    using Clock = std::chrono::steady_clock;
    // The do-while makes at least one pass even when seconds is zero or negative, and each pass
    // sleeps 1 ms so the loop does not spin.
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (seconds));
    do
    {
        for (auto& editor : editors)
        {
            editor.instance.idle();
            answerResizeRequest (editor);
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    } while (Clock::now() < end);
}

void GuiRun::answerResizeRequest (Editor& editor)
{
    // Taking the request clears it, so each request is answered once, and only the latest one made
    // since the previous pass is seen.
    const auto request = editor.instance.hostContext().takeResizeRequest();
    if (! request)
        return;
    printRecord ("gui-request-resize size=" + sizeText (request->width, request->height)
                 + " accepted=" + (request->accepted ? "true" : "false"));
    // After close the window is 0, so a late request is only printed.
    if (request->accepted && editor.window != 0)
    {
        x.resize (editor.window, request->width, request->height);
        editor.gui.set_size (editor.plugin(), request->width, request->height);
    }
}

std::string GuiRun::editorWindowText (const Editor& editor) const
{
    // The editor is expected to be the only child of the host's window; with any other count no
    // editor geometry is printed.
    const auto children = x.children (editor.window);
    std::string text = "children=" + std::to_string (children.size());
    if (children.size() == 1)
        if (const auto g = x.geometry (children[0]))
            text += " editor=" + sizeText (g->width, g->height) + " editor-at=" + std::to_string (g->x) + ","
                    + std::to_string (g->y) + " editor-viewable=" + (g->viewable ? "true" : "false");
    return text;
}

bool GuiRun::open (Editor& editor, int index, int round, std::string& error)
{
    OpenedEditor opened;
    if (! openEditorWindow (editor.gui, editor.plugin(), x, editor.window, opened, error))
        return false;
    // Running the loop before the record lets the editor map and lay out its window, so
    // editorWindowText reports where it settled.
    runLoop (options.guiSeconds);

    const auto& hints = opened.hints;
    printRecord ("gui-opened instance=" + std::to_string (index) + " round=" + std::to_string (round)
                 + " api=" + quote (textOrEmpty (opened.api)) + " floating=" + (opened.floating ? "true" : "false")
                 + " set-scale=" + (opened.scaled ? "true" : "false") + " size=" + sizeText (opened.width, opened.height)
                 + " can-resize=" + (editor.gui.can_resize (editor.plugin()) ? "true" : "false")
                 + (opened.hinted ? " keep-ratio=" + std::string (hints.preserve_aspect_ratio ? "true" : "false") + " ratio="
                                        + std::to_string (hints.aspect_ratio_width) + ":"
                                        + std::to_string (hints.aspect_ratio_height)
                                  : std::string (" hints=none"))
                 + " " + editorWindowText (editor));
    return true;
}

bool GuiRun::step (Editor& editor, const Options::GuiStep& step, std::string& error)
{
    using Kind = Options::GuiStep::Kind;
    if (step.kind == Kind::png)
        return screenshot (editor, step.path, error);
    if (step.kind == Kind::drag)
        return drag (editor, step, error);
    if (step.kind == Kind::click || step.kind == Kind::doubleClick)
        return click (editor, step.x, step.y, step.kind == Kind::doubleClick ? 2 : 1, error);
    if (step.kind == Kind::key)
        return key (editor, step.path, error);
    if (step.kind == Kind::values)
        return printParameterValues (editor.instance, error);

    // Any step kind not dispatched above is a size step.
    uint32_t width = step.width, height = step.height;
    // adjust_size may change width and height in place; on a false answer the requested size is
    // restored, so set_size gets it unchanged.
    const bool adjusted = editor.gui.adjust_size (editor.plugin(), &width, &height);
    if (! adjusted)
        width = step.width, height = step.height;
    // Here the editor is sized before the window, the reverse of the order in answerResizeRequest.
    const bool set = editor.gui.set_size (editor.plugin(), width, height);
    x.resize (editor.window, width, height);
    runLoop (options.guiSeconds);

    uint32_t nowWidth = 0, nowHeight = 0;
    // The size is read back from the plug-in after the loop, so the record shows what the editor
    // kept rather than what was asked for.
    editor.size (nowWidth, nowHeight);
    printRecord ("gui-size requested=" + sizeText (step.width, step.height) + " adjusted="
                 + (adjusted ? sizeText (width, height) : std::string ("no")) + " set=" + (set ? "true" : "false")
                 + " size=" + sizeText (nowWidth, nowHeight) + " " + editorWindowText (editor));
    return true;
}

bool GuiRun::drag (Editor& editor, const Options::GuiStep& step, std::string& error)
{
    if (! x.canMovePointer())
    {
        error = "the X server has no XTest extension to move the pointer";
        return false;
    }
    uint32_t width = 0, height = 0;
    const auto window = x.geometry (editor.window);
    if (! editor.size (width, height) || ! window)
    {
        error = "the editor's size is unknown";
        return false;
    }
    // From the point given, or a few pixels inside the bottom-right corner, where editors
    // keep their resize corner.
    const int dx = step.dx, dy = step.dy;
    // Coordinates are the window's origin plus an offset inside it. The default start is 4 pixels
    // in from the bottom-right corner, so a 400x300 editor starts at (396, 296) within the window.
    const int startX = window->x + (step.fromPoint ? step.x : int (width) - 4);
    const int startY = window->y + (step.fromPoint ? step.y : int (height) - 4);
    x.movePointer (startX, startY);
    runLoop (0.05);
    x.setButton (true);
    runLoop (0.05);
    constexpr int moves = 10;
    // Ten evenly spaced moves using integer division. dx=25 gives offsets 2, 5, 7, and so on up to
    // 25; the last move always lands on the full offset.
    for (int i = 1; i <= moves; ++i)
    {
        x.movePointer (startX + dx * i / moves, startY + dy * i / moves);
        runLoop (0.03);
    }
    x.setButton (false);
    runLoop (options.guiSeconds);

    // The size is read again after the drag so the record shows any resize the drag caused; a
    // window that has disappeared prints as gone.
    editor.size (width, height);
    const auto after = x.geometry (editor.window);
    printRecord ("gui-drag "
                 + (step.fromPoint ? "at=" + std::to_string (step.x) + "," + std::to_string (step.y) + " " : std::string())
                 + "by=" + std::to_string (dx) + "," + std::to_string (dy) + " size=" + sizeText (width, height)
                 + " window=" + (after ? sizeText (after->width, after->height) : std::string ("gone")) + " "
                 + editorWindowText (editor));
    return true;
}

bool GuiRun::click (Editor& editor, int atX, int atY, int clicks, std::string& error)
{
    const auto window = x.geometry (editor.window);
    if (! x.canMovePointer() || ! window)
    {
        error = "the X server has no XTest extension to move the pointer";
        return false;
    }
    x.movePointer (window->x + atX, window->y + atY);
    runLoop (0.05);
    // A double click is two press-and-release pairs, 30 ms apart, at the same point.
    for (int i = 0; i < clicks; ++i)
    {
        x.setButton (true);
        runLoop (0.03);
        x.setButton (false);
        runLoop (0.03);
    }
    runLoop (options.guiSeconds);
    printRecord (std::string (clicks > 1 ? "gui-double-click" : "gui-click") + " at=" + std::to_string (atX) + ","
                 + std::to_string (atY) + " " + editorWindowText (editor));
    return true;
}

bool GuiRun::key (Editor& editor, const std::string& name, std::string& error)
{
    if (! x.canMovePointer())
    {
        error = "the X server has no XTest extension to press keys";
        return false;
    }
    // pressKey takes an X keysym name; an unknown name fails the step.
    if (! x.pressKey (name))
    {
        error = "the X server knows no key " + quote (name);
        return false;
    }
    runLoop (options.guiSeconds);
    printRecord ("gui-key name=" + quote (name) + " " + editorWindowText (editor));
    return true;
}

bool GuiRun::screenshot (Editor& editor, const std::string& path, std::string& error)
{
    // A picture of the editor, not of the host's window before the editor's shows on it, which
    // a busy machine may take seconds to reach.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);
    RgbImage image;
    for (;;)
    {
        x.sync();
        if (! x.capture (editor.window, image, error))
            return false;
        const auto middle = image.at (image.width / 2, image.height / 2);
        // The capture repeats every 50 ms until the centre pixel differs from the host window's
        // own background colour. After 30 s the last capture is kept anyway.
        if (middle != X11Host::windowBackground || std::chrono::steady_clock::now() > deadline)
            break;
        runLoop (0.05);
    }
    if (const auto written = writePng (path, image); ! written.empty())
    {
        error = written;
        return false;
    }
    const auto centre = image.at (image.width / 2, image.height / 2);
    // centre-share is the fraction of pixels that match the centre colour: 153600 matching pixels
    // in a 640x480 image give 0.5, and a value near 1 means an almost uniform picture.
    size_t same = 0;
    for (int yy = 0; yy < image.height; ++yy)
        for (int xx = 0; xx < image.width; ++xx)
            same += image.at (xx, yy) == centre ? 1 : 0;
    // Eight bytes hold the six hex digits and the terminator.
    char colour[8];
    std::snprintf (colour, sizeof colour, "%06x", unsigned (centre));
    printRecord ("screenshot file=" + quote (path) + " size=" + sizeText (uint32_t (image.width), uint32_t (image.height))
                 + " centre=" + colour + " centre-share=" + number (double (same) / double (image.width * image.height)));
    return true;
}

void GuiRun::close (Editor& editor, int index, int round)
{
    // closeEditorWindow sets editor.window to zero, so later resize requests for this editor are
    // no longer applied.
    closeEditorWindow (editor.gui, editor.plugin(), x, editor.window);
    printRecord ("gui-closed instance=" + std::to_string (index) + " round=" + std::to_string (round));
}
} // namespace

int runGui (const Options& options)
{
    Session session;
    std::string error;
    if (! session.open (options.pluginPath, error))
        return fail (error);
    // One host record per instance, as a host has one per plug-in it loads.
    std::vector<std::unique_ptr<HostContext>> extraHosts;
    // The first instance uses the session's own host, and extraHosts owns the others. extraHosts
    // is declared before instances, so the instances are destroyed while their hosts still exist.
    std::vector<HostContext*> hosts { &session.host };
    for (int i = 1; i < options.instances; ++i)
        hosts.push_back (extraHosts.emplace_back (std::make_unique<HostContext>()).get());

    std::vector<std::unique_ptr<PluginInstance>> instances;
    std::vector<Editor> editors;
    for (auto* host : hosts)
    {
        // Both settings are made before the instance is created, so they hold from the plug-in's
        // first get_extension call. getExtension hides timer and fd support when loop support is
        // off.
        host->setOffersLoopSupport (options.hostLoop);
        host->setAcceptsResizeRequests (options.acceptResize);
        auto instance = PluginInstance::create (*session.library, *host, session.audio, options.pluginId, error);
        if (instance == nullptr)
            return fail (error);
        const auto* gui = instance->gui();
        if (gui == nullptr)
            return fail ("the plug-in offers no clap.gui");
        // The Editor refers to the PluginInstance object itself, which does not move when its
        // unique_ptr is moved into instances.
        editors.push_back ({ *instance, *gui });
        instances.push_back (std::move (instance));
    }

    // Before any editor opens, so that the plug-in finds the desktop's atoms in place (unless
    // the run asks for a bare X server).
    auto x = X11Host::open (error, options.desktopAtoms);
    if (x == nullptr)
        return fail (error);

    GuiRun run (options, *x, editors);
    for (int round = 0; round < options.opens; ++round)
    {
        for (size_t i = 0; i < editors.size(); ++i)
            if (! run.open (editors[i], int (i), round, error))
                return fail (error);
        // The gui steps act only on the first instance's editor, once per round, after every
        // editor is open.
        for (const auto& step : options.guiSteps)
            if (! run.step (editors.front(), step, error))
                return fail (error);
        // Editors close in the reverse order of opening.
        for (size_t i = editors.size(); i-- > 0;)
            run.close (editors[i], int (i), round);
        // A short loop between rounds lets main-thread work queued while closing run before the
        // next round's editors open.
        run.runLoop (0.05);
    }

    // Thread violations are summed over every host, the extra ones included. X errors are checked
    // first, so they decide the message when both occur.
    int violations = 0;
    for (const auto* host : hosts)
        violations += host->threadViolations();
    printRecord ("gui-done opens=" + std::to_string (options.opens) + " instances=" + std::to_string (options.instances)
                 + " x-errors=" + std::to_string (x->errorCount()));
    if (x->errorCount() > 0)
        return fail ("the X server reported " + std::to_string (x->errorCount()) + " errors");
    if (violations > 0)
        return fail ("the plug-in broke the threading rules " + std::to_string (violations) + " times");
    return 0;
}
} // namespace ombrex::host
