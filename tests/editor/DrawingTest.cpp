/*
 * Checks the editor's drawing helpers by painting them into off-screen images and probing single
 * pixels. The tests cover the raised button's face, its press offset and shadow, and its label
 * colour, then the toggle switch's knob position and steady label, then how fontFittingWidth
 * narrows and shrinks a font. Each test builds an EditorFixture only for its shared fonts and
 * palette, paints through paintInto and saves a snapshot before checking. The pixel coordinates
 * are worked out by hand from the rectangles each test passes in.
 */
#include "editor/Drawing.h"
#include "editor/look/FontRoles.h"
#include "editor/look/Palette.h"
#include "tests/editor/EditorFixture.h"

#include <gtest/gtest.h>

using namespace ombrex::test;

namespace
{
// The image is created cleared, so every pixel the painter leaves alone has alpha 0; the shadow's
// outer-edge check relies on that.
juce::Image paintInto (int w, int h, const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    paint (g);
    return image;
}
} // namespace

TEST (Drawing, RaisedButtonFaceShadowAndPressedShift)
{
    EditorFixture fixture;
    const auto u = 10.0f;
    const juce::Rectangle<float> area (10.0f, 10.0f, 60.0f, 30.0f);
    const auto font = fixture.shared->fontByRole (fontRegular, 10.5f);

    // Both states paint the same area with the same colour, so any pixel difference comes only
    // from the pressed flag.
    for (const auto pressed : { false, true })
    {
        const auto image = paintInto (100, 60, [&] (juce::Graphics& g)
        {
            drawRaisedButton (g, area, {}, u, font, pressed, juce::Colour (0xFF2286A6));
        });
        saveSnapshot (image, pressed ? "raised_button_pressed" : "raised_button");

        // The pressed face is expected in a colour other than the one passed in, so the helper is
        // checked for changing the colour itself.
        const auto face = pressed ? juce::Colour (0xFF1C6F8A) : juce::Colour (0xFF2286A6);
        // (40, 25) is the centre of the area, which spans 10..70 by 10..40, so it lies on the face
        // in either state.
        EXPECT_TRUE (near (image.getPixelAt (40, 25), face)) << pressed;
        // The face sinks 2.5 pixels while pressed: its top-left corner region moves.
        EXPECT_EQ (image.getPixelAt (11, 13).getAlpha() == 255, ! pressed) << pressed;
        // The shadow stays 4 pixels right of and below the unpressed face.
        EXPECT_TRUE (near (image.getPixelAt (73, 25), juce::Colours::black.withAlpha ((juce::uint8) 0x59))) << pressed;
        // The area's right edge is at 70 and the shadow is 4 pixels further, ending at 74: column
        // 73 is still shadow and column 75 must be untouched.
        EXPECT_EQ (image.getPixelAt (75, 25).getAlpha(), 0) << pressed;
    }
}

TEST (Drawing, RaisedButtonTextIsOffWhiteOnTheFace)
{
    EditorFixture fixture;
    const auto image = paintInto (120, 50, [&] (juce::Graphics& g)
    {
        drawRaisedButton (g, { 5.0f, 5.0f, 100.0f, 36.0f }, "SETTINGS", 12.0f,
                          fixture.shared->fontByRole (fontRegular, 14.0f), false, paletteBlue());
    });
    saveSnapshot (image, "raised_button_text");

    // Counts label-coloured pixels within the button's own bounds, 5..105 by 5..41, with a
    // tolerance of 6 per channel; more than 40 shows the text was drawn off-white rather than
    // merely present.
    int offWhite = 0;
    for (int y = 5; y < 41; ++y)
        for (int x = 5; x < 105; ++x)
            offWhite += near (image.getPixelAt (x, y), paletteOffWhite(), 6) ? 1 : 0;
    EXPECT_GT (offWhite, 40);
}

TEST (Drawing, ToggleSwitchKnobSitsRightWhenOnAndLeftWhenOff)
{
    EditorFixture fixture;
    juce::Component parent;
    juce::TextButton button;
    parent.setSize (200, 40);
    parent.addAndMakeVisible (button);
    // The pill spans x 100..128 and y 10..24, so its vertical centre is y 17, the row both knob
    // checks sample.
    button.setBounds (100, 10, 28, 14);

    const auto u = 10.0f;
    std::vector<juce::Image> images;
    for (const auto on : { false, true })
    {
        button.setToggleState (on, juce::dontSendNotification);
        const auto image = paintInto (200, 40, [&] (juce::Graphics& g)
        {
            g.setFont (fixture.shared->fontByRole (fontRegular, 13.0f));
            drawToggleSwitch (g, button, "Show Tooltips", 2.0f, 8.0f, u, paletteOffWhite(), paletteBlue());
        });
        saveSnapshot (image, on ? "toggle_on" : "toggle_off");

        // Knob of diameter 12 at 1 pixel from the pill's right edge (on) or left edge (off).
        const juce::Point<int> right (128 - 1 - 6, 17), left (100 + 1 + 6, 17);
        // With a 12 pixel knob 1 pixel in from either end, its centre lies at x 121 when on and x
        // 107 when off.
        EXPECT_TRUE (near (image.getPixelAt ((on ? right : left).x, 17), on ? paletteBlue() : paletteMidGrey())) << on;
        // The opposite end must show the pill's dark track, which proves the knob moved rather
        // than being drawn twice.
        EXPECT_TRUE (near (image.getPixelAt ((on ? left : right).x, 17), paletteDark())) << on;
        images.push_back (image);
    }

    // The label stays where it is.
    int labelPixels = 0;
    // Only columns 0..97 are compared, left of the pill at x 100, where the label is drawn; they
    // must match exactly between the off and on images.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 98; ++x)
        {
            ASSERT_EQ (images[0].getPixelAt (x, y), images[1].getPixelAt (x, y)) << x << ", " << y;
            labelPixels += images[0].getPixelAt (x, y).getAlpha() > 128 ? 1 : 0;
        }
    // Requiring more than 30 mostly opaque pixels keeps the equality check from passing on two
    // empty images.
    EXPECT_GT (labelPixels, 30);
}

TEST (Drawing, FontFittingWidthNarrowsThenShrinksOnlyWhatDoesNotFit)
{
    EditorFixture fixture;
    const auto font = fixture.shared->fontByRole (fontRegular, 16.0f);
    const juce::String text ("Pitch Bend Override");
    const auto natural = font.getStringWidthFloat (text);

    // Rows give the room as a multiple of the natural width: at 1.2 nothing changes; at 0.9 a
    // horizontal scale alone is enough; at 0.5 even the 0.8 floor on the scale leaves the text too
    // wide, so the height must drop as well.
    const struct
    {
        float room;
        bool narrowed, smaller;
    } table[] { { natural * 1.2f, false, false }, { natural * 0.9f, true, false }, { natural * 0.5f, true, true } };

    for (const auto& row : table)
    {
        const auto fitted = fontFittingWidth (font, text, row.room);
        EXPECT_LE (fitted.getStringWidthFloat (text), row.room) << row.room;
        EXPECT_EQ (fitted.getHorizontalScale() < 1.0f, row.narrowed) << row.room;
        // The horizontal scale never goes below 0.8; the 0.999 factor allows for float rounding at
        // that floor.
        EXPECT_GE (fitted.getHorizontalScale(), 0.8f * 0.999f) << row.room;
        EXPECT_EQ (fitted.getHeight() < 16.0f, row.smaller) << row.room;
        // Fitting may only rescale the font, so the typeface must stay the one passed in.
        EXPECT_EQ (fitted.getTypefacePtr(), font.getTypefacePtr()) << row.room;
    }
}
