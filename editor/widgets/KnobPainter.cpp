/*
 * Paints the panel's rotary knob from the paint record in three layers: first a scale, then a
 * shadowed dark cap with a graphite ring, then a pointer at info.angle. The scale is either a
 * continuous arc or eleven ticks. pointAt turns every angle into a point, measuring clockwise from
 * straight up. createPanelPainter wraps the painting in a closure that keeps a pointer to the
 * shared context and reads its layout unit and panel colour at every paint, so that context must
 * outlive the painter.
 */
#include "editor/widgets/KnobPainter.h"

#include "editor/Drawing.h"
#include "editor/look/Palette.h"
#include "editor/SharedInterface.h"

namespace KnobPainter
{
juce::Point<float> pointAt (juce::Point<float> centre, float radius, float angle) noexcept
{
    // Subtracting a quarter turn moves zero to the top, and with y pointing down the angle grows
    // clockwise: centre (50,50), radius 10, angle 0 gives (50,40).
    const auto a = angle - juce::MathConstants<float>::halfPi;
    return { centre.x + radius * std::cos (a), centre.y + radius * std::sin (a) };
}

void paintPanelKnob (juce::Graphics& g, const vl::KnobPaintInfo& info, float u, int panelColor, bool arc, float tickInset)
{
    const auto centre = info.bounds.getCentre();
    // Half the shorter side keeps the knob inside a box that is not square: a 60x40 box gives R =
    // 20.
    const auto R = std::min (info.bounds.getWidth(), info.bounds.getHeight()) * 0.5f;

    g.setColour (inkColour (panelColor));
    if (arc)
    {
        juce::Path scale;
        scale.addCentredArc (centre.x, centre.y, 0.78f * R, 0.78f * R, 0.0f, info.startAngle, info.endAngle, true);
        g.strokePath (scale, juce::PathStrokeType (0.12f * u, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    else
    {
        juce::Path ticks;
        // Counting 0..10 inclusive gives eleven ticks, with the first on startAngle and the last
        // on endAngle. Each tick runs from 0.75R to R, both ends pulled in by tickInset units: R =
        // 20, u = 2 and inset 1 give 13..18.
        for (int i = 0; i <= 10; ++i)
        {
            const auto angle = info.startAngle + (info.endAngle - info.startAngle) * (float) i / 10.0f;
            ticks.startNewSubPath (pointAt (centre, 0.75f * R - tickInset * u, angle));
            ticks.lineTo (pointAt (centre, R - tickInset * u, angle));
        }
        g.strokePath (ticks, juce::PathStrokeType (0.12f * u, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    // With the cap at 0.61R, it stays clear of ticks that start at 0.75R.
    const auto r = 0.61f * R;
    const juce::Rectangle<float> cap (centre.x - r, centre.y - r, 2.0f * r, 2.0f * r);
    g.setColour (raisedShadowColour());
    // The shadow is drawn first, offset on both axes, so the cap covers all of it except the
    // offset edge.
    g.fillEllipse (cap.translated (raisedShadowOffset * u, raisedShadowOffset * u));
    g.setColour (paletteDark());
    g.fillEllipse (cap);

    // The ring is inset 0.16r from the cap's top-left and is 1.68r wide, so its centre lands on
    // the knob's centre: -r + 0.16r + 0.84r = 0.
    const auto ringSide = std::max (0.0f, 1.68f * r);
    g.setColour (paletteGraphite());
    g.drawEllipse (centre.x - r + 0.16f * r, centre.y - r + 0.16f * r, ringSide, ringSide, 0.12f * u);

    juce::Path pointer;
    // The pointer runs from 0.45r to 0.92r, and its stroke width scales with the cap rather than
    // the layout unit.
    pointer.startNewSubPath (pointAt (centre, 0.45f * r, info.angle));
    pointer.lineTo (pointAt (centre, 0.92f * r, info.angle));
    g.setColour (info.accentColour);
    g.strokePath (pointer, juce::PathStrokeType (0.14f * r, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

vl::Knob::Painter createPanelPainter (SharedInterface& shared, bool arc, float tickInset)
{
    // Only the context's address is captured, so the unit and colour in effect at paint time are
    // used.
    return [context = &shared, arc, tickInset] (juce::Graphics& g, const vl::KnobPaintInfo& info)
    {
        paintPanelKnob (g, info, context->layoutUnit, context->panelColour(), arc, tickInset);
    };
}
} // namespace KnobPainter
