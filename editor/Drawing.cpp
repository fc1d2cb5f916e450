/*
 * Paints the editor's raised buttons and toggle switches and fits a font to a width, with every
 * size scaled by unit. A raised button is a rounded shadow offset by raisedShadowOffset units with
 * a face over it; when pressed, the face shifts toward the shadow and darkens.
 * raisedButtonPaintArea gives the bounds a repaint must cover to include that shadow.
 */
#include "editor/Drawing.h"

#include "editor/look/Palette.h"

#include <cmath>

juce::Colour raisedShadowColour() { return juce::Colours::black.withAlpha ((juce::uint8) 0x59); }

juce::Colour pressedFaceColour (juce::Colour colour)
{
    // The channels are scaled by about 5/6, so 240 becomes 200. Alpha is unchanged.
    const auto darken = [] (juce::uint8 channel) { return (juce::uint8) ((float) channel * 0.8333333f); };
    return juce::Colour (darken (colour.getRed()), darken (colour.getGreen()), darken (colour.getBlue()), colour.getAlpha());
}

void drawRaisedButton (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text,
                       float unit, const juce::Font& font, bool pressed, juce::Colour colour)
{
    const auto corner = 0.3f * unit;

    g.setColour (raisedShadowColour());
    g.fillRoundedRectangle (area.translated (raisedShadowOffset * unit, raisedShadowOffset * unit), corner);

    // A pressed face moves 0.25 units right and down.
    const auto sink = pressed ? 0.25f * unit : 0.0f;
    const auto face = area.translated (sink, sink);
    g.setColour (pressed ? pressedFaceColour (colour) : colour);
    g.fillRoundedRectangle (face, corner);

    g.setColour (paletteOffWhite());
    g.setFont (font);
    g.drawText (text, face, juce::Justification::centred, true);
}

juce::Rectangle<int> raisedButtonPaintArea (const juce::Button& button, float unit) noexcept
{
    // The face sinks by 0.25 units and the shadow lies 0.4 units right of and below it.
    const auto reach = (int) std::ceil (raisedShadowOffset * unit) + 1;
    return button.getBounds().expanded (reach);
}

void drawToggleSwitch (juce::Graphics& g, const juce::Button& button, const juce::String& text,
                       float textX, float textY, float unit, juce::Colour textColour, juce::Colour onColour)
{
    const auto bounds = button.getBounds().toFloat();
    const auto h = bounds.getHeight();

    g.setColour (paletteDark());
    g.fillRoundedRectangle (bounds, h * 0.5f);

    const auto on = button.getToggleState();
    // The knob is 0.2 units shorter than the track, which leaves a 0.1 unit inset; it sits at the
    // right when on and at the left when off.
    const auto diameter = h - 0.2f * unit;
    const auto knobLeft = on ? bounds.getRight() - diameter - 0.1f * unit : bounds.getX() + 0.1f * unit;
    g.setColour (on ? onColour : paletteMidGrey());
    g.fillEllipse (knobLeft, bounds.getY() + 0.1f * unit, diameter, diameter);

    g.setColour (textColour);
    // The label goes in a fixed 24 by 1.6 unit box at textX, textY, not inside the button's
    // bounds.
    g.drawText (text, juce::Rectangle<float> (textX, textY, 24.0f * unit, 1.6f * unit),
                juce::Justification::centredLeft, true);
}

juce::Font fontFittingWidth (const juce::Font& font, const juce::String& text, float maxWidth)
{
    constexpr float narrowest = 0.8f;
    constexpr float margin = 0.995f; // the curtailed-text layout must not see it a hair too wide

    const auto width = font.getStringWidthFloat (text);
    // A zero text width or a non-positive maxWidth returns the font unchanged, which avoids
    // dividing by zero.
    if (width <= maxWidth * margin || width <= 0.0f || maxWidth <= 0.0f)
        return font;

    const auto scale = maxWidth * margin / width;
    if (scale >= narrowest)
        return font.withHorizontalScale (font.getHorizontalScale() * scale);

    // Text 200 wide fitted to 100 gives a scale of 0.4975: the horizontal scale becomes 0.8 and
    // the height is multiplied by 0.6219, and together these narrow the text by 0.4975.
    return font.withHorizontalScale (font.getHorizontalScale() * narrowest)
               .withHeight (font.getHeight() * scale / narrowest);
}
