#pragma once

#include <juce_graphics/juce_graphics.h>

/** The product line under the logo: the text's glyph outlines on one line, scaled uniformly
    so that they are exactly `width` pixels wide, with their left edge at `left` and their
    top at `top`. A text the font has no outlines for gives an empty path (nothing to scale). */
juce::Path makePanelTitle (const juce::Font& font, const juce::String& text, float left, float top, float width);
