#pragma once

#include "editor/look/FontRoles.h"
#include "editor/ParameterLink.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

class OmbrexAudioProcessor;

/** The editor-wide context that every view and widget is handed: the processor and its
    parameter tree, the six typefaces by font role, the layout unit, the sliders' links to
    their parameters and the tooltip window. One per open editor window; message thread only. */
class SharedInterface
{
public:
    SharedInterface (OmbrexAudioProcessor& processor, juce::AudioProcessorValueTreeState& parameterState);
    ~SharedInterface();

    /** The typeface of a role (roles 0, 1, 3, 4, 5; 2 and any other value give Regular) at a
        height in pixels; the framework's default font when that typeface is missing. */
    juce::Font fontByRole (int role, float height) const;

    /** Binds a slider or knob to the parameter with this string id for as long as the
        context lives. An id that names no parameter gives a link that does nothing. */
    SliderLink& attachSlider (const juce::String& parameterId, juce::Slider& slider);

    /** A slider's or a toggle button's binding to the parameter with this string id, with the
        parameter tree's undo manager, for as long as the caller keeps it. An id that names no
        parameter binds nothing. */
    std::unique_ptr<SliderLink> linkSlider (const juce::String& parameterId, juce::Slider& slider);
    std::unique_ptr<ButtonLink> linkButton (const juce::String& parameterId, juce::Button& button);

    /** The processor's `panelColor` setting brought into 0..4. */
    int panelColour() const noexcept;

    OmbrexAudioProcessor* processor;
    juce::AudioProcessorValueTreeState* parameterState;
    std::array<juce::Typeface::Ptr, numFontRoles> typefaces;

    /** 9 until the editor's first resize, then the window width x 0.01. */
    float layoutUnit = 9.0f;

    /** Every binding of a control to a parameter in this editor belongs to these. */
    ParameterLinks parameterLinks;

    /** Cleared by the editor before its sliders go. */
    std::vector<std::unique_ptr<SliderLink>> sliderLinks;

    /** The tooltip window while tooltips are on, else null. */
    std::unique_ptr<juce::TooltipWindow> tooltip;

    JUCE_DECLARE_NON_COPYABLE (SharedInterface)
};
