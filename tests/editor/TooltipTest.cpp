/*
 * Tests tooltip placement and the Tooltip widget: placeTooltip's arithmetic keeps a tip inside its
 * parent area, the tooltip owns a separate typeface made from the regular font, long tips wrap at
 * thirty layout units and are cut to five lines, and the look-and-feel's bounds and painting agree
 * with textBounds and layoutTip. Painted tips are rendered into images, saved as snapshots and
 * scanned for bright rows to count the drawn lines.
 */
#include "editor/widgets/Tooltip.h"

#include "tests/editor/EditorFixture.h"
#include "tests/support/Snapshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// Tests that measure text set layoutUnit to this, since the fixture starts at 9.
constexpr float unit = 12.0f; // a 1200-pixel window

// At unit 12 a tip of text w x h is (trunc (24 + w) + 10) x (trunc (14.4 + h) + 10) pixels,
// 18 right of and 24 below the pointer when it fits there.
TEST (TooltipPlacement, StaysInsideTheParentArea)
{
    const juce::Rectangle<int> window (0, 0, 1200, 554);
    // A 100 x 16 text gives a 134 x 40 tip. Near the right edge it moves left so its right edge
    // meets 1200 (1066 = 1200 - 134); near the bottom it goes above, its bottom 6 pixels over the
    // pointer (484 + 40 = 530 - 6); a 534-wide tip in a 400-wide parent starts at the parent's
    // left edge and overhangs it; a 524-tall tip is held at the top.
    const struct
    {
        const char* what;
        float textWidth, textHeight;
        juce::Point<int> pointer;
        juce::Rectangle<int> parent, expected;
    } table[] {
        { "room below and right", 100, 16, { 500, 200 }, window, { 518, 224, 134, 40 } },
        { "near the right edge: moved left", 100, 16, { 1150, 200 }, window, { 1066, 224, 134, 40 } },
        { "near the bottom edge: above the pointer", 100, 16, { 500, 530 }, window, { 518, 484, 134, 40 } },
        { "near the bottom-right corner", 100, 16, { 1190, 550 }, window, { 1066, 504, 134, 40 } },
        { "near the left edge", 100, 16, { 0, 200 }, window, { 18, 224, 134, 40 } },
        { "wider than the parent: from its left edge", 500, 16, { 450, 100 }, { 100, 50, 400, 300 }, { 100, 124, 534, 40 } },
        { "tall near the top: never above the top", 100, 500, { 500, 100 }, window, { 518, 0, 134, 524 } },
        { "tall, in a parent area that starts lower", 100, 450, { 500, 60 }, { 0, 50, 1200, 504 }, { 518, 50, 134, 474 } },
        { "fits above the pointer", 100, 100, { 500, 500 }, window, { 518, 370, 134, 124 } },
    };

    for (const auto& c : table)
        EXPECT_EQ (vl::placeTooltip (c.textWidth, c.textHeight, c.pointer, c.parent, unit), c.expected) << c.what;
}

TEST (Tooltip, ItsTypefaceIsItsOwnMadeFromTheRegularFontsBytes)
{
    ombrex::test::EditorFixture fixture;
    juce::Component parent;
    vl::Tooltip<SharedInterface> tooltip (*fixture.shared, parent);

    const auto& regular = fixture.shared->typefaces[fontRegular];
    ASSERT_NE (tooltip.getTypeface(), nullptr);
    // The tooltip's typeface is a different object from the shared regular one but reports the
    // same name.
    EXPECT_NE (tooltip.getTypeface().get(), regular.get());
    EXPECT_EQ (tooltip.getTypeface()->getName(), regular->getName());
    // The constructor places the tooltip inside the parent it is given.
    EXPECT_EQ (tooltip.getParentComponent(), &parent);
}

