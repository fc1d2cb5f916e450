/*
 * Answers whether an embedded font can draw every non-whitespace character of a text by loading
 * each role's file into FreeType and looking up code points in its character map. One
 * EmbeddedCharacterMaps object, built on the first call to embeddedFontHasGlyphsFor, opens one
 * face per role from the in-memory data of embeddedFontFor and keeps them until static
 * destruction.
 */
#include "editor/look/FontCoverage.h"

#include "editor/look/FontRoles.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>

namespace
{
/** The character maps of the embedded fonts, read once. */
class EmbeddedCharacterMaps
{
public:
    EmbeddedCharacterMaps()
    {
        // If FreeType cannot start, every face stays null and covers answers false for every text.
        if (FT_Init_FreeType (&library) != 0)
            return;

        for (int role = 0; role < numFontRoles; ++role)
        {
            const auto& font = embeddedFontFor (role);
            FT_New_Memory_Face (library, reinterpret_cast<const FT_Byte*> (font.data), (FT_Long) font.size, 0,
                                &faces[(size_t) role]);
        }
    }

    ~EmbeddedCharacterMaps()
    {
        for (auto* face : faces)
            if (face != nullptr)
                FT_Done_Face (face);

        if (library != nullptr)
            FT_Done_FreeType (library);
    }

    bool covers (int role, const juce::String& text) const
    {
        // Out-of-range roles fall back to Regular, as embeddedFontFor does.
        auto* face = faces[(size_t) (role >= 0 && role < numFontRoles ? role : fontRegular)];

        if (face == nullptr)
            return false;

        // Walks code points, not bytes; glyph index 0 is FreeType's missing glyph. An empty or
        // all-whitespace text counts as covered.
        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
            if (! juce::CharacterFunctions::isWhitespace (*p) && FT_Get_Char_Index (face, (FT_ULong) *p) == 0)
                return false;

        return true;
    }

private:
    FT_Library library = nullptr;
    std::array<FT_Face, numFontRoles> faces {};

    JUCE_DECLARE_NON_COPYABLE (EmbeddedCharacterMaps)
};
} // namespace

bool embeddedFontHasGlyphsFor (int role, const juce::String& text)
{
    static const EmbeddedCharacterMaps maps;
    return maps.covers (role, text);
}
