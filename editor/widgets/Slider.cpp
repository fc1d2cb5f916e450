/*
 * Lays out the default fader track and thumb from the component's size, and maps a vertical press
 * on the painter's travel to a value. mouseDown captures the press, mouseDrag records the pointer
 * height, snapValue turns that height into a value while dragging, and mouseUp clears the press.
 */
#include "editor/widgets/Slider.h"

namespace vl
{
juce::Rectangle<float> sliderTrack (float w, float h) noexcept
{
    const auto t = 0.04f * w;
    // For w = 100, h = 400: t = 4, so the track is at x 48, y 3, 4 wide and 394 high.
    return { w * 0.5f - t * 0.5f, 0.03f * w, t, h - 0.06f * w };
}

juce::Rectangle<float> sliderThumb (float w, float h, float proportion) noexcept
{
    // At 100 x 400 the thumb's top runs from 3 at proportion 1 to 394 at 0, so its bottom meets
    // the track's end.
    return { 0.0f, 0.03f * w + (1.0f - proportion) * (h - 0.09f * w), w, 0.03f * w };
}

bool pressIsOnCap (const SliderTravel& t, float proportion, float y) noexcept
{
    const auto centre = t.top + (1.0f - proportion) * t.length;
    return std::abs (y - centre) <= 0.5f * t.capHeight;
}

float faderProportion (const SliderTravel& t, float proportionAtPress, float pressY, float y) noexcept
{
    // A zero, negative or NaN length leaves the proportion where the press found it.
    if (! (t.length > 0.0f))
        return proportionAtPress;

    // Top 10, length 100: a press at 20 off the cap starts from 0.9, putting the centre under the
    // pointer.
    const auto start = pressIsOnCap (t, proportionAtPress, pressY) ? proportionAtPress : 1.0f - (pressY - t.top) / t.length;
    return juce::jlimit (0.0f, 1.0f, start + (pressY - y) / t.length);
}

Slider::Slider (Painter painterToUse, const juce::ParameterID& id) : PaintedSlider (std::move (painterToUse), id)
{
    setSliderStyle (LinearVertical);
    setTextBoxStyle (NoTextBox, true, 0, 0);
    setOpaque (false);
}

SliderPaintInfo Slider::makePaintInfo()
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto state = paintedState();

    return { state, sliderTrack (w, h), sliderThumb (w, h, state.proportion) };
}

void Slider::mouseDown (const juce::MouseEvent& e)
{
    // The press is filled in before the base handler runs, so any value that handler computes
    // through snapValue sees this press.
    press.reset();
    if (travel)
    {
        const auto t = travel ((float) getWidth(), (float) getHeight());
        const auto proportion = currentProportion();
        if (t.length > 0.0f)
            press = Press { t, proportion, e.position.y, e.position.y, pressIsOnCap (t, proportion, e.position.y),
                            getValue() };
    }
    PaintedSlider::mouseDown (e);
}

void Slider::mouseDrag (const juce::MouseEvent& e)
{
    if (press)
        press->pointerY = e.position.y;
    PaintedSlider::mouseDrag (e);
}

void Slider::mouseUp (const juce::MouseEvent& e)
{
    // The base handler runs first because it may still snap a value on release.
    PaintedSlider::mouseUp (e);
    press.reset();
}

double Slider::snapValue (double attemptedValue, DragMode dragMode)
{
    if (! press || dragMode != absoluteDrag)
        return PaintedSlider::snapValue (attemptedValue, dragMode);

    // Back where a press on the cap began, the value is the one it had, not a round trip.
    if (press->onCap && press->pointerY == press->y)
        return press->value;

    return proportionOfLengthToValue (faderProportion (press->travel, press->proportion, press->y, press->pointerY));
}
} // namespace vl
