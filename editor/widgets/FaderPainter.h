#pragma once

#include "editor/widgets/Slider.h"

class SharedInterface;

/** The panel's fader look: 13 scale ticks across the width, a slot in the panel colour with
    a dark groove, and a dark cap 1.7 x 4.2 units with its shadow, grip lines and a stripe in
    the accent colour. The cap travels the whole height. No text. */
namespace FaderPainter
{
constexpr float capWidth = 1.7f, capHeight = 4.2f; // layout units

/** The cap's top edge for a fader of height h at top y and proportion p. */
float capTop (float y, float h, float proportion, float unit) noexcept;

/** The centre of scale tick i (0 at the top .. 12 at the bottom). */
float tickCentre (float y, float h, int tick, float unit) noexcept;

/** The travel of the cap's centre in a fader of height h: from 2.1 units below its top to
    2.1 units above its bottom. */
vl::SliderTravel travel (float h, float unit) noexcept;

void paintPanelFader (juce::Graphics& g, const vl::SliderPaintInfo& info, float unit, int panelColor);

/** Reads the layout unit and the panel colour from the shared context at every paint. */
vl::Slider::Painter createPanelPainter (SharedInterface& shared);

/** The travel the panel painter draws, at the shared context's layout unit of the moment. */
vl::Slider::Travel createPanelTravel (SharedInterface& shared);
} // namespace FaderPainter
