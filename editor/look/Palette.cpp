/*
 * Builds the editor's fixed colours from hex text the first time each is asked for, and hands out
 * references to function-local statics, so every caller shares one object per colour. The five
 * panel colours and their names come from one table of name and hex digits. Every function taking
 * a panel index first passes it through clampedPanelColour, so a setting outside 0..4 falls on the
 * nearest end row. inkColour and capColour choose their contrasting colours through isOnoSendai,
 * which clamps too.
 */
#include "editor/look/Palette.h"

#include <array>

namespace
{
// "FF" and the stored six hex digits, read as a 32-bit ARGB value.
juce::Colour opaqueFromHex (const char* rgb) { return juce::Colour::fromString (juce::String ("FF") + rgb); }

struct PanelColourRow
{
    const char* name;
    const char* rgb;
};

// Row i is panel index i, so the last row has to stay at index onoSendaiPanel for isOnoSendai,
// inkColour and capColour to agree with what is painted.
constexpr std::array<PanelColourRow, numPanelColours> panelColourTable { {
    { "Grey", "82807E" },
    { "Blue", "1E3F6E" },
    { "Red", "EA5F47" },
    { "Black", "3A3738" },
    { "Ono-Sendai", "D9D6CC" },
} };
} // namespace

// Each accessor builds its colour on its first call, with the thread-safe static initialisation
// C++ guarantees, and returns that same object afterwards, so a caller may keep the reference.
const juce::Colour& paletteDark()     { static const auto c = opaqueFromHex ("141414"); return c; }
const juce::Colour& paletteGraphite() { static const auto c = opaqueFromHex ("3a3a3e"); return c; }
const juce::Colour& paletteMidGrey()  { static const auto c = opaqueFromHex ("98999d"); return c; }
const juce::Colour& paletteOffWhite() { static const auto c = opaqueFromHex ("f0efea"); return c; }
const juce::Colour& paletteOrange()   { static const auto c = opaqueFromHex ("e08428"); return c; }
const juce::Colour& paletteGreen()    { static const auto c = opaqueFromHex ("7fbf45"); return c; }
const juce::Colour& paletteBlue()     { static const auto c = opaqueFromHex ("2286a6"); return c; }
const juce::Colour& paletteRed()      { static const auto c = opaqueFromHex ("c93b31"); return c; }
const juce::Colour& paletteKhaki()    { static const auto c = opaqueFromHex ("aab296"); return c; }
const juce::Colour& paletteClear()    { static const juce::Colour c; return c; }

// For example, -3 gives 0 and 7 gives 4.
int clampedPanelColour (int panelColor) noexcept { return juce::jlimit (0, numPanelColours - 1, panelColor); }

const juce::Colour& panelColour (int panelColor)
{
    // The lambda runs once, on the first call, turning every table row into a colour in row order.
    static const auto colours = []
    {
        std::array<juce::Colour, numPanelColours> made;
        for (size_t i = 0; i < made.size(); ++i)
            made[i] = opaqueFromHex (panelColourTable[i].rgb);
        return made;
    }();

    // For example, panelColour (9) returns the colour of row 4.
    return colours[(size_t) clampedPanelColour (panelColor)];
}

const char* panelColourName (int panelColor) noexcept
{
    return panelColourTable[(size_t) clampedPanelColour (panelColor)].name;
}

bool isOnoSendai (int panelColor) noexcept { return clampedPanelColour (panelColor) == onoSendaiPanel; }

const juce::Colour& inkColour (int panelColor) { return isOnoSendai (panelColor) ? paletteDark() : paletteOffWhite(); }

const juce::Colour& capColour (int panelColor) { return isOnoSendai (panelColor) ? paletteRed() : paletteBlue(); }
