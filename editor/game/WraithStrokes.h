#pragma once

#include "editor/game/WraithCamera.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** The game's vector lines. Seen from the cockpit, the world's edges reach far past the
    screen's sides (the ground beside the player projects to thousands of units), and the
    framework's renderer rasterises such parts in full only to pile their coverage up at the
    clip's edge: most of a frame's work, for nothing seen. The outlines are therefore folded
    onto columns a margin outside the screen before they are filled. */
namespace WraithStrokes
{
/** Adds each polygon to `path` as a closed sub-path. */
void addPolygons (juce::Path& path, const std::vector<WraithScreenPolygon>& polygons);

/** The path with everything beyond `left` or `right` folded onto that side: points beyond it
    move onto it (keeping their heights), edges that cross it are cut there, and runs along it
    shrink to their ends. Between the two sides it fills as the whole path does, since every
    height a folded part passed is still passed, at the side, in the same sense; a part lying
    wholly beyond one side is dropped. Paths with curves or with parts left open (a stroke's
    outline has neither) come back whole. */
juce::Path foldedInside (const juce::Path& path, float left, float right);

/** Strokes `path` with mitred joints and butt ends as `juce::Graphics::strokePath` does, its
    outline folded inside `left` .. `right` first. The columns must lie outside the clip by
    more than any edge's run across one pixel row, so that the clip's edge gets what it got. */
void strokeWithin (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float width, float left, float right);
} // namespace WraithStrokes
