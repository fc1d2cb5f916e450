#include "platform/clap/EditorEmbedding.h"

#include "platform/clap/WindowManagerAtoms.h"
#include "platform/clap/XErrorFilter.h"

#include <cstdint>

namespace vl::clap
{
/** The component that becomes the host window's child: opaque, so that its X window has the
    host window's depth, and always the editor's size. */
class EditorEmbedding::Frame final : public juce::Component
{
public:
    explicit Frame (EditorEmbedding& ownerIn) : owner (ownerIn) { setOpaque (true); }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
    void childBoundsChanged (juce::Component*) override { owner.editorChangedItsSize(); }

private:
    EditorEmbedding& owner;
};

std::unique_ptr<EditorEmbedding> EditorEmbedding::create (juce::AudioProcessor& processor, ResizeRequest requestResize)
{
    // JUCE reads the window manager's atoms once, when it opens its display (here, unless an
    // earlier editor did): they must exist by then, also on a server without a window manager.
    // From before our first window on it, the display keeps its X errors to itself.
    {
        const WindowManagerAtoms atoms;

        if (windowSystemAvailable())
            XErrorFilter::keepOwnErrors();
    }

    auto* editor = processor.createEditorIfNeeded();

    if (editor == nullptr)
        return nullptr;

    return std::unique_ptr<EditorEmbedding> (new EditorEmbedding (processor, editor, std::move (requestResize)));
}

EditorEmbedding::EditorEmbedding (juce::AudioProcessor& processorIn, juce::AudioProcessorEditor* editorIn,
                                  ResizeRequest requestResizeIn)
    : processor (processorIn),
      frame (std::make_unique<Frame> (*this)),
      editor (editorIn),
      requestResize (std::move (requestResizeIn))
{
    const juce::ScopedValueSetter<bool> settingUp (applying, true);
    editor->setTopLeftPosition (0, 0);
    frame->addAndMakeVisible (*editor);
    agreedSize = editorSize();
    askedSize = agreedSize;
    frame->setSize (editor->getWidth(), editor->getHeight());
}

EditorEmbedding::~EditorEmbedding()
{
    applying = true;
    repaintPump.reset();
    juce::PopupMenu::dismissAllActiveMenus();
    frame->removeChildComponent (editor.get());
    processor.editorBeingDeleted (editor.get());
    editor.reset();
    frame.reset();
}

//==============================================================================
EditorSize EditorEmbedding::editorSize() const
{
    return { (uint32_t) juce::jmax (0, editor->getWidth()), (uint32_t) juce::jmax (0, editor->getHeight()) };
}

double EditorEmbedding::scale() const
{
    if (auto* peer = frame->getPeer())
        return peer->getPlatformScaleFactor();

    auto& desktop = juce::Desktop::getInstance();

    if (auto* display = desktop.getDisplays().getPrimaryDisplay())
        return display->scale / desktop.getGlobalScaleFactor();

    return 1.0;
}

EditorSize EditorEmbedding::size() const
{
    return toPhysical (editorSize(), scale());
}

bool EditorEmbedding::canResize() const
{
    return editor->isResizable();
}

EditorSizeLimits EditorEmbedding::limits() const
{
    return limitsOf (editor->getConstrainer());
}

EditorSize EditorEmbedding::adjust (EditorSize request) const
{
    if (! canResize())
        return size();

    const auto s = scale();
    return toPhysical (constrainPhysicalRequest (limits(), s, request), s);
}

bool EditorEmbedding::setSize (EditorSize request)
{
    if (! canResize())
        return request == size();

    const auto s = scale();
    const auto logical = constrainPhysicalRequest (limits(), s, request);

    if (toPhysical (logical, s) != request)
        return false;

    apply (logical);
    agreedSize = editorSize();
    askedSize = agreedSize;
    return true;
}

void EditorEmbedding::apply (EditorSize logical)
{
    const juce::ScopedValueSetter<bool> hostSetsTheSize (applying, true);
    editor->setBounds (0, 0, (int) logical.width, (int) logical.height);
    frame->setSize (editor->getWidth(), editor->getHeight());
}

void EditorEmbedding::editorChangedItsSize()
{
    if (applying)
        return;

    const auto wanted = editorSize();

    if (wanted == askedSize)
        return;

    askedSize = wanted;
    const auto request = ++latestRequest;

    if (requestResize == nullptr)
    {
        settleResize (false);
        return;
    }

    // The answer comes on the message thread, where the embedding may have gone meanwhile.
    auto later = [self = juce::WeakReference<EditorEmbedding> (this), request] (bool accepted)
    {
        juce::MessageManager::callAsync ([self, request, accepted]
                                         {
                                             if (auto* embedding = self.get())
                                                 embedding->lateAnswer (request, accepted);
                                         });
    };

    // The host may set a size of its own while it answers.
    const auto answer = requestResize (toPhysical (wanted, scale()), std::move (later));

    if (answer != ResizeAnswer::later)
        settleResize (answer == ResizeAnswer::accepted);
}

void EditorEmbedding::lateAnswer (uint64_t request, bool accepted)
{
    // An older request's answer: the latest one's decides.
    if (request == latestRequest)
        settleResize (accepted);
}

void EditorEmbedding::settleResize (bool accepted)
{
    if (accepted)
    {
        agreedSize = editorSize();
        const juce::ScopedValueSetter<bool> following (applying, true);
        frame->setSize (editor->getWidth(), editor->getHeight());
    }
    else
    {
        apply (agreedSize);
    }

    askedSize = agreedSize;
    answeredRequest = latestRequest;
}

//==============================================================================
bool EditorEmbedding::windowSystemAvailable()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

bool EditorEmbedding::setParent (uintptr_t nativeParent)
{
    if (nativeParent == 0 || ! windowSystemAvailable())
        return false;

    // A new parent needs a new native window.
    leaveParent();
    parentWindow = nativeParent;
    return embedIn (nativeParent);
}

bool EditorEmbedding::embedIn (uintptr_t nativeParent)
{
    frame->setTopLeftPosition (0, 0);
    frame->addToDesktop (0, reinterpret_cast<void*> (nativeParent));

    if (repaintPump == nullptr)
        repaintPump = makeRepaintPump();

    return isEmbedded();
}

void EditorEmbedding::leaveParent()
{
    if (frame->isOnDesktop())
        frame->removeFromDesktop();
}

bool EditorEmbedding::isEmbedded() const
{
    auto* peer = frame->getPeer();
    return peer != nullptr && peer->getNativeHandle() != nullptr;
}

void EditorEmbedding::setVisible (bool shouldBeVisible)
{
    if (shouldBeVisible && parentWindow != 0 && ! frame->isOnDesktop())
        embedIn (parentWindow);

    frame->setVisible (shouldBeVisible);

    // A host usually destroys its window once the editor is hidden: ours goes first, while
    // the parent still exists.
    if (! shouldBeVisible)
        leaveParent();
}
} // namespace vl::clap
