#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vl
{
/** The preset browser's icons, parsed from small SVG documents (strokes and fills only):
    the copy and paste button faces (20 x 20), the folder and favourites row icons (20 x 20)
    and the favourite star filled and as an outline (12 x 12). */
enum class BrowserIcon
{
    copy,
    paste,
    folder,
    favorites,
    favoriteStar,
    starOutline
};

/** The icon's SVG document. */
juce::String browserIconSvg (BrowserIcon icon);

/** The icon as a drawable (never null). */
std::unique_ptr<juce::Drawable> makeBrowserIcon (BrowserIcon icon);
} // namespace vl
