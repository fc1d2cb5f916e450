/*
 * Checks the palette: named colours against stored ARGB values, panel colours and names by index,
 * and the ink and cap colours each panel chooses. It also checks the darker face of a pressed cap.
 * Out-of-range panel indices clamp: -1 acts as 0 and 7 acts as 4.
 */
#include "editor/Drawing.h"
#include "editor/look/Palette.h"

#include <gtest/gtest.h>

namespace
{
// A row ties a printable name to a palette accessor returning a reference, with the ARGB value it
// must hold.
struct NamedColour
{
    const char* name;
    const juce::Colour& (*colour)();
    juce::uint32 argb;
};
} // namespace

TEST (Palette, NamedColoursAreTheStoredHexValues)
{
    const NamedColour table[] {
        { "dark", paletteDark, 0xFF141414 },     { "graphite", paletteGraphite, 0xFF3A3A3E },
        { "mid grey", paletteMidGrey, 0xFF98999D }, { "off-white", paletteOffWhite, 0xFFF0EFEA },
        { "orange", paletteOrange, 0xFFE08428 }, { "green", paletteGreen, 0xFF7FBF45 },
        { "blue", paletteBlue, 0xFF2286A6 },     { "red", paletteRed, 0xFFC93B31 },
        { "khaki", paletteKhaki, 0xFFAAB296 },   { "clear", paletteClear, 0x00000000 },
    };

    for (const auto& row : table)
        EXPECT_EQ (row.colour().getARGB(), row.argb) << row.name;
}

TEST (Palette, PanelColoursByIndexWithOutOfRangeIndicesClamped)
{
    // Rows -1 and 7 check clamping to the first and last panel.
    const struct
    {
        int index;
        juce::uint32 argb;
        const char* name;
    } table[] {
        { -1, 0xFF82807E, "Grey" }, { 0, 0xFF82807E, "Grey" },  { 1, 0xFF1E3F6E, "Blue" },
        { 2, 0xFFEA5F47, "Red" },   { 3, 0xFF3A3738, "Black" }, { 4, 0xFFD9D6CC, "Ono-Sendai" },
        { 7, 0xFFD9D6CC, "Ono-Sendai" },
    };

    for (const auto& row : table)
    {
        EXPECT_EQ (panelColour (row.index).getARGB(), row.argb) << row.index;
        EXPECT_STREQ (panelColourName (row.index), row.name) << row.index;
    }
}

TEST (Palette, InkAndCapColoursFollowTheClampedPanelColour)
{
    // 7 paints the Ono-Sendai panel, so it takes that panel's dark ink and red caps too.
    const struct
    {
        // Only the clamped index 4 is the Ono-Sendai panel, which takes dark ink and red caps; the
        // rest take off-white ink and blue caps.
        int panelColor;
        bool onoSendai;
    } table[] { { -1, false }, { 0, false }, { 1, false }, { 2, false }, { 3, false }, { 4, true }, { 7, true } };

    for (const auto& row : table)
    {
        EXPECT_EQ (isOnoSendai (row.panelColor), row.onoSendai) << row.panelColor;
        EXPECT_EQ (inkColour (row.panelColor), row.onoSendai ? paletteDark() : paletteOffWhite()) << row.panelColor;
        EXPECT_EQ (capColour (row.panelColor), row.onoSendai ? paletteRed() : paletteBlue()) << row.panelColor;
    }
}

TEST (Palette, PressedCapFaceTakesFiveSixthsOfEachColourByte)
{
    // Each colour byte is multiplied by 5/6 and truncated, and alpha is kept: 0x22 (34) gives 28 =
    // 0x1C, 0x86 (134) gives 111 = 0x6F, and 0xA6 (166) gives 138 = 0x8A.
    EXPECT_EQ (pressedFaceColour (juce::Colour (0xFF2286A6)).getARGB(), 0xFF1C6F8Au);
    // 255 × 5/6 = 212.5, truncated to 0xD4; the 0x80 alpha passes through unchanged.
    EXPECT_EQ (pressedFaceColour (juce::Colour (0x80FFFFFF)).getARGB(), 0x80D4D4D4u);
}
