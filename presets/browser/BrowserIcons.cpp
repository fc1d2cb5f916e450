/*
 * Builds the browser's icons as SVG text and parses them into drawables. strokePath and fillPath
 * each write one path element, and document wraps them in a square root whose viewBox matches its
 * pixel size, so path coordinates are icon pixels. makeBrowserIcon parses the result and falls
 * back to an empty composite.
 */
#include "presets/browser/BrowserIcons.h"

namespace vl
{
namespace
{
constexpr const char* blue = "#0094D8";
constexpr const char* gold = "#FFD700";

// roundCaps adds stroke-linecap="round"; the width defaults to 1 unit of the viewBox.
juce::String strokePath (const char* data, const char* colour, bool roundCaps, float width = 1.0f)
{
    return juce::String ("<path fill=\"none\" stroke=\"") + colour + "\" stroke-width=\"" + juce::String (width)
         + "\" stroke-miterlimit=\"10\"" + (roundCaps ? " stroke-linecap=\"round\"" : "") + " d=\"" + data + "\"/>";
}

juce::String fillPath (const char* data, const char* colour)
{
    return juce::String ("<path fill=\"") + colour + "\" d=\"" + data + "\"/>";
}

// side sets the width, the height and the viewBox alike, so a size of 12 draws 12 x 12 pixels with
// coordinates running from 0 to 12.
juce::String document (int size, const juce::String& paths)
{
    const auto side = juce::String (size);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + side + "\" height=\"" + side + "\" viewBox=\"0 0 "
         + side + " " + side + "\">" + paths + "</svg>";
}

// The filled favourite star and its outline share this path, so both have the same shape in the
// 12-unit box.
constexpr const char* star = "M6,0.9l1.4,3.1l3.4,0.5l-2.4,2.4l0.6,3.4L6,8.8l-3,1.4l0.6-3.4L1.2,4.5l3.4-0.5L6,0.9z";
} // namespace

juce::String browserIconSvg (BrowserIcon icon)
{
    switch (icon)
    {
        case BrowserIcon::copy:
            return document (20, strokePath ("M13.4,16.9c0,1-0.8,1.9-1.9,1.9H5.3"
                                             "c-1,0-1.9-0.8-1.9-1.9V6.2c0-1,0.8-1.9,1.9-1.9", "#FFFFFF", true)
                                     + strokePath ("M15.1,15.4H8.9c-1,0-1.9-0.8-1.9-1.9V2.9C7,1.9,7.9,1,8.9,1h6.2"
                                                   "c1,0,1.9,0.8,1.9,1.9v10.7"
                                                   "C17,14.6,16.1,15.4,15.1,15.4z", blue, false));
        case BrowserIcon::paste:
            return document (20, strokePath ("M11.6,4.2h-5c-0.8,0-1.4-0.6-1.4-1.4V2.4C5.3,1.7,5.9,1,6.6,1h5"
                                             "C12.4,1,13,1.7,13,2.4v0.4"
                                             "C13,3.6,12.4,4.2,11.6,4.2z", "#FFFFFF", false)
                                     + strokePath ("M7,17.6H5.3c-1.2,0-2.2-1-2.2-2.2V4.9c0-1.2,1-2.2,2.2-2.2", "#FFFFFF",
                                                   true)
                                     + strokePath ("M13,2.6c1.2,0,2.2,1,2.2,2.2v0.5", "#FFFFFF", true)
                                     + strokePath ("M15.1,19H11c-1,0-1.9-0.8-1.9-1.9V9.5c0-1,0.8-1.9,1.9-1.9h4.1"
                                                   "c1,0,1.9,0.8,1.9,1.9v7.6"
                                                   "C17,18.1,16.1,19,15.1,19z", blue, false));
        case BrowserIcon::folder:
            return document (20, strokePath ("M16.9,5H10V4.7c0-1-0.8-1.9-1.9-1.9H3.1c-1,0-1.9,0.8-1.9,1.9v2.2v6.2v2.2"
                                             "c0,1,0.8,1.9,1.9,1.9h13.8"
                                             "c1,0,1.9-0.8,1.9-1.9V6.9C18.8,5.9,17.9,5,16.9,5z", "#FFFFFF", false));
        case BrowserIcon::favorites:
            return document (20, fillPath ("M10,1.5l2.4,5.1l5.6,0.8l-4,4l1,5.6L10,14.6l-5,2.4l1-5.6l-4-4l5.6-0.8L10,1.5z",
                                           gold));
        case BrowserIcon::favoriteStar:
            return document (12, fillPath (star, gold));
        case BrowserIcon::starOutline:
            // A width of 0.75 makes the outline thinner than the 1.0 default that the 20-unit
            // icons use.
            return document (12, strokePath (star, gold, false, 0.75f));
    }

    // Reached only for a value outside the enum, and gives an empty 20 x 20 document.
    return document (20, {});
}

std::unique_ptr<juce::Drawable> makeBrowserIcon (BrowserIcon icon)
{
    // If the text fails to parse or to convert, an empty DrawableComposite comes back instead, so
    // callers need no null check.
    if (const auto svg = juce::parseXML (browserIconSvg (icon)))
        if (auto drawable = juce::Drawable::createFromSVG (*svg))
            return drawable;

    return std::make_unique<juce::DrawableComposite>();
}
} // namespace vl
