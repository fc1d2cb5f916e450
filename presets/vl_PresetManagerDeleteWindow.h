#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The window Delete opens over the whole browser, to confirm deleting `targetPath` (a preset
    file or a folder). Placeholder: it dims the browser and closes on a click, until the window
    with its message and buttons takes its place. */
class vl_PresetManagerDeleteWindow : public juce::Component
{
public:
    explicit vl_PresetManagerDeleteWindow (const juce::String& targetPath);

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;

    /** The browser's layout unit. */
    float unit = 9.0f;
    const juce::String targetPath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (vl_PresetManagerDeleteWindow)
};
