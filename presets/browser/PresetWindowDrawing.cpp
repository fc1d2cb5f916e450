/*
 * Paints the parts that the save and delete windows share: the dimmed backdrop with its dialog
 * box, and each dialog button's face drawn over its invisible click target.
 */
#include "presets/browser/PresetWindowDrawing.h"

#include "presets/browser/ClickTarget.h"

namespace vl
{
void drawDialogBox (juce::Graphics& g, juce::Rectangle<float> window, juce::Rectangle<float> dialog,
                    float unit, const BrowserColours& colours)
{
    // The dim layer covers the whole window first, then the opaque box is drawn over it.
    g.setColour (juce::Colour (0xbf000000));
    g.fillRect (window);

    g.setColour (colours.background);
    g.fillRoundedRectangle (dialog, unit);
    g.setColour (colours.dimText);
    // The outline's thickness scales with the unit: 0.9 pixels at a unit of 9.
    g.drawRoundedRectangle (dialog, unit, 0.1f * unit);
}

void drawDialogButton (juce::Graphics& g, const juce::Button& button, const juce::String& label, float unit,
                       juce::Colour pressedFill, juce::Colour restFill, const BrowserColours& colours)
{
    const auto pressed = isHeldDown (button);
    const auto area = button.getBounds().toFloat();

    g.setColour (pressed ? pressedFill : restFill);
    g.fillRoundedRectangle (area, 0.5f * unit);

    g.setColour (pressed ? colours.background : colours.text);
    g.drawText (label, area, juce::Justification::centred, true);
}
} // namespace vl
