/*
 * Opens a real processor's editor through the processor's own createEditorIfNeeded, and closes it
 * by calling editorBeingDeleted before deleting it, so the processor's active editor and the raw
 * pointer held here stay in step. The constructor's hook runs before the first opening, so any
 * settings it changes are the ones the editor opens with. The helpers turn layout-unit positions
 * into pixels with the editor's layoutUnit and send clicks straight to the editor's handlers.
 */
#include "tests/editor/EditorWindowFixture.h"

#include "tests/editor/EditorFixture.h"

#include <gtest/gtest.h>

namespace ombrex::test
{
EditorWindow::EditorWindow (const std::function<void (OmbrexAudioProcessor&)>& beforeOpening)
    : processor (std::make_unique<OmbrexAudioProcessor>())
{
    if (beforeOpening)
        beforeOpening (*processor);

    reopen();
}

EditorWindow::~EditorWindow()
{
    // Close first, because close calls into the processor, which must still exist at that point.
    close();
    processor.reset();
}

void EditorWindow::close()
{
    // Nothing to do when already closed, so a test's own close followed by the destructor's close
    // is a no-op the second time.
    if (editor == nullptr)
        return;

    processor->editorBeingDeleted (editor);
    delete editor;
    editor = nullptr;
}

void EditorWindow::reopen()
{
    close();
    editor = dynamic_cast<OmbrexAudioProcessorEditor*> (processor->createEditorIfNeeded());
}

juce::Image EditorWindow::paint() const { return snapshotOf (*editor); }

juce::Point<int> EditorWindow::at (float x, float y) const
{
    const auto u = editor->getShared().layoutUnit;
    // The result is truncated: at unit 12, the position (4.1, 1.35) gives pixel (49, 16).
    return { (int) (x * u), (int) (y * u) };
}

juce::Colour EditorWindow::colourAt (const juce::Image& snapshot, float x, float y) const
{
    const auto p = at (x, y);
    return snapshot.getPixelAt (p.x, p.y);
}

void EditorWindow::setPanelColour (int index)
{
    processor->globalSettings.panelColor = index;
    editor->repaint();
}

void EditorWindow::clickAt (float x, float y)
{
    const auto u = editor->getShared().layoutUnit;
    editor->mouseDown (mouseAt (*editor, { x * u, y * u }));
}

void EditorWindow::clickButton (const char* id)
{
    auto* button = editor->findButton (id);
    // If this fatal assertion fails, it returns only from this helper, and the calling test goes
    // on.
    ASSERT_NE (button, nullptr) << id;
    editor->buttonClicked (button);
}
} // namespace ombrex::test
