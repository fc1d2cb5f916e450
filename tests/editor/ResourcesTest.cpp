/*
 * Checks the binary resources the editor embeds. Each font role must map to the matching
 * BinaryData entry, and out-of-range roles fall back to regular. Font licences must sit next to
 * the build. The SVG images may hold only filled paths in one expected colour. The logo is
 * rendered both as a drawable and as a filled outline, and the two must agree. The black icons
 * must cover a plausible share of a 48-pixel square.
 */
#include "editor/look/FontRoles.h"
#include "editor/look/Palette.h"
#include "tests/editor/EditorFixture.h"

#include <BinaryData.h>

#include <gtest/gtest.h>

using namespace ombrex::test;

namespace
{
// One embedded SVG: its BinaryData resource name, its original file name and the opaque ARGB fill
// every path must use.
struct Image
{
    const char* resource;
    const char* file;
    juce::uint32 artwork;
};

// The logo's artwork is the colour the editor replaces with its ink; the icons are black.
const Image images[] {
    { "logo_ombrex_svg", "logo_ombrex.svg", 0xFFF2F4F5 },
    { "icon_web_svg", "icon_web.svg", 0xFF000000 },
    { "icon_community_svg", "icon_community.svg", 0xFF000000 },
    { "icon_mail_svg", "icon_mail.svg", 0xFF000000 },
};

std::unique_ptr<juce::XmlElement> svgOf (const char* resource)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (resource, size);
    // Returns null when the resource is missing, so callers can assert on it instead of parsing a
    // null pointer.
    return data == nullptr ? nullptr : juce::parseXML (juce::String::fromUTF8 (data, size));
}

std::unique_ptr<juce::Drawable> drawableOf (const char* resource)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (resource, size);
    return data == nullptr ? nullptr : juce::Drawable::createFromImageData (data, (size_t) size);
}

int countPixels (const juce::Image& image, const std::function<bool (juce::Colour)>& matches)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += matches (image.getPixelAt (x, y)) ? 1 : 0;
    return count;
}
} // namespace

TEST (Resources, EachFontRoleNamesItsEmbeddedFile)
{
    for (int role = 0; role < numFontRoles; ++role)
    {
        const auto& font = embeddedFontFor (role);
        int size = 0;
        EXPECT_EQ (BinaryData::getNamedResource (font.resourceName, size), font.data) << font.fileName;
        // The table's size and pointer must match BinaryData exactly, so a renamed or re-embedded
        // font shows up as a mismatch.
        EXPECT_EQ ((std::size_t) size, font.size) << font.fileName;
        EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (font.resourceName), font.fileName);
    }
    // A negative role and role 6 both fall back to the regular font's entry.
    EXPECT_EQ (embeddedFontFor (-1).role, fontRegular);
    EXPECT_EQ (embeddedFontFor (6).role, fontRegular);
}

TEST (Resources, FontLicencesTravelWithTheBuild)
{
    // Goes up two directories from the test executable to the build folder, where the licences
    // folder is expected.
    const auto build =
        juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getParentDirectory();
    for (const auto* package : { "fonts-quicksand", "fonts-dotgothic16", "fonts-mplus" })
    {
        const auto licence = build.getChildFile ("licences").getChildFile (juce::String (package) + ".txt");
        ASSERT_TRUE (licence.existsAsFile()) << licence.getFullPathName();
        EXPECT_TRUE (licence.loadFileAsString().contains ("OFL-1.1")) << package;
    }
}

TEST (Resources, ImagesAreMadeOfFilledPathsOnly)
{
    for (const auto& image : images)
    {
        EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (image.resource), image.file);
        const auto svg = svgOf (image.resource);
        ASSERT_NE (svg, nullptr) << image.file;
        EXPECT_TRUE (svg->hasTagName ("svg"));

        int paths = 0;
        // Held in std::function so the lambda can call itself on each child element.
        std::function<void (const juce::XmlElement&)> check = [&] (const juce::XmlElement& e)
        {
            EXPECT_TRUE (e.hasTagName ("svg") || e.hasTagName ("g") || e.hasTagName ("path"))
                << image.file << ": " << e.getTagName();
            for (int i = 0; i < e.getNumAttributes(); ++i)
            {
                const auto name = e.getAttributeName (i);
                // Strokes, style sheets, classes and fill rules are all refused. Only the plain
                // fill attribute may colour a path.
                EXPECT_FALSE (name.startsWith ("stroke") || name == "style" || name == "class" || name == "fill-rule")
                    << image.file << ": " << name;
            }
            if (e.hasTagName ("path"))
            {
                ++paths;
                // The fill is read as "#rrggbb". Dropping the '#' and prefixing "FF" gives an
                // opaque ARGB value to compare with artwork.
                EXPECT_EQ (juce::Colour::fromString ("FF" + e.getStringAttribute ("fill").substring (1)).getARGB(),
                           image.artwork)
                    << image.file;
            }
            for (auto* child : e.getChildIterator())
                check (*child);
        };
        check (*svg);
        EXPECT_GT (paths, 0) << image.file;
    }
}

