// JUCE 7 has no font fallback: a character the typeface lacks draws as nothing (or as the
// font's empty-box glyph). Every text the editor draws must therefore be covered by the
// embedded font of the role it is drawn in.
#include "editor/look/EditorTexts.h"
#include "editor/look/FontRoles.h"
#include "presets/library/PresetWindowTexts.h"
#include "presets/browser/RandomPresetNames.h"
#include "tests/editor/EditorFixture.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <map>

using namespace ombrex::test;

namespace
{
/** The characters of a text that the font file of a role has no glyph for. */
class CharacterMaps
{
public:
    // One FreeType library is opened, and each role's embedded font is loaded from memory. A font
    // that fails to open is left out of the map, and loaded() reports that.
    CharacterMaps()
    {
        FT_Init_FreeType (&library);
        for (int role = 0; role < numFontRoles; ++role)
        {
            const auto& font = embeddedFontFor (role);
            FT_Face face = nullptr;
            // FT_New_Memory_Face returns 0 on success; face index 0 picks the file's first face.
            if (FT_New_Memory_Face (library, reinterpret_cast<const FT_Byte*> (font.data), (FT_Long) font.size, 0, &face)
                == 0)
                faces[role] = face;
        }
    }

    // Each face is released before the library that created it.
    ~CharacterMaps()
    {
        for (auto& [role, face] : faces)
            FT_Done_Face (face);
        FT_Done_FreeType (library);
    }

    bool loaded (int role) const { return faces.count (role) != 0; }

    // The role must be loaded, because faces.at throws for a missing one. expectCovered asserts
    // that first. FT_Get_Char_Index returns 0 for a code point the charmap lacks. Each such
    // occurrence is appended, so a repeated missing character appears repeatedly.
    juce::String missing (int role, const juce::String& text) const
    {
        juce::String absent;
        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
            if (FT_Get_Char_Index (faces.at (role), (FT_ULong) *p) == 0)
                absent << juce::String::charToString (*p);
        return absent;
    }

private:
    FT_Library library = nullptr;
    std::map<int, FT_Face> faces;
};

/** The characters that JUCE's typeface draws nothing for (spaces aside). */
juce::String invisibleIn (const juce::Font& font, const juce::String& text)
{
    // This is a second check, through JUCE's own typeface rather than the font file. Each
    // non-space character is laid out alone, and it counts as invisible when it has no outline.
    juce::String invisible;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        if (juce::CharacterFunctions::isWhitespace (*p))
            continue;

        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        const auto single = juce::String::charToString (*p);
        font.getTypefacePtr()->getGlyphPositions (single, glyphs, offsets);

        juce::Path outline;
        // A character that maps to zero or several glyphs leaves the outline empty, so it is
        // reported too.
        if (glyphs.size() == 1)
            font.getTypefacePtr()->getOutlineForGlyph (glyphs[0], outline);

        if (outline.isEmpty())
            invisible << single;
    }
    return invisible;
}

// Both checks must return an empty string: the FreeType charmap, and JUCE's outlines at 20 px. The
// ASSERT on loading returns only from this helper, so the calling test goes on with its other
// texts.
void expectCovered (const CharacterMaps& maps, const SharedInterface& shared, FontRole role,
                    const juce::String& text, const juce::String& use)
{
    ASSERT_TRUE (maps.loaded (role)) << embeddedFontFor (role).fileName;
    EXPECT_EQ (maps.missing (role, text), juce::String())
        << use << " \"" << text << "\" in " << embeddedFontFor (role).fileName;
    EXPECT_EQ (invisibleIn (shared.fontByRole (role, 20.0f), text), juce::String())
        << use << " \"" << text << "\" drawn by JUCE in " << embeddedFontFor (role).fileName;
}
} // namespace

