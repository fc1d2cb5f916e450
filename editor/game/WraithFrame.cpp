#include "editor/game/WraithFrame.h"

#include "editor/game/WraithScreen.h"
#include "editor/game/WraithStrokes.h"

namespace
{
/** The four strokes in the order they are painted: the glow under the line, green under red. */
struct Stroke
{
    bool red;
    juce::uint8 alpha;
    float width;
};
constexpr std::array<Stroke, 4> strokes { { { false, 0x38, 2.6f }, { false, 0xff, 0.9f }, { true, 0x40, 2.8f }, { true, 0xff, 1.0f } } };

// The world's outlines reach far past the screen's sides; folded onto columns a quarter of the
// screen outside them, they fill the screen as they did at a fraction of the work.
constexpr float foldLeft = -0.25f * WraithScreen::width, foldRight = 1.25f * WraithScreen::width;
} // namespace

void WraithFrame::build (const WraithScene& scene)
{
    scratchGreen.clear();
    scratchRed.clear();
    WraithStrokes::addPolygons (scratchGreen, scene.green);
    WraithStrokes::addPolygons (scratchRed, scene.red);
    if (scratchGreen == greenPolygons && scratchRed == redPolygons)
        return;

    greenPolygons.swapWithPath (scratchGreen);
    redPolygons.swapWithPath (scratchRed);
    covered = {};
    for (size_t i = 0; i < strokes.size(); ++i)
    {
        outlines[i] = WraithStrokes::foldedStroke (strokes[i].red ? redPolygons : greenPolygons, strokes[i].width, foldLeft, foldRight);
        if (! outlines[i].isEmpty())
            covered = covered.isEmpty() ? outlines[i].getBounds() : covered.getUnion (outlines[i].getBounds());
    }
    covered = covered.getIntersection ({ 0.0f, 0.0f, WraithScreen::width, WraithScreen::height });
    ++changes;
}

void WraithFrame::paint (juce::Graphics& g, juce::Colour green, juce::Colour red) const
{
    for (size_t i = 0; i < strokes.size(); ++i)
    {
        if (outlines[i].isEmpty())
            continue;
        g.setColour ((strokes[i].red ? red : green).withAlpha (strokes[i].alpha));
        g.fillPath (outlines[i]);
    }
}
