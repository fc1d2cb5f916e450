/*
 * Sizes and draws the editor's tip windows. The look and feel asks its owning window for the tip's
 * measured text bounds and places the box with placeTooltip. It then draws by laying the text out
 * again the same way, so the measured and drawn text agree. Every size scales with the layout
 * unit, which is read from the shared object on each call.
 */
#include "editor/widgets/Tooltip.h"

#include "editor/look/EditorTexts.h"
#include "editor/Drawing.h"
#include "editor/look/FontRoles.h"
#include "editor/SharedInterface.h"

namespace vl
{
namespace
{
constexpr float textHeightUnits = 1.35f;
constexpr float wrapWidthUnits = 30.0f;
constexpr int maximumLines = 5;

/** The height of the lines a tip shows: the first five of its layout. */
float shownHeight (const juce::TextLayout& layout)
{
    // A tip of seven lines is cut at the bottom of its fifth line, index 4.
    if (layout.getNumLines() <= maximumLines)
        return layout.getHeight();
    return layout.getLine (maximumLines - 1).getLineBoundsY().getEnd();
}
} // namespace

juce::Rectangle<int> placeTooltip (float textWidth, float textHeight, juce::Point<int> pointer,
                                   juce::Rectangle<int> parentArea, float u) noexcept
{
    // With u = 10 and text 200 x 30: pad is 9, the box is 229 x 51, and it sits at the pointer
    // plus (15, 20).
    const auto pad = (int) (0.8f * u + 1.0f);
    const auto w = (int) (2.0f * u + textWidth) + pad;
    const auto h = (int) (1.2f * u + textHeight) + pad;

    auto x = pointer.x + (int) (1.5f * u);
    auto y = pointer.y + (int) (2.0f * u);

    // With the pointer at (100, 100) and the area's right edge at 300, 115 + 229 passes that edge,
    // so x becomes 71.
    if (x + w > parentArea.getRight())
        x = parentArea.getRight() - w;

    // If the area's bottom is at 150, the box flips above the pointer: y becomes 100 - 5 - 51 =
    // 44.
    if (y + h > parentArea.getBottom())
        y = pointer.y - (int) (0.5f * u) - h;

    // These clamps come last, so the left and top edges win over the right and bottom ones.
    x = std::max (x, parentArea.getX());
    y = std::max (y, parentArea.getY());
    return { x, y, w, h };
}

template <typename Shared>
Tooltip<Shared>::Tooltip (Shared& sharedToUse, juce::Component& parent)
    : juce::TooltipWindow (&parent, delayMs), shared (&sharedToUse)
{
    setOpaque (false);

    // A typeface of the window's own, made from the same embedded bytes as font role 2.
    const auto& font = embeddedFontFor (editorText::tooltipRole);
    typeface = juce::Typeface::createSystemTypefaceFor (font.data, font.size);

    // The window owns this look and feel, so tip bounds and drawing come from the overrides below.
    lookAndFeel = std::make_unique<TooltipLookAndFeel> (*this);
    setLookAndFeel (lookAndFeel.get());
}

template <typename Shared>
Tooltip<Shared>::~Tooltip()
{
    // The look and feel is detached before it is destroyed, so the window never refers to a
    // deleted one.
    setLookAndFeel (nullptr);
    lookAndFeel.reset();
    typeface = nullptr;
}

template <typename Shared>
float Tooltip<Shared>::unit() const noexcept { return shared->layoutUnit; }

template <typename Shared>
juce::Font Tooltip<Shared>::tooltipFont (float height) const
{
    return fontOf (typeface, height);
}

template <typename Shared>
juce::TextLayout Tooltip<Shared>::layoutTip (const juce::String& tip) const
{
    juce::AttributedString text;
    text.setJustification (juce::Justification::left);
    text.setWordWrap (juce::AttributedString::byWord);
    text.append (tip, tooltipFont (textHeightUnits * unit()), textColour);

    juce::TextLayout layout;
    // Lines are not capped here; shownHeight and the clip in drawTooltip do that.
    layout.createLayout (text, wrapWidthUnits * unit());
    return layout;
}

template <typename Shared>
juce::Rectangle<float> Tooltip<Shared>::textBounds (const juce::String& tip) const
{
    const auto layout = layoutTip (tip);
    return { layout.getWidth(), shownHeight (layout) };
}

template <typename Shared>
juce::Rectangle<int> Tooltip<Shared>::TooltipLookAndFeel::getTooltipBounds (const juce::String& tipText,
                                                                            juce::Point<int> screenPos,
                                                                            juce::Rectangle<int> parentArea)
{
    const auto text = owner.textBounds (tipText);
    return placeTooltip (text.getWidth(), text.getHeight(), screenPos, parentArea, owner.unit());
}

template <typename Shared>
void Tooltip<Shared>::TooltipLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto u = owner.unit();
    const auto corner = 0.4f * u;
    // The box is 0.8 units smaller than the window each way, which leaves room for the shadow
    // offset by 0.4 units.
    const auto bw = (float) width - 0.8f * u;
    const auto bh = (float) height - 0.8f * u;

    // The strip the shadow needs at the right and bottom is part of the window.
    g.setColour (raisedShadowColour());
    g.fillRoundedRectangle (0.4f * u, 0.4f * u, bw, bh, corner);

    g.setColour (owner.backgroundColour);
    g.fillRoundedRectangle (0.0f, 0.0f, bw, bh, corner);

    g.setColour (owner.outlineColour);
    // The outline is inset half a pixel so its 1-pixel line falls on whole pixels.
    g.drawRoundedRectangle (0.5f, 0.5f, std::max (0.0f, bw - 1.0f), std::max (0.0f, bh - 1.0f), corner, 1.0f);

    // The text as its bounds were measured: wrapped at 30 units, never squeezed onto fewer
    // lines; vertically centred in the box's text area, its lines past the fifth left out.
    const juce::Rectangle<int> area (juce::roundToInt (0.75f * u), juce::roundToInt (0.4f * u),
                                     juce::roundToInt (std::max (0.0f, bw - 1.5f * u)),
                                     juce::roundToInt (std::max (0.0f, bh - 0.8f * u)));
    const auto layout = owner.layoutTip (text);
    const auto shown = shownHeight (layout);
    // For a window height of 51 at u = 10: the box is 43 high and the area starts 4 down, 35 high,
    // so 30 px of text starts at 6.5.
    const auto top = (float) area.getY() + 0.5f * ((float) area.getHeight() - shown);

    juce::Graphics::ScopedSaveState saved (g);
    // The clip keeps lines after the fifth from being drawn.
    g.reduceClipRegion (0, (int) std::floor (top), width, (int) std::ceil (top + shown) - (int) std::floor (top));
    layout.draw (g, { (float) area.getX(), top, layout.getWidth(), shown });
}

template class Tooltip<SharedInterface>;
} // namespace vl