TEST (GlyphCoverage, EveryFixedTextHasItsGlyphsInTheFontItIsDrawnWith)
{
    EditorFixture fixture;
    const CharacterMaps maps;

    // The guard stops the loop below from passing with nothing checked.
    const auto texts = editorText::allDrawnTexts();
    ASSERT_FALSE (texts.empty());

    for (const auto& drawn : texts)
        expectCovered (maps, *fixture.shared, drawn.role, drawn.text, drawn.use);
}

TEST (GlyphCoverage, ParameterValueTextsAreCoveredByTheFontTheExtrasViewDrawsThemIn)
{
    EditorFixture fixture;
    const CharacterMaps maps;

    for (int id = 0; id < numParameters; ++id)
    {
        auto& parameter = fixture.parameter ((NumericalParamID) id);
        // The sample count is clamped to 2..64. A switch with two steps is sampled at 0 and 1. A
        // parameter reporting a huge step count is sampled 64 times.
        const auto steps = juce::jmax (2, juce::jmin (parameter.getNumSteps(), 64));
        for (int i = 0; i < steps; ++i)
        {
            // Dividing by steps - 1 includes both ends; for example, 5 steps give 0, 0.25, 0.5,
            // 0.75 and 1.
            const auto value = (float) i / (float) (steps - 1);
            expectCovered (maps, *fixture.shared, editorText::extras::labelRole, parameter.getText (value, 64),
                           parameter.getName (64) + " value text");
        }
    }
}

TEST (GlyphCoverage, FactoryPresetNamesAreCoveredByThePresetDisplayFont)
{
    EditorFixture fixture;
    const CharacterMaps maps;

    const auto presets = fixture.processor->presetsFolder.getChildFile ("Factory")
                             .findChildFiles (juce::File::findFiles, true, "*.vlpreset");
    // The search is recursive, and exactly 100 factory preset files are expected.
    ASSERT_EQ (presets.size(), 100);

    expectCovered (maps, *fixture.shared, editorText::presetDisplayRole, fixture.processor->currentPresetName,
                   "initial preset name");
    for (const auto& file : presets)
    {
        // A preset without a PresetName attribute falls back to its file name without extension.
        const auto document = juce::XmlDocument::parse (file);
        ASSERT_NE (document, nullptr) << file.getFullPathName();
        expectCovered (maps, *fixture.shared, editorText::presetDisplayRole,
                       document->getStringAttribute ("PresetName", file.getFileNameWithoutExtension()),
                       "factory preset name");
    }
}

TEST (GlyphCoverage, ThePresetBrowsersWindowsDrawEveryGlyphOfTheirTexts)
{
    EditorFixture fixture;
    const CharacterMaps maps;

    // The delete window draws in the browser's bold typeface, which the editor hands it.
    for (const auto* text : presetWindowText::deleteWindowTexts())
        expectCovered (maps, *fixture.shared, fontSemibold, editorText::text (text), "delete window text");

    // So does the strip's notice of a failed import or export.
    for (const auto* text : presetWindowText::browserNoticeTexts())
        expectCovered (maps, *fixture.shared, fontSemibold, editorText::text (text), "browser notice");

    // The save window and its name field draw in the framework's default typeface.
    const juce::Font defaultFont (20.0f);
    // The save window's fixed texts are joined by every adjective and noun that random names are
    // built from.
    juce::StringArray saveTexts;
    for (const auto* text : presetWindowText::saveWindowTexts())
        saveTexts.add (editorText::text (text));
    saveTexts.addArray (vl::nameAdjectives);
    saveTexts.addArray (vl::nameNouns);

    for (const auto& text : saveTexts)
    {
        EXPECT_EQ (invisibleIn (defaultFont, text), juce::String()) << "save window text \"" << text << "\"";
        // Each text is also checked with its first letter capitalised, since that can need a glyph
        // the lowercase form does not.
        EXPECT_EQ (invisibleIn (defaultFont, vl::capitaliseFirst (text)), juce::String()) << text;
    }
}
