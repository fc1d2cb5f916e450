#pragma once

#include "editor/widgets/PaintedSlider.h"

namespace vl
{
/** The state a knob painter draws: the shared part and the rotary range with the pointer's angle. */
struct KnobPaintInfo : PaintedSliderState
{
    float startAngle, endAngle;
    float angle;
};

/** The pointer angle at a proportion of the rotary range (radians clockwise from up). */
float knobAngle (float startAngle, float endAngle, float proportion) noexcept;

/** A rotary knob, dragged horizontally or vertically over 1.2 pi .. 2.8 pi, stopping at both
    ends, without a text box; its painter draws it. */
class Knob : public PaintedSlider<KnobPaintInfo>
{
public:
    static constexpr float rotaryStart = 1.2f * juce::MathConstants<float>::pi;
    static constexpr float rotaryEnd = 2.8f * juce::MathConstants<float>::pi;

    /** Bound to a parameter: its component id is the parameter id's text. */
    Knob (Painter painter, const juce::ParameterID& parameterID);

    /** Unbound (the Settings view's knobs). */
    explicit Knob (Painter painter);

    KnobPaintInfo makePaintInfo() override;

private:
    Knob (Painter painter, std::optional<juce::ParameterID> parameterID);
};
} // namespace vl
