// The world's outlines are folded onto columns beside the screen before they are filled: the
// screen must show what stroking the whole outlines showed, frame after frame.
#include "editor/game/WraithStrokes.h"

#include "editor/game/WraithGameRules.h"
#include "editor/game/WraithScene.h"
#include "editor/game/WraithScreen.h"
#include "engine/WraithGameAudio.h"
#include "tests/support/PictureDifference.h"
#include "tests/support/Snapshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
// Counts only pixels brighter than 0.05, so near-black edge pixels are not counted as drawn.
int litPixels (const juce::Image& image)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            n += image.getPixelAt (x, y).getBrightness() > 0.05f ? 1 : 0;
    return n;
}

// A path through the points in order; when closed is false, the last point is not joined back to
// the first.
juce::Path polygon (std::initializer_list<juce::Point<float>> points, bool closed = true)
{
    juce::Path path;
    path.startNewSubPath (*points.begin());
    for (auto p = points.begin() + 1; p != points.end(); ++p)
        path.lineTo (*p);
    if (closed)
        path.closeSubPath();
    return path;
}

/** A 60 x 40 picture of the path filled white, through a clip of x 10 .. 50: the columns at
    -40 and 100 lie well outside it. */
juce::Image filled (const juce::Path& path)
{
    // true clears the new image, so only the fill lights pixels.
    juce::Image image (juce::Image::RGB, 60, 40, true);
    juce::Graphics g (image);
    g.reduceClipRegion (10, 0, 40, 40);
    g.setColour (juce::Colours::white);
    g.fillPath (path);
    return image;
}
} // namespace

TEST (WraithStrokes, AFoldedPathFillsAsTheWholePathBetweenTheSides)
{
    juce::Path twoParts = polygon ({ { 20, 5 }, { 30, 5 }, { 25, 15 } });
    twoParts.addPath (polygon ({ { -300, 20 }, { -200, 20 }, { -250, 30 } })); // wholly beyond the left side

    // A self-crossing path over both sides, filled even-odd, so folding must keep the path's fill
    // rule.
    juce::Path evenOdd = polygon ({ { 0, 2 }, { 55, 20 }, { 0, 38 }, { -500, 10 }, { 400, 10 } });
    evenOdd.setUsingNonZeroWinding (false);

    const struct
    {
        const char* what;
        juce::Path path;
    } cases[] {
        { "a triangle poking out on the left", polygon ({ { -200, 5 }, { 30, 12 }, { 25, 35 } }) },
        { "a sliver from far left to far right", polygon ({ { -300, 2 }, { 400, 36 }, { 380, 38 }, { -320, 4 } }) },
        { "a shape that leaves and comes back",
          polygon ({ { 20, 2 }, { -300, 8 }, { 15, 14 }, { -800, 25 }, { 35, 38 }, { 40, 20 } }) },
        { "a self-crossing star over both sides",
          polygon ({ { 30, 0 }, { 200, 35 }, { -150, 12 }, { 210, 12 }, { -140, 35 } }) },
        { "the same star filled even-odd", evenOdd },
        { "a part wholly beyond a side beside one inside", twoParts },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Sides at -40 and 100, well outside the clip 10 .. 50, so whatever folding puts on those
        // columns is never drawn.
        const auto folded = WraithStrokes::foldedInside (c.path, -40.0f, 100.0f);
        EXPECT_LE (folded.getBounds().getX(), 100.0f);
        EXPECT_GE (folded.getBounds().getX(), -40.0f);
        EXPECT_LE (folded.getBounds().getRight(), 100.0f);

        const auto whole = filled (c.path), cut = filled (folded);
        // The whole path must light more than 20 pixels, so two empty pictures cannot pass as a
        // match.
        ASSERT_GT (litPixels (whole), 20);
        const auto d = ombrex::test::differenceOf (whole, cut);
        // The two fills may differ by at most 1 at any pixel.
        EXPECT_LE (d.largest, 1) << d.pixels << " pixels differ";
    }

    // The part beyond the side adds nothing; curves and open parts are never folded.
    EXPECT_EQ (WraithStrokes::foldedInside (twoParts, -40.0f, 100.0f).getBounds(), juce::Rectangle<float> (20, 5, 10, 10));
    // A closed path crossing both sides with a quadratic segment.
    juce::Path curved;
    curved.startNewSubPath (-300, 0);
    curved.quadraticTo (20, 40, 300, 0);
    curved.closeSubPath();
    const auto open = polygon ({ { -500, 4 }, { 35, 20 }, { 500, 36 } }, false);
    for (const auto* whole : std::initializer_list<const juce::Path*> { &curved, &open })
        EXPECT_TRUE (WraithStrokes::foldedInside (*whole, -40.0f, 100.0f) == *whole);
}

