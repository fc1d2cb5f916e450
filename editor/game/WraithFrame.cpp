#include "editor/game/WraithFrame.h"

#include "editor/game/WraithScreen.h"
#include "editor/game/WraithStrokes.h"

namespace
{
/** A colour's two strokes, the glow painted under the line. */
struct Strokes
{
    juce::uint8 glowAlpha;
    float glowWidth, lineWidth;
};
constexpr Strokes greenStrokes { 0x38, 2.6f, 0.9f }, redStrokes { 0x40, 2.8f, 1.0f };

// The world's outlines reach far past the screen's sides; folded onto columns a quarter of the
// screen outside them, they fill the screen as they did at a fraction of the work.
constexpr float foldLeft = -0.25f * WraithScreen::width, foldRight = 1.25f * WraithScreen::width;
} // namespace

void WraithFrame::build (const WraithScene& scene)
{
    for (const auto c : { green, red })
    {
        auto& layer = layers[c];
        layer.scratch.clear();
        WraithStrokes::addPolygons (layer.scratch, c == green ? scene.green : scene.red);
        if (layer.scratch == layer.polygons)
            continue;

        layer.polygons.swapWithPath (layer.scratch);
        const auto& strokes = c == green ? greenStrokes : redStrokes;
        layer.glow = WraithStrokes::foldedStroke (layer.polygons, strokes.glowWidth, foldLeft, foldRight);
        layer.line = WraithStrokes::foldedStroke (layer.polygons, strokes.lineWidth, foldLeft, foldRight);
        // The window clips the screen to whole pixels, so a line just past its edge still
        // touches the last row or column of pixels.
        layer.covered = layer.glow.getBounds().getUnion (layer.line.getBounds())
                            .getIntersection (juce::Rectangle<float> (0.0f, 0.0f, WraithScreen::width, WraithScreen::height)
                                              .expanded (2.0f));
        ++layer.changes;
    }
}

void WraithFrame::paint (juce::Graphics& g, juce::Colour greenColour, juce::Colour redColour) const
{
    for (const auto c : { green, red })
    {
        const auto& layer = layers[c];
        if (layer.polygons.isEmpty())
            continue;
        const auto colour = c == green ? greenColour : redColour;
        g.setColour (colour.withAlpha ((c == green ? greenStrokes : redStrokes).glowAlpha));
        g.fillPath (layer.glow);
        g.setColour (colour);
        g.fillPath (layer.line);
    }
}
