#include "editor/widgets/Tooltip.h"

#include "tests/editor/EditorFixture.h"

#include <gtest/gtest.h>

namespace
{
constexpr float unit = 12.0f; // a 1200-pixel window

// At unit 12 a tip of text w x h is (trunc (24 + w) + 10) x (trunc (14.4 + h) + 10) pixels,
// 18 right of and 24 below the pointer when it fits there.
TEST (TooltipPlacement, StaysInsideTheParentArea)
{
    const juce::Rectangle<int> window (0, 0, 1200, 554);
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
    EXPECT_NE (tooltip.getTypeface().get(), regular.get());
    EXPECT_EQ (tooltip.getTypeface()->getName(), regular->getName());
    EXPECT_EQ (tooltip.getParentComponent(), &parent);
}

TEST (Tooltip, ALongTipWrapsAtThirtyUnits)
{
    ombrex::test::EditorFixture fixture;
    fixture.shared->layoutUnit = unit;
    juce::Component parent;
    vl::Tooltip<SharedInterface> tooltip (*fixture.shared, parent);

    const auto shortTip = tooltip.textBounds ("Noise level");
    const auto longTip = tooltip.textBounds (juce::String::repeatedString ("Pulse Width: width of the pulse wave, or depth of its modulation. ", 4));
    EXPECT_LT (shortTip.getWidth(), 30.0f * unit);
    EXPECT_LE (longTip.getWidth(), 30.0f * unit);
    EXPECT_GT (longTip.getHeight(), 4.0f * shortTip.getHeight());

    // The window is as large as the placement says, and its text box leaves the shadow's strip.
    const auto bounds = tooltip.getLookAndFeel().getTooltipBounds ("Noise level", { 10, 10 }, { 0, 0, 1200, 554 });
    EXPECT_EQ (bounds, vl::placeTooltip (shortTip.getWidth(), shortTip.getHeight(), { 10, 10 }, { 0, 0, 1200, 554 }, unit));
}
} // namespace
