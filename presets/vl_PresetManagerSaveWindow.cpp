/*
 * A placeholder save window: it dims the browser and takes itself out of its parent on a click.
 */
#include "presets/vl_PresetManagerSaveWindow.h"

#include "presets/vl_PresetManager.h"

vl_PresetManagerSaveWindow::vl_PresetManagerSaveWindow (vl_PresetManager* managerToUse)
    : unit (managerToUse != nullptr ? managerToUse->unit : 9.0f), manager (managerToUse)
{
}

void vl_PresetManagerSaveWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xbf000000));
}

void vl_PresetManagerSaveWindow::mouseUp (const juce::MouseEvent&)
{
    // Without a parent the click does nothing, and the window stays where it is.
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
}
