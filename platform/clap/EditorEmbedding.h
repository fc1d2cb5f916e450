#pragma once

#include "platform/clap/EditorSizing.h"
#include "platform/clap/abi/GuiExtension.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace vl::clap
{
/** A processor's editor living inside a host's window (X11, or Win32 on Windows), the work
    behind "clap.gui".
    The editor sits in a frame of our own, an opaque component that becomes the child of the
    host's window (addToDesktop with the native parent) and always has the editor's size.
    Sizes towards the host are physical pixels; the editor's are its own logical ones.

    When the editor changes its own size (its resize corner, or its own code), the host is
    asked to follow through `requestResize`; a host that refuses, or cannot be asked, gets
    the editor back at the size it last agreed to. The answer may come later, from any
    thread: until then the editor keeps the size it asked for, and only the answer to its
    latest request counts. Sizes set by the host pass through the editor's constrainer; one
    the editor cannot take exactly is refused and changes nothing.

    Hidden, the frame gives its native window up, so that the host may destroy its own
    window without taking one of ours with it; shown again, it makes a new one in the same
    parent. X errors on JUCE's own display connection stay on it (see XErrorFilter). Where
    the framework's peers cannot flush their pending repaints by themselves (Windows under
    wine, which signals no vertical blank), a pump of the system's file flushes them.

    Message thread only (or with the message manager locked). */
class EditorEmbedding
{
public:
    enum class ResizeAnswer
    {
        accepted,
        refused,
        later ///< the host's answer goes to the LateAnswer
    };

    /** Takes a host's late answer; safe to call once from any thread, also after the
        embedding has gone. */
    using LateAnswer = std::function<void (bool accepted)>;

    /** Asks the host to make its window this many physical pixels. */
    using ResizeRequest = std::function<ResizeAnswer (EditorSize physical, LateAnswer later)>;

    /** Null when the processor gives no editor. */
    static std::unique_ptr<EditorEmbedding> create (juce::AudioProcessor& processor, ResizeRequest requestResize);
    ~EditorEmbedding();

    EditorEmbedding (const EditorEmbedding&) = delete;
    EditorEmbedding& operator= (const EditorEmbedding&) = delete;

    juce::AudioProcessorEditor& getEditor() const noexcept { return *editor; }

    EditorSize size() const;
    bool canResize() const;
    EditorSizeLimits limits() const;

    /** The size the editor would take for this request, without taking it. */
    EditorSize adjust (EditorSize request) const;

    /** Takes the size asked for when the editor can take it exactly; false, with the size
        left as it was, when it cannot. */
    bool setSize (EditorSize request);

    /** True while the host has not answered the editor's latest request. */
    bool awaitsResizeAnswer() const noexcept { return answeredRequest != latestRequest; }

    /** The "clap.gui" window API the frame embeds into ("x11", or "win32" on Windows). */
    static const char* windowApi();

    /** The native handle of a host's window of that API (an X11 window id, an HWND). */
    static uintptr_t nativeHandleOf (const clap_window_t& window);

    /** True when JUCE has an X display to open windows on. */
    static bool windowSystemAvailable();

    /** Makes the frame a child of this native window (0 is refused); false when there is
        no window system or the window could not be made. */
    bool setParent (uintptr_t nativeParent);

    /** Shown, the frame is (again) a child of the parent last set; hidden, it has no native
        window. */
    void setVisible (bool shouldBeVisible);

    /** Flushes the peers' pending repaints while it lives, where they cannot themselves. */
    struct RepaintPump
    {
        virtual ~RepaintPump() = default;
    };

private:
    class Frame;

    EditorEmbedding (juce::AudioProcessor& processor, juce::AudioProcessorEditor* editor, ResizeRequest requestResize);

    /** True once the frame has a native window. */
    bool isEmbedded() const;
    bool embedIn (uintptr_t nativeParent);

    /** Null where the peers flush their own. */
    static std::unique_ptr<RepaintPump> makeRepaintPump();
    void leaveParent();

    /** Physical pixels per logical pixel where the frame is (or would be) shown. */
    double scale() const;
    EditorSize editorSize() const;
    void apply (EditorSize logical);
    void editorChangedItsSize();
    /** The host's answer to the latest request: the editor keeps its size or goes back. */
    void settleResize (bool accepted);
    void lateAnswer (uint64_t request, bool accepted);

    juce::AudioProcessor& processor;
    std::unique_ptr<Frame> frame;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<RepaintPump> repaintPump;
    ResizeRequest requestResize;
    EditorSize agreedSize; // logical; the size the host last set or agreed to
    EditorSize askedSize;  // logical; the size last asked for, or else agreedSize
    uint64_t latestRequest = 0;
    uint64_t answeredRequest = 0;
    uintptr_t parentWindow = 0;
    bool applying = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (EditorEmbedding)
};
} // namespace vl::clap
