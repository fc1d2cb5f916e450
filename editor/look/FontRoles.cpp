/*
 * Binds each of the six font roles to one file of the embedded binary data, and wraps a loaded
 * typeface at a pixel height into a Font.
 */
#include "editor/look/FontRoles.h"

#include <BinaryData.h>

#include <array>

namespace
{
// Which file serves which role, in role order.
const std::array<EmbeddedFont, numFontRoles> fontTable { {
    { fontUltralight, "QuicksandLight_ttf", "Quicksand-Light.ttf",
      BinaryData::QuicksandLight_ttf, (std::size_t) BinaryData::QuicksandLight_ttfSize },
    { fontLight, "QuicksandRegular_ttf", "Quicksand-Regular.ttf",
      BinaryData::QuicksandRegular_ttf, (std::size_t) BinaryData::QuicksandRegular_ttfSize },
    { fontRegular, "QuicksandMedium_ttf", "Quicksand-Medium.ttf",
      BinaryData::QuicksandMedium_ttf, (std::size_t) BinaryData::QuicksandMedium_ttfSize },
    { fontSemibold, "QuicksandBold_ttf", "Quicksand-Bold.ttf",
      BinaryData::QuicksandBold_ttf, (std::size_t) BinaryData::QuicksandBold_ttfSize },
    { fontPixel, "DotGothic16Regular_ttf", "DotGothic16-Regular.ttf",
      BinaryData::DotGothic16Regular_ttf, (std::size_t) BinaryData::DotGothic16Regular_ttfSize },
    { fontJapanese, "Mplus1Medium_otf", "Mplus1-Medium.otf",
      BinaryData::Mplus1Medium_otf, (std::size_t) BinaryData::Mplus1Medium_otfSize },
} };
} // namespace

const EmbeddedFont& embeddedFontFor (int role) noexcept
{
    // Indexing by role relies on the table being in role order, each entry's role equal to its
    // index; any value outside 0..5 gets the Regular entry instead of reading past the array.
    return fontTable[(size_t) (role >= 0 && role < numFontRoles ? role : fontRegular)];
}

juce::Font fontOf (const juce::Typeface::Ptr& typeface, float height)
{
    // A null typeface, for example one that failed to load, gives the framework's default font at
    // the same height instead of failing.
    return typeface != nullptr ? juce::Font (typeface).withHeight (height) : juce::Font (height);
}
