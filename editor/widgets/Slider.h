#pragma once

#include "editor/widgets/PaintedSlider.h"

namespace vl
{
/** The state a fader painter draws: the shared part and the default track and thumb. */
struct SliderPaintInfo : PaintedSliderState
{
    juce::Rectangle<float> track;
    juce::Rectangle<float> thumb;
};

/** The default track and thumb of a w x h fader at proportion p: a track 0.04 w wide down
    the middle, 0.03 w from either end, and a full-width thumb 0.03 w high along it. */
juce::Rectangle<float> sliderTrack (float w, float h) noexcept;
juce::Rectangle<float> sliderThumb (float w, float h, float proportion) noexcept;

/** Where a painter moves a fader's cap, in the fader's pixels: the height of the cap's centre
    at proportion 1, the distance down to its centre at proportion 0, and the cap's height. */
struct SliderTravel
{
    float top = 0.0f, length = 0.0f, capHeight = 0.0f;
};

/** The proportion while a press that began at height `pressY` is at height `y`. A press on
    the cap (within half its height of its centre at `proportionAtPress`) takes hold of it
    where it was pressed; any other press moves the cap's centre under the pointer. Either way
    the cap then follows the pointer pixel for pixel, within 0..1. */
float faderProportion (const SliderTravel& travel, float proportionAtPress, float pressY, float y) noexcept;

/** Whether a press at height `y` lands on the cap at this proportion. */
bool pressIsOnCap (const SliderTravel& travel, float proportion, float y) noexcept;

/** A vertical fader without a text box, not opaque; its painter draws it. With a `travel`,
    the pointer moves the value along the travel the painter draws, so a press on the cap
    changes nothing and the cap stays under the pointer; without one, and in the framework's
    velocity mode, dragging is `juce::Slider`'s own. The wheel, double-clicks and gestures are
    the framework's in every case. */
class Slider : public PaintedSlider<SliderPaintInfo>
{
public:
    using Travel = std::function<SliderTravel (float width, float height)>;

    /** Its component id is the parameter id's text. */
    Slider (Painter painter, const juce::ParameterID& parameterID);

    SliderPaintInfo makePaintInfo() override;

    Travel travel;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    /** The value under the pointer while a press on the travel lasts. */
    double snapValue (double attemptedValue, DragMode dragMode) override;

private:
    struct Press
    {
        SliderTravel travel;
        float proportion, y, pointerY;
        bool onCap;
        double value;
    };
    std::optional<Press> press;
};
} // namespace vl
