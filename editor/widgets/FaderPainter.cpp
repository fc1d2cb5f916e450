/*
 * Draws the panel fader in layout units u. capTop, tickCentre and travel share one span, h minus
 * one cap height, starting half a cap below the top. So tick 0 meets the cap's centre at
 * proportion 1 and tick 12 meets it at proportion 0. paintPanelFader draws ticks, slot, groove,
 * cap shadow, cap, grip lines and accent stripe in that order, each over the last. The two
 * factories return lambdas that hold a pointer to the shared context and read its unit and panel
 * colour on each call, so the context must outlive the slider.
 */
#include "editor/widgets/FaderPainter.h"

#include "editor/Drawing.h"
#include "editor/look/Palette.h"
#include "editor/SharedInterface.h"

namespace FaderPainter
{
// Proportion 1 puts the cap's top at y, and 0 puts its bottom at y + h. Example: h = 100, u = 10
// gives a cap 42 tall, and proportion 0.5 gives a top at y + 29.
float capTop (float y, float h, float proportion, float u) noexcept { return y + (1.0f - proportion) * (h - capHeight * u); }

float tickCentre (float y, float h, int tick, float u) noexcept
{
    // Twelve equal gaps across the cap's span. With h = 100, u = 10 each gap is 58 / 12 ≈ 4.83,
    // and tick 0 sits at y + 21.
    return y + 0.5f * capHeight * u + (float) tick * (h - capHeight * u) / 12.0f;
}

// Uses the same half-cap offset and span as capTop and tickCentre, so the travel handed to the
// slider is the one that is drawn.
vl::SliderTravel travel (float h, float u) noexcept { return { 0.5f * capHeight * u, h - capHeight * u, capHeight * u }; }

void paintPanelFader (juce::Graphics& g, const vl::SliderPaintInfo& info, float u, int panelColor)
{
    const auto x = info.bounds.getX(), y = info.bounds.getY();
    const auto w = info.bounds.getWidth(), h = info.bounds.getHeight();
    const auto cx = x + w * 0.5f;
    const auto a = cx - 0.5f * capWidth * u;

    g.setColour (inkColour (panelColor));
    // Thirteen ticks, i = 0..12, each across the full width behind the slot. Every sixth tick (0,
    // 6, 12) is 0.135 u tall instead of 0.09 u.
    for (int i = 0; i <= 12; ++i)
    {
        const auto tall = i % 6 == 0 ? 0.135f * u : 0.09f * u;
        g.fillRect (juce::Rectangle<float> (x, tickCentre (y, h, i, u) - tall * 0.5f, w, tall));
    }

    const juce::Rectangle<float> slot (a, y, capWidth * u, h);
    g.setColour (panelColour (panelColor));
    g.fillRoundedRectangle (slot, 0.25f * u);
    // A translucent mid grey over the panel colour tints the slot, whatever the panel colour is.
    g.setColour (paletteMidGrey().withAlpha ((juce::uint8) 0x1a));
    g.fillRoundedRectangle (slot, 0.25f * u);

    g.setColour (paletteDark());
    // The dark groove stops 1.6 u short of each end of the slot.
    g.fillRect (juce::Rectangle<float> (cx - 0.1f * u, y + 1.6f * u, 0.2f * u, h - 3.2f * u));

    const auto c = capTop (y, h, info.proportion, u);
    const juce::Rectangle<float> cap (a, c, capWidth * u, capHeight * u);
    // The shadow is drawn first, shifted by raisedShadowOffset on both axes, so the cap drawn next
    // covers all of it but one offset edge.
    g.setColour (raisedShadowColour());
    g.fillRoundedRectangle (cap.translated (raisedShadowOffset * u, raisedShadowOffset * u), 0.3f * u);
    g.setColour (paletteDark());
    g.fillRoundedRectangle (cap, 0.3f * u);

    g.setColour (paletteGraphite());
    // Two pairs of grip lines, mirrored about the cap's middle: 0.35 u and 0.75 u in from the top,
    // and the same distances up from the bottom.
    for (const auto m : { 0.35f * u, 0.75f * u })
    {
        g.fillRect (juce::Rectangle<float> (a + 0.25f * u, c + m, 1.2f * u, 0.12f * u));
        g.fillRect (juce::Rectangle<float> (a + 0.25f * u, c + capHeight * u - m - 0.12f * u, 1.2f * u, 0.12f * u));
    }

    g.setColour (info.accentColour);
    // The accent stripe is 0.35 u tall, centred on the cap's middle, and drawn last so it stays on
    // top.
    g.fillRect (juce::Rectangle<float> (a, c + 0.5f * capHeight * u - 0.175f * u, capWidth * u, 0.35f * u));
}

vl::Slider::Painter createPanelPainter (SharedInterface& shared)
{
    return [context = &shared] (juce::Graphics& g, const vl::SliderPaintInfo& info)
    {
        paintPanelFader (g, info, context->layoutUnit, context->panelColour());
    };
}

vl::Slider::Travel createPanelTravel (SharedInterface& shared)
{
    return [context = &shared] (float, float h) { return travel (h, context->layoutUnit); };
}
} // namespace FaderPainter