TEST (Resources, LogoTakesTheInkColourAndItsOutlineFillsLikeTheDrawing)
{
    auto logo = drawableOf ("logo_ombrex_svg");
    ASSERT_NE (logo, nullptr);
    // replaceColour returns true only if the colour occurs in the drawing, which confirms the logo
    // uses the expected artwork colour.
    EXPECT_TRUE (logo->replaceColour (juce::Colour (0xFFF2F4F5), paletteDark()));

    // Drawn within the panel's logo area at 1200 pixels wide (15.5 x 5.4 units of 12).
    const juce::Rectangle<float> area (0, 0, 186, 65);
    juce::Image drawn (juce::Image::ARGB, 186, 65, true);
    {
        juce::Graphics g (drawn);
        logo->drawWithin (g, area, juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yTop, 1.0f);
    }
    saveSnapshot (drawn, "logo");

    const auto inked = countPixels (drawn, [] (juce::Colour c) { return c.getAlpha() > 128; });
    EXPECT_GT (inked, 1500);
    EXPECT_EQ (
        countPixels (drawn, [] (juce::Colour c) { return c.getAlpha() > 128 && ! showsColour (c, paletteDark(), 8); }), 0);

    // The About page fills the logo's outline: overlapping strokes and the O's counter must
    // come out as in the drawing.
    juce::Image outlined (juce::Image::ARGB, 186, 65, true);
    {
        juce::Graphics g (outlined);
        auto outline = logo->getOutlineAsPath();
        // Fits the outline into the same area and placement as drawWithin used, so the two images
        // line up pixel for pixel.
        outline.applyTransform (juce::RectanglePlacement (juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yTop)
                                    .getTransformToFit (outline.getBounds(), area));
        g.setColour (paletteDark());
        g.fillPath (outline);
    }
    const auto differing = countPixels (outlined, [] (juce::Colour) { return false; });
    int mismatched = differing;
    for (int y = 0; y < 65; ++y)
        for (int x = 0; x < 186; ++x)
            mismatched +=
                (drawn.getPixelAt (x, y).getAlpha() > 128) != (outlined.getPixelAt (x, y).getAlpha() > 128) ? 1 : 0;
    // Fewer than 1 in 50 of the inked pixels may differ in coverage between the drawing and the
    // filled outline.
    EXPECT_LT (mismatched, inked / 50);
}

TEST (Resources, IconsDrawAsBlackArtworkInASquare)
{
    for (const auto& image : images)
    {
        // The logo's artwork is not black and is checked above, so only the black icons are drawn
        // here.
        if (image.artwork != 0xFF000000)
            continue;

        auto icon = drawableOf (image.resource);
        ASSERT_NE (icon, nullptr) << image.file;
        juce::Image drawn (juce::Image::ARGB, 48, 48, true);
        {
            juce::Graphics g (drawn);
            // A translucent mid-grey backdrop keeps the icon's own black pixels apart from the
            // background when counting.
            g.fillAll (paletteMidGrey().withAlpha ((juce::uint8) 0xbf));
            icon->drawWithin (g, { 0, 0, 48, 48 }, juce::RectanglePlacement::centred, 1.0f);
        }
        saveSnapshot (drawn, image.file);

        const auto black = countPixels (drawn, [] (juce::Colour c) { return near (c, juce::Colours::black, 30); });
        // Black must cover between a tenth (230) and half (1152) of the 2304 pixels.
        EXPECT_GT (black, 48 * 48 / 10) << image.file;
        EXPECT_LT (black, 48 * 48 / 2) << image.file;
    }
}
