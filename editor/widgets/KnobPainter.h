#pragma once

#include "editor/widgets/Knob.h"

class SharedInterface;

/** The panel's knob look: a scale (an arc over the whole range, or 11 ticks), a dark cap with
    its shadow and a graphite ring, and a pointer in the accent colour. No text. */
namespace KnobPainter
{
/** The point at an angle (radians clockwise from up) and a radius around a centre. */
juce::Point<float> pointAt (juce::Point<float> centre, float radius, float angle) noexcept;

/** Paints one knob at the layout unit and panel colour given. `tickInset` (layout units)
    moves the ticks towards the centre. */
void paintPanelKnob (juce::Graphics& g, const vl::KnobPaintInfo& info, float unit, int panelColor,
                     bool arc, float tickInset);

/** The painter the editor and the views use: it reads the layout unit and the panel colour
    from the shared context at every paint. */
vl::Knob::Painter createPanelPainter (SharedInterface& shared, bool arc, float tickInset);
} // namespace KnobPainter
