#pragma once

#include "editor/look/EditorTexts.h"
#include "editor/ParameterLink.h"
#include "editor/widgets/Knob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

class SharedInterface;

/** The overlay of the controls that have no place on the main panel: the voice mode (mono or
    eight-voice poly) as a switch, and ten knobs in three sections, VOICE (Spread, Age),
    OUTPUT (Pre-Filter Sat, Filter Drive, Post Dist, Tilt) and AFTERTOUCH (the four pressure
    amounts), each bound to its host parameter with undoable gestures, plus a CLOSE button.
    The view paints its background, titles, captions, value texts, the switch and the CLOSE
    cap; its two buttons are invisible hit areas. CLOSE takes it off the screen (its parent
    removes it; the editor keeps owning it). Message thread only. */
class ExtrasView : public juce::Component,
                   public juce::Button::Listener
{
public:
    static constexpr size_t numKnobs = editorText::extras::knobs.size();

    explicit ExtrasView (SharedInterface& shared);
    ~ExtrasView() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    /** Repaints the CLOSE cap while it is pressed and released. */
    void buttonStateChanged (juce::Button* button) override;

    //==============================================================================
    // What tests look at.
    float getUnit() const noexcept { return unit; }
    juce::TextButton& getCloseButton() const noexcept { return *closeButton; }
    juce::TextButton& getPolyButton() const noexcept { return *polyButton; }

    /** The knobs in the order of `editorText::extras::knobs`. */
    vl::Knob& getKnob (size_t index) const { return *knobs[index]; }

    /** The value text under a knob: its parameter's text for the knob's current value. */
    juce::String valueText (size_t index) const;

private:
    std::unique_ptr<vl::Knob> makeExtrasKnob (NumericalParamID parameter, std::unique_ptr<SliderLink>& link);
    void paintVoiceModeSwitch (juce::Graphics& g, juce::Colour ink, juce::Colour cap) const;

    SharedInterface& shared;
    float unit = 9.0f;
    std::unique_ptr<juce::TextButton> closeButton;
    std::unique_ptr<juce::TextButton> polyButton;
    std::array<std::unique_ptr<vl::Knob>, numKnobs> knobs;
    std::unique_ptr<ButtonLink> voiceModeLink;
    std::array<std::unique_ptr<SliderLink>, numKnobs> knobLinks;

    JUCE_DECLARE_NON_COPYABLE (ExtrasView)
};
