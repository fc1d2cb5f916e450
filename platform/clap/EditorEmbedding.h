#pragma once

#include "platform/clap/EditorSizing.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace vl::clap
{
/** A processor's editor living inside a host's X11 window, the work behind "clap.gui".
    The editor sits in a frame of our own, an opaque component that becomes the child of the
    host's window (addToDesktop with the native parent) and always has the editor's size.
    Sizes towards the host are physical pixels; the editor's are its own logical ones.

    When the editor changes its own size (its resize corner, or its own code), the host is
    asked to follow through `requestResize`; a host that refuses, or cannot be asked, gets
    the editor back at the size it last agreed to. Sizes set by the host pass through the
    editor's constrainer.

    Message thread only (or with the message manager locked). */
class EditorEmbedding
{
public:
    /** Asks the host to make its window this many physical pixels; true when it agrees. */
    using ResizeRequest = std::function<bool (EditorSize physical)>;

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

    /** Takes the adjusted size; true when that is the size asked for. */
    bool setSize (EditorSize request);

    /** True when JUCE has an X display to open windows on. */
    static bool windowSystemAvailable();

    /** Makes the frame a child of this X11 window (0 is refused); false when there is no X
        display or the window could not be made. */
    bool setParent (unsigned long x11Window);

    void setVisible (bool shouldBeVisible);

private:
    class Frame;

    EditorEmbedding (juce::AudioProcessor& processor, juce::AudioProcessorEditor* editor, ResizeRequest requestResize);

    /** True once the frame has a native window. */
    bool isEmbedded() const;

    /** Physical pixels per logical pixel where the frame is (or would be) shown. */
    double scale() const;
    EditorSize editorSize() const;
    void apply (EditorSize logical);
    void editorChangedItsSize();

    juce::AudioProcessor& processor;
    std::unique_ptr<Frame> frame;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    ResizeRequest requestResize;
    EditorSize agreedSize; // logical; the size the host last set or agreed to
    bool applying = false;
};
} // namespace vl::clap
