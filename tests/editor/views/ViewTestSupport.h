#pragma once

#include "tests/editor/EditorFixture.h"

#include <functional>
#include <memory>

namespace ombrex::test
{
/** A processor that counts how often the MIDI settings are applied to it (its constructor's
    own application is not counted). */
struct CountingProcessor : OmbrexAudioProcessor
{
    void applyMidiSettings() override
    {
        ++applications;
        OmbrexAudioProcessor::applyMidiSettings();
    }

    int applications = 0;
};

/** A view of type `View` over the whole of a stand-in editor of 1200 x 554 at layout unit
    12, as the editor shows it, on a counting processor. The view opens over the default
    global settings, which `prepare` may change first. */
template <typename View>
struct ViewOnEditor
{
    explicit ViewOnEditor (const std::function<void (GlobalSettings&)>& prepare = {})
        : fixture ([] { return std::make_unique<CountingProcessor>(); })
    {
        // The defaults whatever an earlier test in this process saved, applied as the
        // processor's constructor applies its settings.
        settings() = GlobalSettings();
        if (prepare)
            prepare (settings());
        processor().OmbrexAudioProcessor::applyMidiSettings();

        fixture.shared->layoutUnit = 12.0f;
        editor.setSize (1200, 554);
        view = std::make_unique<View> (*fixture.shared);
        editor.addAndMakeVisible (*view);
        view->setBounds (editor.getLocalBounds());
    }

    /** The editor and the view at another width, at the window's ratio, with the layout
        unit the editor gives it (a hundredth of the width). */
    void resizeTo (int width)
    {
        fixture.shared->layoutUnit = (float) width * 0.01f;
        editor.setSize (width, (int) ((float) width / 2.166847f));
        view->setBounds (editor.getLocalBounds());
    }

    GlobalSettings& settings() const { return fixture.processor->globalSettings; }
    CountingProcessor& processor() const { return static_cast<CountingProcessor&> (*fixture.processor); }
    juce::Image snapshot() const { return snapshotOf (*view); }

    EditorFixture fixture;
    juce::Component editor;
    std::unique_ptr<View> view;
};

/** A control and the bounds it should have. */
struct Placed
{
    juce::Component& control;
    juce::Rectangle<int> bounds;
};

/** Checks every control of the table against its bounds. */
void expectPlaces (std::initializer_list<Placed> table);

/** The tooltip windows among a component's children. */
int tooltipWindowsIn (const juce::Component& component);

/** A press and release over a button, as a click delivers them. */
void click (juce::Button& button);

/** The view's own painting, without its children. */
juce::Image paintedWithoutChildren (juce::Component& view);

/** The pixels where a child component paints (its own snapshot not transparent) next to or
    on a pixel where its parent's own painting (`parentPainting`) stands out from the
    background: where the parent's texts touch the child. */
int pixelsTouching (const juce::Image& parentPainting, juce::Component& child, juce::Colour background);

/** The pixels of an area that show a colour (see `showsColour`). */
int pixelsShowing (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 6);
} // namespace ombrex::test
