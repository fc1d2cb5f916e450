/*
 * Checks the editor's shared state: each font role's loaded typeface, how fontByRole picks a
 * typeface for valid, out-of-range and missing roles, the starting layout unit with no tooltip and
 * no slider links, slider attachment to known and unknown parameter ids, and clamping of the panel
 * colour setting. Each test builds its own EditorFixture and works on its shared interface and
 * processor directly. Tests that attach a slider clear sliderLinks at their end, while the local
 * slider still exists.
 */
#include "editor/look/FontRoles.h"
#include "editor/SharedInterface.h"
#include "tests/editor/EditorFixture.h"

#include <gtest/gtest.h>

using namespace ombrex::test;

TEST (SharedInterface, EachRoleHasItsEmbeddedTypeface)
{
    EditorFixture fixture;
    // Each row gives the family and style the typeface for a role must report; embeddedFontFor's
    // file name is streamed into each failure so the message names the font that failed.
    const struct
    {
        FontRole role;
        const char* family;
        const char* style;
    } table[] {
        { fontUltralight, "Quicksand Light", "Regular" }, { fontLight, "Quicksand", "Regular" },
        { fontRegular, "Quicksand Medium", "Regular" },  { fontSemibold, "Quicksand", "Bold" },
        { fontPixel, "DotGothic16", "Regular" },      { fontJapanese, "M PLUS 1", "Medium" },
    };

    for (const auto& row : table)
    {
        // The role's value is cast to size_t and used as the index into typefaces.
        const auto& typeface = fixture.shared->typefaces[(size_t) row.role];
        ASSERT_NE (typeface, nullptr) << embeddedFontFor (row.role).fileName;
        EXPECT_EQ (typeface->getName(), row.family) << embeddedFontFor (row.role).fileName;
        EXPECT_EQ (typeface->getStyle(), row.style) << embeddedFontFor (row.role).fileName;
        // The embedded-font entry looked up for a role must record that same role.
        EXPECT_EQ (embeddedFontFor (row.role).role, row.role);
    }
}

TEST (SharedInterface, FontByRoleGivesTheRolesTypefaceAndRegularForAnyOtherRole)
{
    EditorFixture fixture;
    const auto& shared = *fixture.shared;

    // Roles 0 to 5 map to their own typeface; 6, -1 and 100 lie outside that range and must fall
    // back to typeface 2.
    const struct
    {
        int role;
        int typefaceOf;
    } table[] { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 4 }, { 5, 5 }, { 6, 2 }, { -1, 2 }, { 100, 2 } };

    for (const auto& row : table)
    {
        // Every row, fallbacks included, must keep the requested height of 13.5.
        const auto font = shared.fontByRole (row.role, 13.5f);
        EXPECT_EQ (font.getTypefacePtr(), shared.typefaces[(size_t) row.typefaceOf]) << row.role;
        EXPECT_FLOAT_EQ (font.getHeight(), 13.5f) << row.role;
    }
}

TEST (SharedInterface, FontByRoleWithoutATypefaceGivesTheDefaultFontOfThatHeight)
{
    EditorFixture fixture;
    // Clearing the pixel role's typeface forces the path with no typeface; comparing typeface
    // names with a plain juce::Font of the same height shows the default font was used.
    fixture.shared->typefaces[fontPixel] = nullptr;

    const auto font = fixture.shared->fontByRole (fontPixel, 11.0f);
    EXPECT_EQ (font.getTypefaceName(), juce::Font (11.0f).getTypefaceName());
    EXPECT_FLOAT_EQ (font.getHeight(), 11.0f);
}

TEST (SharedInterface, StartsWithTheLayoutUnitNineAndNoTooltipWindow)
{
    EditorFixture fixture;
    EXPECT_FLOAT_EQ (fixture.shared->layoutUnit, 9.0f);
    EXPECT_EQ (fixture.shared->tooltip, nullptr);
    EXPECT_TRUE (fixture.shared->sliderLinks.empty());
}

TEST (SharedInterface, AttachSliderBindsTheParameterAndKeepsTheLink)
{
    EditorFixture fixture;
    juce::Slider slider;

    // attachSlider takes the parameter's string id and stores one link for each call.
    fixture.shared->attachSlider (parameterIdString (paramCutoff), slider);
    ASSERT_EQ (fixture.shared->sliderLinks.size(), 1u);

    auto& cutoff = fixture.parameter (paramCutoff);
    // The slider's range is taken from the parameter's normalisable range.
    EXPECT_DOUBLE_EQ (slider.getMinimum(), cutoff.getNormalisableRange().start);
    EXPECT_DOUBLE_EQ (slider.getMaximum(), cutoff.getNormalisableRange().end);

    // sendNotificationSync runs the slider's listeners before setValue returns, so the parameter
    // can be read at once; at the range's start its 0 to 1 value must be 0.
    slider.setValue (cutoff.getNormalisableRange().start, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (cutoff.getValue(), 0.0f);

    fixture.shared->sliderLinks.clear();
}

TEST (SharedInterface, AttachSliderToAnUnknownIdLeavesTheSliderWorkingButUnbound)
{
    EditorFixture fixture;
    juce::Slider slider;
    slider.setRange (0.0, 10.0);

    // An unknown id still adds a link, but the slider keeps its own 0 to 10 range and accepts 7.
    fixture.shared->attachSlider ("invalid", slider);
    EXPECT_EQ (fixture.shared->sliderLinks.size(), 1u);

    slider.setValue (7.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (slider.getValue(), 7.0);
    EXPECT_DOUBLE_EQ (slider.getMaximum(), 10.0);
    fixture.shared->sliderLinks.clear();
}

TEST (SharedInterface, PanelColourIsTheSettingClamped)
{
    EditorFixture fixture;
    // -3 clamps to 0 and 9 to 4, so the colour stays in 0 to 4.
    for (const auto& [setting, clamped] : { std::pair { -3, 0 }, { 0, 0 }, { 3, 3 }, { 4, 4 }, { 9, 4 } })
    {
        fixture.processor->globalSettings.panelColor = setting;
        EXPECT_EQ (fixture.shared->panelColour(), clamped) << setting;
    }
}
