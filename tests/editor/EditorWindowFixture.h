#pragma once

#include "core/processor/OmbrexAudioProcessor.h"
#include "editor/OmbrexAudioProcessorEditor.h"
#include "tests/support/OwnDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>

namespace ombrex::test
{
/** A real processor with its editor window opened the way a host opens it (the processor
    makes it and knows it as its active editor), without a display. */
struct EditorWindow
{
    /** `beforeOpening` may change the processor (its global settings, say) before the window
        is made. */
    explicit EditorWindow (const std::function<void (OmbrexAudioProcessor&)>& beforeOpening = {});
    ~EditorWindow();

    /** Closes the window and opens a new one on the same processor. */
    void reopen();
    void close();

    OmbrexAudioProcessorEditor& operator*() const { return *editor; }
    OmbrexAudioProcessorEditor* operator->() const { return editor; }

    /** The window painted into an image of its size, children and overlay included. */
    juce::Image paint() const;

    /** The pixel at a position in layout units. */
    juce::Point<int> at (float x, float y) const;

    /** The colour a snapshot shows at a position in layout units. */
    juce::Colour colourAt (const juce::Image& snapshot, float x, float y) const;

    /** Sets the panel colour index the window paints with. */
    void setPanelColour (int index);

    /** A left click on the window itself at a position in layout units. */
    void clickAt (float x, float y);

    /** Clicks the text button with this component id through the editor's handler. */
    void clickButton (const char* id);

    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<OmbrexAudioProcessor> processor;
    OmbrexAudioProcessorEditor* editor = nullptr;
};
} // namespace ombrex::test