/** Every polygon as a closed sub-path, lines too: the world as it was first stroked. */
juce::Path allClosed (const std::vector<WraithScreenPolygon>& polygons)
{
    juce::Path path;
    for (const auto& polygon : polygons)
    {
        path.startNewSubPath (polygon.points[0].x, polygon.points[0].y);
        // polygon.size counts the points in use; every polygon is closed, so a two-point line
        // becomes a closed to-and-fro path.
        for (int i = 1; i < polygon.size; ++i)
            path.lineTo (polygon.points[size_t (i)].x, polygon.points[size_t (i)].y);
        path.closeSubPath();
    }
    return path;
}

// The reference strokes the whole outlines of closed polygons; the game strokes its lines as
// open paths and folds the outlines.
TEST (WraithStrokes, TheWorldLooksAsWhenItsWholeOutlinesAreStroked)
{
    WraithGameAudio audio;
    WraithGameRules rules (audio);
    WraithScene scene;

    struct Frame
    {
        std::string name;
        juce::Path green, red, closedGreen, closedRed;
    };
    std::vector<Frame> shots;
    // Each kept frame holds the same scene two ways: the game's paths from addPolygons, and the
    // closed outlines as the reference.
    const auto keep = [&] (std::string name)
    {
        scene.build (rules);
        Frame f { std::move (name), {}, {}, allClosed (scene.green), allClosed (scene.red) };
        WraithStrokes::addPolygons (f.green, scene.green);
        WraithStrokes::addPolygons (f.red, scene.red);
        shots.push_back (std::move (f));
    };

    // The title screen's wandering camera, then a game steered round the arena.
    WraithKeys keys;
    // The title runs 240 ticks with no keys, keeping a frame every 60.
    for (int tick = 1; tick <= 240; ++tick)
    {
        rules.step (keys);
        if (tick % 60 == 0)
            keep ("title-" + std::to_string (tick));
    }

    rules.startGame();
    keys.arrows.up = true;
    for (int tick = 1; tick <= 360; ++tick)
    {
        // Left is held for ticks 1 to 49, 100 to 149, 200 to 249 and 300 to 349, so with Up held
        // throughout the vehicle turns and drives straight by turns.
        keys.arrows.left = (tick / 50) % 2 == 0;
        // Cleared before each step, so enemy hits never lose the signal during the run.
        rules.interference = 0;
        rules.step (keys);
        if (tick % 90 == 0)
            keep ("playing-" + std::to_string (tick));
    }

    // The game's part of the About page at 600, 1200 and 2000 wide.
    for (const auto& [width, height] : { std::pair { 354, 277 }, { 708, 554 }, { 1180, 923 } })
        for (const auto& frame : shots)
        {
            SCOPED_TRACE (frame.name + " at " + std::to_string (width));
            // fit gives the scale and offsets that place the game's screen in the picture.
            const auto screen = WraithScreen::fit (float (width), float (height));
            const auto paint = [&] (bool folded)
            {
                juce::Image image (juce::Image::RGB, width, height, true);
                juce::Graphics g (image);
                // Scale first, then offset, both in picture pixels.
                g.addTransform (juce::AffineTransform::scale (screen.scale).translated (screen.offsetX, screen.offsetY));
                // The clip is given in the game's screen coordinates, after the transform.
                g.reduceClipRegion (0, 0, int (WraithScreen::width), int (WraithScreen::height));
                const auto stroke = [&] (const juce::Path& path, juce::Colour colour, float w)
                {
                    g.setColour (colour);
                    if (folded)
                    {
                        // The folded version fills the outline that foldedStroke builds at width
                        // w, with columns at -64 and 320 in screen coordinates.
                        g.fillPath (WraithStrokes::foldedStroke (path, w, -64.0f, 320.0f));
                        return;
                    }
                    // The reference strokes the whole closed outlines with mitered joins and butt
                    // ends.
                    g.strokePath (path, juce::PathStrokeType (w, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
                };
                const auto& green = folded ? frame.green : frame.closedGreen;
                const auto& red = folded ? frame.red : frame.closedRed;
                // A wide stroke under a thin one for each colour, green before red, in the same
                // order in both versions.
                stroke (green, juce::Colour (0x383bff7a), 2.6f);
                stroke (green, juce::Colour (0xff3bff7a), 0.9f);
                stroke (red, juce::Colour (0x40ff4030), 2.8f);
                stroke (red, juce::Colour (0xffff4030), 1.0f);
                return image;
            };

            const auto whole = paint (false), folded = paint (true);
            // The folded picture is saved under the frame's name and width.
            ombrex::test::saveSnapshot (folded, juce::String ("wraith-world-") + frame.name + "-" + juce::String (width));
            // More than four lit pixels per pixel of width: 1416 at 354 wide.
            ASSERT_GT (litPixels (whole), width * 4); // a world to look at
            const auto d = ombrex::test::differenceOf (whole, folded, 1);
            EXPECT_LE (d.largest, 2) << d.pixels << " pixels differ by 2";
            // At 354 x 277 the allowance is 354 * 277 / 1000 = 98 pixels.
            EXPECT_LE (d.pixels, width * height / 1000);
        }
}
