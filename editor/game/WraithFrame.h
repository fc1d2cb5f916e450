#pragma once

#include "editor/game/WraithScene.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

/** The world's lines of one frame, stroked: a wide faint glow and the line itself for the green
    and for the red polygons, each outline folded beside the screen. The game builds it once per
    tick, before it paints, so that it knows which part of the screen the world covers. */
class WraithFrame
{
public:
    /** Strokes the scene's polygons, unless they are the ones stroked already. */
    void build (const WraithScene& scene);

    /** Fills the outlines in the game's colours; in logical units, clipped to the screen. */
    void paint (juce::Graphics& g, juce::Colour green, juce::Colour red) const;

    /** The part of the logical screen the strokes cover (empty without any). */
    juce::Rectangle<float> area() const noexcept { return covered; }

    /** Counts the builds that changed the strokes. */
    int revision() const noexcept { return changes; }

private:
    juce::Path greenPolygons, redPolygons, scratchGreen, scratchRed;
    std::array<juce::Path, 4> outlines;
    juce::Rectangle<float> covered;
    int changes = 0;
};
