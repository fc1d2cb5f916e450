#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>

namespace vl
{
/** What every painter of a knob or a fader draws from, built afresh for every paint. */
struct PaintedSliderState
{
    juce::Rectangle<float> bounds;
    float proportion;
    bool hovered, dragging;
    juce::String label;
    juce::String valueText;
    juce::Colour accentColour, secondColour;
    float scale;
};

/** What the knob and the fader share: a `juce::Slider` that draws nothing itself and hands a
    record of its state (`PaintInfo`) to a painter, so that one widget class serves every look.
    It follows hover and drag for the painter; dragging, the wheel and double-clicks are
    `juce::Slider`'s own. */
template <typename PaintInfo>
class PaintedSlider : public juce::Slider
{
public:
    using Painter = std::function<void (juce::Graphics&, const PaintInfo&)>;

    Painter painter;
    juce::Colour accentColour { 0xff4a9eff };
    juce::Colour secondColour { 0xff2a2a2a };
    juce::String label;
    float scale = 1.0f;

    bool isHovered() const noexcept { return hovered; }
    bool isDragging() const noexcept { return dragging; }
    const std::optional<juce::ParameterID>& getParameterID() const noexcept { return parameterID; }

    /** The record the painter receives now. */
    virtual PaintInfo makePaintInfo() = 0;

    void mouseEnter (const juce::MouseEvent& e) override
    {
        juce::Slider::mouseMove (e);
        hovered = true;
        repaint();
    }

    void mouseExit (const juce::MouseEvent& e) override
    {
        juce::Slider::mouseExit (e);
        hovered = false;
        repaint();
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        juce::Slider::mouseDown (e);
        dragging = true;
        repaint();
    }

    void mouseUp (const juce::MouseEvent& e) override
    {
        juce::Slider::mouseUp (e);
        dragging = false;
        repaint();
    }

    void paint (juce::Graphics& g) override
    {
        if (painter)
            painter (g, makePaintInfo());
    }

    void resized() override
    {
        juce::Slider::resized();
        repaint();
    }

protected:
    PaintedSlider (Painter painterToUse, std::optional<juce::ParameterID> id)
        : painter (std::move (painterToUse)), parameterID (std::move (id))
    {
        if (parameterID.has_value())
            setComponentID (parameterID->getParamID());
    }

    /** The label handed to painters: the widget's own, else the component's name. */
    juce::String labelForPainter() const { return label.isNotEmpty() ? label : getName(); }

    float currentProportion() { return (float) valueToProportionOfLength (getValue()); }

    /** The part of the record every painter receives. */
    PaintedSliderState paintedState()
    {
        return { getLocalBounds().toFloat(), currentProportion(), hovered, dragging, labelForPainter(),
                 getTextFromValue (getValue()), accentColour, secondColour, scale };
    }

private:
    bool hovered = false, dragging = false;
    std::optional<juce::ParameterID> parameterID;
};
} // namespace vl
