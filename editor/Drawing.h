#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Drawing shared by several panels: the shadow every raised shape casts, the raised text
    caps of the editor's and the views' buttons, and the Settings view's on/off switches. */

/** Black at alpha 0x59 (0.35), drawn 0.4 layout units right and down of a raised shape. */
juce::Colour raisedShadowColour();
constexpr float raisedShadowOffset = 0.4f;

/** A cap's face while it is pressed: red, green and blue each x 5/6, truncated. */
juce::Colour pressedFaceColour (juce::Colour colour);

/** A raised text cap over `area`: shadow, face (sunk by 0.25 units and darker while
    pressed) and the text in off-white, centred, shortened with an ellipsis when too long. */
void drawRaisedButton (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text,
                       float unit, const juce::Font& font, bool pressed, juce::Colour colour);

/** The area a raised cap over a button paints, its shadow and its sunk face included: what
    to repaint when the button is pressed or released. */
juce::Rectangle<int> raisedButtonPaintArea (const juce::Button& button, float unit) noexcept;

/** An on/off switch over the (transparent) button's bounds in its parent: a dark pill with a
    knob at the right in onColour when on, at the left in mid-grey when off; then the label,
    left-aligned in (textX, textY, 24 units, 1.6 units) in the font the caller has set. */
void drawToggleSwitch (juce::Graphics& g, const juce::Button& button, const juce::String& text,
                       float textX, float textY, float unit, juce::Colour textColour, juce::Colour onColour);

/** The font narrowed (down to 80 % of its width) and then made smaller, as far as `text`
    needs to fit `maxWidth` pixels; unchanged when it fits. A label that a wider substitute
    typeface would push into the control beside it stays whole and clear of that control. */
juce::Font fontFittingWidth (const juce::Font& font, const juce::String& text, float maxWidth);
