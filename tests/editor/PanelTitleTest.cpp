/*
 * Checks makePanelTitle, which turns a text in a given font into an outline. The outline is scaled
 * to a target width and placed at a given x and y. Both title roles, each with its own text and
 * font, must come out exactly 15.5 units wide at the requested corner. Text with no visible glyphs
 * must give an empty result with finite bounds.
 */
#include "editor/PanelTitle.h"

#include "editor/look/EditorTexts.h"
#include "tests/editor/EditorFixture.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (PanelTitle, IsAsWideAsTheLogoInBothLanguages)
{
    ombrex::test::EditorFixture fixture;
    const auto u = 12.0f;

    for (const auto& [role, utf8] : { std::pair { editorText::titleRole, editorText::panelTitle },
                                      std::pair { editorText::onoSendaiTitleRole, editorText::onoSendaiPanelTitle } })
    {
        // Arguments after the text are x, y and width, all in units of 12. Only the width is
        // constrained, so the height follows the glyphs' own proportions.
        const auto title = makePanelTitle (fixture.shared->fontByRole (role, 2.0f * u), editorText::text (utf8), 38.0f * u,
                                           23.4f * u, 15.5f * u);
        const auto bounds = title.getBounds();
        EXPECT_NEAR (bounds.getWidth(), 15.5f * u, 0.01f) << utf8;
        EXPECT_NEAR (bounds.getX(), 38.0f * u, 0.01f) << utf8;
        EXPECT_NEAR (bounds.getY(), 23.4f * u, 0.01f) << utf8;
        EXPECT_GT (bounds.getHeight(), 0.5f * u) << utf8;
    }
}

TEST (PanelTitle, ATextWithoutOutlinesGivesNothingToScale)
{
    ombrex::test::EditorFixture fixture;
    const auto font = fixture.shared->fontByRole (fontSemibold, 24.0f);

    const struct
    {
        const char* what;
        juce::Font font;
        juce::String text;
    } table[] {
        { "no text", font, {} },
        { "only spaces", font, "   " },
        { "only a line break", font, "\n" },
    };

    for (const auto& c : table)
    {
        const auto title = makePanelTitle (c.font, c.text, 456.0f, 280.8f, 186.0f);
        // Spaces and a line break have no outline, so nothing can be scaled to the target width.
        // The result must be empty and its bounds finite.
        EXPECT_TRUE (title.isEmpty()) << c.what;
        const auto bounds = title.getBounds();
        EXPECT_TRUE (std::isfinite (bounds.getX()) && std::isfinite (bounds.getWidth())) << c.what;
    }
}
