#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class vl_PresetManager;

/** The window Save Preset opens over the whole browser, to name the preset and save it into
    `folderPath`. Placeholder: it dims the browser and closes on a click, until the window
    with its name field and buttons takes its place. */
class vl_PresetManagerSaveWindow : public juce::Component
{
public:
    explicit vl_PresetManagerSaveWindow (vl_PresetManager* manager);

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;

    /** The browser's layout unit. */
    float unit = 9.0f;
    /** Full path of the folder the preset is saved into. */
    juce::String folderPath;

private:
    vl_PresetManager* manager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (vl_PresetManagerSaveWindow)
};
