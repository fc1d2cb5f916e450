#pragma once

#include "presets/browser/PresetBrowserPanel.h"

/** Drawing the save and delete windows share. */
namespace vl
{
/** Dims the whole window (black at alpha 0xbf) and draws the dialog box over it: a rounded
    rectangle (corner u) in the background colour, outlined 0.1u thick in the dim text colour. */
void drawDialogBox (juce::Graphics& g, juce::Rectangle<float> window, juce::Rectangle<float> dialog,
                    float unit, const BrowserColours& colours);

/** A dialog button over its (invisible) button's bounds: a rounded rectangle (corner 0.5u) in
    `pressedFill` while a mouse button is held down on it and `restFill` otherwise, with the
    label centred (ellipsis when too long) in the background colour while pressed and the text
    colour otherwise. The caller has set the font. */
void drawDialogButton (juce::Graphics& g, const juce::Button& button, const juce::String& label, float unit,
                       juce::Colour pressedFill, juce::Colour restFill, const BrowserColours& colours);
} // namespace vl
