/*
 * Maps a slider's proportion to a pointer angle for the knob painter. The public constructors
 * forward to the private one, which sets the drag style, hides the text box and sets the rotary
 * range.
 */
#include "editor/widgets/Knob.h"

namespace vl
{
float knobAngle (float startAngle, float endAngle, float proportion) noexcept
{
    // Linear in proportion. Example: 0.5 over 1.2 pi..2.8 pi gives 2 pi, straight up.
    return startAngle + (endAngle - startAngle) * proportion;
}

Knob::Knob (Painter painterToUse, const juce::ParameterID& id)
    : Knob (std::move (painterToUse), std::optional<juce::ParameterID> (id))
{
}

Knob::Knob (Painter painterToUse) : Knob (std::move (painterToUse), std::optional<juce::ParameterID>()) {}

Knob::Knob (Painter painterToUse, std::optional<juce::ParameterID> id)
    : PaintedSlider (std::move (painterToUse), std::move (id))
{
    setSliderStyle (RotaryHorizontalVerticalDrag);
    setTextBoxStyle (NoTextBox, false, 0, 0);
    // The final true stops the knob at both ends instead of letting it wrap around.
    setRotaryParameters (rotaryStart, rotaryEnd, true);
}

KnobPaintInfo Knob::makePaintInfo()
{
    // Reads the current rotary parameters, so a later setRotaryParameters changes the drawn angles
    // too.
    const auto rotary = getRotaryParameters();
    const auto state = paintedState();

    return { state, rotary.startAngleRadians, rotary.endAngleRadians,
             knobAngle (rotary.startAngleRadians, rotary.endAngleRadians, state.proportion) };
}
} // namespace vl
