#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstdlib>

namespace ombrex::test
{
/** How far two pictures of one size differ: the largest difference of a channel (alpha too),
    and how many pixels differ by more than a tolerance. */
struct PictureDifference
{
    int largest = 0, pixels = 0;
};

inline PictureDifference differenceOf (const juce::Image& a, const juce::Image& b, int tolerance = 0)
{
    const juce::Image::BitmapData p (a, juce::Image::BitmapData::readOnly), q (b, juce::Image::BitmapData::readOnly);
    PictureDifference d;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto u = p.getPixelColour (x, y), v = q.getPixelColour (x, y);
            const int most = std::max ({ std::abs (u.getRed() - v.getRed()), std::abs (u.getGreen() - v.getGreen()),
                                         std::abs (u.getBlue() - v.getBlue()), std::abs (u.getAlpha() - v.getAlpha()) });
            d.largest = std::max (d.largest, most);
            d.pixels += most > tolerance ? 1 : 0;
        }
    return d;
}
} // namespace ombrex::test
