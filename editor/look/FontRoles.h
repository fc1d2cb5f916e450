#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

/** The six typefaces the editor draws with, by role. The files are free fonts embedded in
    the library: Quicksand's four weights, lightest to boldest, stand for the four rounded
    weights, DotGothic16 is the preset display's pixel font and M PLUS 1 carries the
    Japanese titles. */
enum FontRole : int
{
    fontUltralight = 0,
    fontLight = 1,
    fontRegular = 2,
    fontSemibold = 3,
    fontPixel = 4,
    fontJapanese = 5
};

constexpr int numFontRoles = 6;

/** One embedded font file and the role it serves. */
struct EmbeddedFont
{
    FontRole role;
    const char* resourceName; // the binary-data name, which follows the file name
    const char* fileName;
    const char* data;
    std::size_t size;
};

/** The font file of a role; the Regular one for any value outside 0..5. */
const EmbeddedFont& embeddedFontFor (int role) noexcept;

/** A typeface at a height in pixels; the framework's default font when there is none. */
juce::Font fontOf (const juce::Typeface::Ptr& typeface, float height);
