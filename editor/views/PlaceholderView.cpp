/*
 * Covers the editor with a plain dark page that a click on it removes from its parent, leaving the
 * object alive.
 */
#include "editor/views/PlaceholderView.h"

#include "editor/Palette.h"

PlaceholderView::PlaceholderView (SharedInterface& sharedToUse) : shared (sharedToUse)
{
    setOpaque (true);
    setWantsKeyboardFocus (true);
}

void PlaceholderView::mouseDown (const juce::MouseEvent&)
{
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
}

void PlaceholderView::paint (juce::Graphics& g) { g.fillAll (paletteDark()); }
