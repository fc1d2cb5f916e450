#pragma once

#include <juce_graphics/juce_graphics.h>

/** The editor's colours: nine named opaque colours, the five panel colours and one
    transparent colour, each made once from its stored hex text and never changed. A panel
    colour index from the global settings is brought into 0..4 wherever it is read, so every
    rule below agrees with the colour the panel is painted in. */

const juce::Colour& paletteDark();
const juce::Colour& paletteGraphite();
const juce::Colour& paletteMidGrey();
const juce::Colour& paletteOffWhite();
const juce::Colour& paletteOrange();
const juce::Colour& paletteGreen();
const juce::Colour& paletteBlue();
const juce::Colour& paletteRed();
const juce::Colour& paletteKhaki();
/** Transparent black: the far end of the editor's gradients. */
const juce::Colour& paletteClear();

constexpr int numPanelColours = 5;

/** The one light panel colour; it also switches the titles to Japanese. */
constexpr int onoSendaiPanel = 4;

/** A `panelColor` setting brought into 0..4. */
int clampedPanelColour (int panelColor) noexcept;

/** The panel colour for a `panelColor` setting (clamped). */
const juce::Colour& panelColour (int panelColor);

/** The name the Settings view shows for a panel colour ("Grey" ... "Ono-Sendai"; clamped). */
const char* panelColourName (int panelColor) noexcept;

/** True for the Ono-Sendai panel (after clamping, so 7 counts as 4). */
bool isOnoSendai (int panelColor) noexcept;

/** Panel text, dividers, icons, title and logo: dark on the Ono-Sendai panel, off-white on
    the four others. */
const juce::Colour& inkColour (int panelColor);

/** The face of raised button caps: red on the Ono-Sendai panel, blue on the others. */
const juce::Colour& capColour (int panelColor);
