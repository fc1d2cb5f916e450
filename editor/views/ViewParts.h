#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class SharedInterface;

/** What the Settings and Extras views share: places in layout units, their invisible hit
    buttons, their painted caps and how they close. */
namespace viewParts
{
/** A rectangle in layout units. */
struct UnitRect
{
    float x, y, w, h;
};

/** The rectangle in pixels, each of x, y, width and height the unit multiple truncated
    towards zero separately. */
juce::Rectangle<int> toPixels (UnitRect r, float unit) noexcept;

/** The rectangle in pixels without rounding, for painting. */
juce::Rectangle<float> scaled (UnitRect r, float unit) noexcept;

/** The CLOSE cap at the bottom-right corner of a view of this size, and the SAVE cap to its
    left. */
juce::Rectangle<int> closeButtonBounds (int viewWidth, int viewHeight, float unit) noexcept;
juce::Rectangle<int> saveButtonBounds (int viewWidth, int viewHeight, float unit) noexcept;

/** A text button that only takes clicks (alpha 0; its owner paints it), added visible to
    `owner`, with this component name and `listener` told of its clicks. */
std::unique_ptr<juce::TextButton> makeHitButton (juce::Component& owner, juce::Button::Listener& listener,
                                                 const juce::String& name);

/** A raised cap over a hit button: the button's bounds in its parent, the text in font role
    2 at 1.1 units, sunk while a mouse button is held down on it, in the panel's cap colour. */
void paintCap (juce::Graphics& g, const SharedInterface& shared, const juce::Button& button, const juce::String& text,
               float unit);

/** A text in font role `role` at `heightUnits`, shortened with an ellipsis when it does not
    fit. */
void drawText (juce::Graphics& g, const SharedInterface& shared, const juce::String& text, int role, float heightUnits,
               UnitRect area, float unit, juce::Justification justification);

/** The view off the screen: its parent removes it from its children (the editor keeps
    owning it). */
void closeView (juce::Component& view);
} // namespace viewParts
