#include "editor/widgets/Slider.h"

namespace vl
{
juce::Rectangle<float> sliderTrack (float w, float h) noexcept
{
    const auto t = std::min (0.04f * w, 0.4f * w);
    return { w * 0.5f - t * 0.5f, 0.03f * w, t, h - 0.06f * w };
}

juce::Rectangle<float> sliderThumb (float w, float h, float proportion) noexcept
{
    return { 0.0f, 0.03f * w + (1.0f - proportion) * (h - 0.09f * w), w, 0.03f * w };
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
    const auto proportion = currentProportion();

    return { getLocalBounds().toFloat(),
             sliderTrack (w, h),
             sliderThumb (w, h, proportion),
             proportion,
             isHovered(),
             isDragging(),
             labelForPainter(),
             getTextFromValue (getValue()),
             accentColour,
             secondColour,
             scale };
}
} // namespace vl
