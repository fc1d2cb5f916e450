#include "editor/PanelTitle.h"

#include <cmath>

juce::Path makePanelTitle (const juce::Font& font, const juce::String& text, float left, float top, float width)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);

    juce::Path path;
    glyphs.createPath (path);

    const auto bounds = path.getBounds();
    const auto scale = width / bounds.getWidth();

    // JUCE 7 lays out a glyph the typeface lacks as nothing: an empty or zero-wide outline
    // would scale by infinity.
    if (path.isEmpty() || ! (bounds.getWidth() > 0.0f) || ! std::isfinite (scale))
        return {};

    path.applyTransform (juce::AffineTransform::translation (-bounds.getX(), -bounds.getY())
                             .scaled (scale)
                             .translated (left, top));
    return path;
}
