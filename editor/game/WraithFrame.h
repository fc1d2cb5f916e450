#pragma once

#include "editor/game/WraithScene.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

/** The world's lines of one frame, stroked: a wide faint glow and the line itself for the green
    and for the red polygons, each outline folded beside the screen. The game builds it once per
    tick, before it paints, so that it knows which part of the screen each colour covers. */
class WraithFrame
{
public:
    enum Colour { green, red };

    /** Strokes the scene's polygons of each colour, unless they are the ones stroked already. */
    void build (const WraithScene& scene);

    /** Fills the outlines in the game's colours; in logical units, clipped to the screen. */
    void paint (juce::Graphics& g, juce::Colour greenColour, juce::Colour redColour) const;

    /** The part of the logical screen a colour's strokes cover (empty without any). */
    juce::Rectangle<float> area (Colour c) const noexcept { return layers[c].covered; }

    /** Counts the builds that changed a colour's strokes. */
    int revision (Colour c) const noexcept { return layers[c].changes; }

private:
    struct Layer
    {
        juce::Path polygons, scratch;
        juce::Path glow, line;
        juce::Rectangle<float> covered;
        int changes = 0;
    };
    std::array<Layer, 2> layers;
};