TEST (Tooltip, ALongTipWrapsAtThirtyUnits)
{
    ombrex::test::EditorFixture fixture;
    fixture.shared->layoutUnit = unit;
    juce::Component parent;
    vl::Tooltip<SharedInterface> tooltip (*fixture.shared, parent);

    const auto shortTip = tooltip.textBounds ("Noise level");
    const auto longTip = tooltip.textBounds (
        juce::String::repeatedString ("Pulse Width: width of the pulse wave, or depth of its modulation. ", 4));
    EXPECT_LT (shortTip.getWidth(), 30.0f * unit);
    EXPECT_LE (longTip.getWidth(), 30.0f * unit);
    // Four copies of the sentence wrap to more than four times the height of a one-line tip.
    EXPECT_GT (longTip.getHeight(), 4.0f * shortTip.getHeight());

    // The window is as large as the placement says, and its text box leaves the shadow's strip.
    const auto bounds = tooltip.getLookAndFeel().getTooltipBounds ("Noise level", { 10, 10 }, { 0, 0, 1200, 554 });
    EXPECT_EQ (bounds, vl::placeTooltip (shortTip.getWidth(), shortTip.getHeight(), { 10, 10 }, { 0, 0, 1200, 554 }, unit));
}

/** The rows of a painted tip that hold text ink (the text colour's bright pixels), as bands
    of consecutive rows. */
std::vector<juce::Range<int>> textBands (const juce::Image& image)
{
    std::vector<juce::Range<int>> bands;
    // Each row is scanned until its first pixel brighter than 0.6.
    for (int y = 0; y < image.getHeight(); ++y)
    {
        bool ink = false;
        for (int x = 0; x < image.getWidth() && ! ink; ++x)
            ink = image.getPixelAt (x, y).getBrightness() > 0.6f;
        if (! ink)
            continue;
        // A row that directly follows the last band extends it; any gap starts a new band, so ink
        // rows 3, 4, 5 and 8 give the bands [3, 6) and [8, 9).
        if (! bands.empty() && bands.back().getEnd() == y)
            bands.back().setEnd (y + 1);
        else
            bands.push_back ({ y, y + 1 });
    }
    return bands;
}

TEST (Tooltip, ALongTipIsDrawnOnTheLinesItWasMeasuredWith)
{
    ombrex::test::EditorFixture fixture;
    fixture.shared->layoutUnit = unit;
    juce::Component parent;
    vl::Tooltip<SharedInterface> tooltip (*fixture.shared, parent);

    const struct
    {
        const char* what;
        juce::String tip;
        int lines;
    } cases[] {
        { "a short tip", "Noise level", 1 },
        { "a tip of two lines", "Pitch Bend Override: use the PB Range knob instead of the controller's range", 2 },
        { "a tip of seven lines, cut to five",
          juce::String::repeatedString ("Pulse Width: width of the pulse wave, or depth of its modulation. ", 6), 5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto laidOut = tooltip.layoutTip (c.tip);
        // At most five lines are drawn, so the seven-line tip must lay out at least five.
        ASSERT_EQ (std::min (laidOut.getNumLines(), 5), c.lines);
        const auto box = tooltip.getLookAndFeel().getTooltipBounds (c.tip, { 10, 10 }, { 0, 0, 1200, 554 });
        // The final true clears the image to transparent, so only what drawTooltip paints shows.
        juce::Image image (juce::Image::ARGB, box.getWidth(), box.getHeight(), true);
        {
            // The Graphics context is scoped so it is finished before the pixels are read.
            juce::Graphics g (image);
            tooltip.getLookAndFeel().drawTooltip (g, c.tip, box.getWidth(), box.getHeight());
        }
        ombrex::test::saveSnapshot (image, "tooltip-" + juce::String (c.lines) + "-lines");

        // Every line it was measured with shows, each at full width: the longest line's ink
        // reaches as far right as its laid-out width.
        EXPECT_EQ ((int) textBands (image).size(), c.lines);
        int rightmost = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getBrightness() > 0.6f)
                    rightmost = std::max (rightmost, x);
        float widest = 0.0f;
        for (int i = 0; i < c.lines; ++i)
            widest = std::max (widest, laidOut.getLine (i).getLineBoundsX().getEnd());
        // The rightmost ink must sit 0.75 units (9 pixels here) plus the widest line's end from
        // the left, within 6 % of that width.
        EXPECT_NEAR ((float) rightmost, 0.75f * unit + widest, 0.06f * widest);
        // The box may be at most the measured text height plus two units and 12 pixels, rounded.
        EXPECT_LE (box.getHeight(), juce::roundToInt (tooltip.textBounds (c.tip).getHeight() + 2.0f * unit + 12.0f));
    }
}
} // namespace
