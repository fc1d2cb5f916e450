/*
 * Checks that the panel grain and weathering overlay are deterministic and faint. Both generators
 * are compared pixel by pixel against a second call with the same size, and their alphas are
 * bounded. A degenerate size must still give a usable 1 by 1 image.
 */
#include "editor/PanelTextures.h"

#include <gtest/gtest.h>

namespace
{
// Bounds are compared first. Otherwise the loop, sized by a alone, would read outside b when b is
// smaller.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}
} // namespace

TEST (PanelTextures, TheGrainIsFaintAndTheSameEveryTime)
{
    const auto grain = makeGrainImage();
    ASSERT_EQ (grain.getBounds(), juce::Rectangle<int> (0, 0, 128, 32));
    EXPECT_TRUE (samePixels (grain, makeGrainImage()));

    int black = 0, maximumAlpha = 0;
    for (int y = 0; y < grain.getHeight(); ++y)
        for (int x = 0; x < grain.getWidth(); ++x)
        {
            const auto pixel = grain.getPixelAt (x, y);
            maximumAlpha = std::max (maximumAlpha, (int) pixel.getAlpha());
            // Counts pixels that are both visible (alpha above 2) and dark. Of the 128 x 32 = 4096
            // pixels, between 1000 and 3000 must qualify.
            black += pixel.getAlpha() > 2 && pixel.getBrightness() < 0.5f ? 1 : 0;
        }

    EXPECT_LE (maximumAlpha, 13); // alpha below 0.05
    EXPECT_GT (black, 1000);      // about half of the pixels
    EXPECT_LT (black, 3000);
}

TEST (PanelTextures, TheOverlayIsTheSameForTheSameSize)
{
    const auto overlay = renderPanelOverlayImage (600, 276);
    EXPECT_TRUE (samePixels (overlay, renderPanelOverlayImage (600, 276)));
    // Growing the size by one pixel each way must change the pixels, so the pattern depends on the
    // requested size.
    EXPECT_FALSE (samePixels (overlay, renderPanelOverlayImage (601, 277)));

    // Faint everywhere: it weathers the panel without hiding anything.
    int maximumAlpha = 0;
    for (int y = 0; y < overlay.getHeight(); ++y)
        for (int x = 0; x < overlay.getWidth(); ++x)
            maximumAlpha = std::max (maximumAlpha, (int) overlay.getPixelAt (x, y).getAlpha());
    EXPECT_GT (maximumAlpha, 0);
    EXPECT_LT (maximumAlpha, 102); // below 0.4

    // A zero width and a negative height are raised to a 1 by 1 image rather than an empty one.
    EXPECT_EQ (renderPanelOverlayImage (0, -3).getBounds(), juce::Rectangle<int> (0, 0, 1, 1));
}
