/*
 * Turns layout-unit rectangles into pixels and supplies the parts the overlay views share:
 * invisible hit buttons, the caps painted over them, text in the shared fonts, and closing. A view
 * creates its buttons with makeHitButton and places SAVE and CLOSE with the cap-bounds functions,
 * which measure from its bottom-right corner. In paint it then draws each cap over its button's
 * bounds with paintCap.
 */
#include "editor/views/ViewParts.h"

#include "editor/Drawing.h"
#include "editor/EditorLayout.h"
#include "editor/look/EditorTexts.h"
#include "editor/look/Palette.h"
#include "editor/SharedInterface.h"

namespace viewParts
{
namespace
{
constexpr float capTextHeight = 1.1f;
constexpr float capWidth = 6.6f, capHeight = 3.0f;
// CLOSE ends 9 − 6.6 = 2.4 units from the right edge, and SAVE ends 16.6 − 6.6 = 10 units from it,
// 1 unit before CLOSE. Both have their bottoms 2 units above the view's bottom.
constexpr float closeFromRight = 9.0f, saveFromRight = 16.6f, capsFromBottom = 5.0f;

juce::Rectangle<int> capBounds (int viewWidth, int viewHeight, float fromRight, float unit) noexcept
{
    // Each value is truncated separately: a 600-pixel-wide view at unit 9 gives x = 600 − 81 = 519
    // and width (int) 59.4 = 59.
    return { (int) ((float) viewWidth - fromRight * unit), (int) ((float) viewHeight - capsFromBottom * unit),
             (int) (capWidth * unit), (int) (capHeight * unit) };
}
} // namespace

juce::Rectangle<int> toPixels (UnitRect r, float unit) noexcept { return unitBounds (r.x, r.y, r.w, r.h, unit); }

juce::Rectangle<float> scaled (UnitRect r, float unit) noexcept
{
    return { r.x * unit, r.y * unit, r.w * unit, r.h * unit };
}

juce::Rectangle<int> closeButtonBounds (int viewWidth, int viewHeight, float unit) noexcept
{
    return capBounds (viewWidth, viewHeight, closeFromRight, unit);
}

juce::Rectangle<int> saveButtonBounds (int viewWidth, int viewHeight, float unit) noexcept
{
    return capBounds (viewWidth, viewHeight, saveFromRight, unit);
}

std::unique_ptr<juce::TextButton> makeHitButton (juce::Component& owner, juce::Button::Listener& listener,
                                                 const juce::String& name)
{
    auto button = std::make_unique<juce::TextButton>();
    owner.addAndMakeVisible (*button);
    button->setName (name);
    // Alpha 0 hides the button's own drawing, but the button still takes mouse clicks.
    button->setAlpha (0.0f);
    button->addListener (&listener);
    return button;
}

void paintCap (juce::Graphics& g, const SharedInterface& shared, const juce::Button& button, const juce::String& text,
               float unit)
{
    // isDown is true while a mouse button is held on it, which is why the views repaint caps on
    // state changes.
    drawRaisedButton (g, button.getBounds().toFloat(), text, unit,
                      shared.fontByRole (editorText::capRole, capTextHeight * unit), button.isDown(),
                      capColour (shared.panelColour()));
}

void drawText (juce::Graphics& g, const SharedInterface& shared, const juce::String& text, int role, float heightUnits,
               UnitRect area, float unit, juce::Justification justification)
{
    g.setFont (shared.fontByRole (role, heightUnits * unit));
    // Passing true lets drawText shorten the text with an ellipsis instead of overflowing the
    // area.
    g.drawText (text, scaled (area, unit), justification, true);
}

void closeView (juce::Component& view)
{
    // A view without a parent is left as it is; it is never deleted here.
    if (auto* parent = view.getParentComponent())
        parent->removeChildComponent (&view);
}
} // namespace viewParts
