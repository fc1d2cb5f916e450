#pragma once

#include "editor/widgets/PaintedSlider.h"

namespace vl
{
/** The state a fader painter draws, built afresh for every paint. */
struct SliderPaintInfo
{
    juce::Rectangle<float> bounds;
    juce::Rectangle<float> track;
    juce::Rectangle<float> thumb;
    float proportion;
    bool hovered, dragging;
    juce::String label;
    juce::String valueText;
    juce::Colour accentColour, secondColour;
    float scale;
};

/** The default track and thumb of a w x h fader at proportion p: a track 0.04 w wide down
    the middle, 0.03 w from either end, and a full-width thumb 0.03 w high along it. */
juce::Rectangle<float> sliderTrack (float w, float h) noexcept;
juce::Rectangle<float> sliderThumb (float w, float h, float proportion) noexcept;

/** A vertical fader without a text box, not opaque; its painter draws it. */
class Slider : public PaintedSlider<SliderPaintInfo>
{
public:
    /** Its component id is the parameter id's text. */
    Slider (Painter painter, const juce::ParameterID& parameterID);

    SliderPaintInfo makePaintInfo() override;
};
} // namespace vl
