/*
 * A placeholder confirm window: it dims whatever lies under it and removes itself from its parent
 * on a click.
 */
#include "presets/vl_PresetManagerDeleteWindow.h"

vl_PresetManagerDeleteWindow::vl_PresetManagerDeleteWindow (const juce::String& path) : targetPath (path) {}

void vl_PresetManagerDeleteWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xbf000000));
}

void vl_PresetManagerDeleteWindow::mouseUp (const juce::MouseEvent&)
{
    // The window does not delete itself here; removing it leaves ownership with whoever created
    // it.
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
}
