/*
 * Helpers for the view tests: they drive buttons through their mouse handlers and measure painted
 * images pixel by pixel, comparing colours through near and showsColour. pixelsTouching pairs a
 * parent painting from paintedWithoutChildren with the child's own snapshot, each placed in the
 * parent's coordinates.
 */
#include "tests/editor/views/ViewTestSupport.h"

#include <gtest/gtest.h>

namespace ombrex::test
{
void expectPlaces (std::initializer_list<Placed> table)
{
    // The ID and name in the message tell which row failed.
    for (const auto& row : table)
        EXPECT_EQ (row.control.getBounds(), row.bounds) << row.control.getComponentID() << row.control.getName();
}

int tooltipWindowsIn (const juce::Component& component)
{
    int count = 0;
    for (auto* child : component.getChildren())
        count += dynamic_cast<juce::TooltipWindow*> (child) != nullptr ? 1 : 0;
    return count;
}

void click (juce::Button& button)
{
    // Through the component: the button's own mouse handlers are protected.
    juce::Component& component = button;
    const auto centre = button.getLocalBounds().getCentre().toFloat();
    component.mouseDown (mouseAt (button, centre));
    component.mouseUp (mouseAt (button, centre));
}

juce::Image paintedWithoutChildren (juce::Component& view)
{
    juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
    juce::Graphics g (image);
    view.paint (g);
    return image;
}

int pixelsTouching (const juce::Image& parentPainting, juce::Component& child, juce::Colour background)
{
    const auto marked = [&] (int x, int y)
    {
        // A parent pixel is marked when it lies inside the image and differs from the background
        // by more than 24; neighbours off the image are unmarked.
        return parentPainting.getBounds().contains (x, y) && ! near (parentPainting.getPixelAt (x, y), background, 24);
    };

    const auto childImage = snapshotOf (child);
    int touching = 0;
    for (int y = 0; y < childImage.getHeight(); ++y)
        for (int x = 0; x < childImage.getWidth(); ++x)
        {
            // A child pixel with alpha of 24 or less counts as not painted.
            if (childImage.getPixelAt (x, y).getAlpha() <= 24)
                continue;

            // Child pixels move into parent coordinates; each counts once if any of its 3 x 3
            // neighbours is marked, so for a child at x 231 its pixel 0 checks parent columns 230
            // to 232.
            const auto px = child.getX() + x, py = child.getY() + y;
            auto touches = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    touches = touches || marked (px + dx, py + dy);
            touching += touches ? 1 : 0;
        }
    return touching;
}

int pixelsShowing (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    int count = 0;
    // The area's right and bottom edges are excluded.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += showsColour (image.getPixelAt (x, y), colour, tolerance) ? 1 : 0;
    return count;
}
} // namespace ombrex::test
