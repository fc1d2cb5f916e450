/*
 * Places and runs the open list of a pop-up. layoutPopView is a pure function that chooses the
 * column count, rows per column, panel position and entry rectangles. PopView creates one entry
 * per choice in its constructor, lays them out in resized using the widest lowercased text, and on
 * a press fades the highlight onto the entry under the mouse and reports its index through
 * onSelect. mouseUp detaches the overlay, while the owning PopUp's pointer keeps it alive. Fade
 * objects drive both the overlay's alpha and each entry's highlight.
 */
#include "editor/widgets/PopView.h"

#include "editor/look/FontRoles.h"
#include "editor/look/Palette.h"
#include "editor/SharedInterface.h"
#include "editor/widgets/PopUp.h"

#include <cmath>

namespace vl
{
namespace
{
constexpr double listFadeMs = 300.0;
constexpr double entryFadeMs = 400.0;

// A fade value as the alpha byte it is drawn with.
juce::uint8 alphaByte (float value) noexcept
{
    // Values are clamped to the byte range and rounded: 0.5 gives 128.
    if (value <= 0.0f)
        return 0;
    if (value >= 1.0f)
        return 255;
    return (juce::uint8) juce::roundToInt (value * 255.0f);
}

// Keeps a panel edge inside [margin, limit - margin]: first pulled back from the far edge,
// then never before the near one.
float pullInside (float start, float size, float limit, float margin) noexcept
{
    // Example: limit 100, margin 5 and size 30 move a start of 80 back to 65 and a start of 2 up
    // to 5. A panel wider than the window ends up starting at the margin.
    if (start + size > limit - margin)
        start = limit - margin - size;
    return std::max (start, margin);
}
} // namespace

PopViewLayout layoutPopView (int numItems, float columnWidth, float u, juce::Point<float> ownerTopLeft, float topWidth,
                             float topHeight)
{
    PopViewLayout layout;
    // No items give zero columns, an empty panel and no entries.
    if (numItems <= 0)
        return layout;

    const auto rowHeight = 2.25f * u;
    const auto margin = 1.5f * u;
    // A zero or negative row height, or a non-finite quotient, falls back to one row. For example,
    // a height of 300 with u = 10 gives (300 - 30) / 22.5 = 12 rows.
    const auto fit = rowHeight > 0.0f ? (topHeight - 3.0f * u) / rowHeight : 1.0f;
    const auto rowsThatFit = std::isfinite (fit) ? std::max (1, (int) fit) : 1;

    // Columns are a ceiling division, and the rows are then spread evenly across them: 13 items
    // with 12 rows that fit give 2 columns of 7 rows.
    layout.columns = (numItems + rowsThatFit - 1) / rowsThatFit;
    layout.rowsPerColumn = (numItems + layout.columns - 1) / layout.columns;

    const auto width = (float) layout.columns * columnWidth;
    const auto height = (float) layout.rowsPerColumn * rowHeight;
    layout.panel = { pullInside (ownerTopLeft.x, width, topWidth, margin),
                     pullInside (ownerTopLeft.y, height, topHeight, margin),
                     width, height };

    // Entries fill each column top to bottom before starting the next: with 7 rows per column,
    // item 7 goes to column 1, row 0.
    for (int j = 0; j < numItems; ++j)
    {
        const auto column = j / layout.rowsPerColumn, row = j % layout.rowsPerColumn;
        const auto x = layout.panel.getX() + (float) column * columnWidth;
        const auto y = layout.panel.getY() + (float) row * rowHeight;
        // The rectangles are rounded to whole pixels for setBounds.
        layout.entries.push_back ({ juce::roundToInt (x), juce::roundToInt (y), juce::roundToInt (columnWidth),
                                    juce::roundToInt (rowHeight) });
    }

    return layout;
}

template <typename Shared>
PopViewItem<Shared>::PopViewItem (Shared& sharedToUse, juce::String textToShow)
    : highlightColour (paletteOffWhite()), shared (&sharedToUse), text (std::move (textToShow)),
      highlight (entryFadeMs, 0.0f, [this] (float) { repaint(); })
{
    // Entries let clicks through, so PopView::mouseDown receives them and tests the entry bounds
    // itself.
    setInterceptsMouseClicks (false, false);
}

template <typename Shared>
void PopViewItem<Shared>::alphaTo (float target) { highlight.fadeTo (target); }

template <typename Shared>
void PopViewItem<Shared>::resized() { unit = shared->layoutUnit; }

template <typename Shared>
void PopViewItem<Shared>::paint (juce::Graphics& g)
{
    g.setFont (shared->fontByRole (fontLight, unit * fontFactor));
    const auto area = getLocalBounds().toFloat();

    g.setColour (paletteMidGrey());
    g.drawText (text, area, juce::Justification::centred, true);
    // The highlight is drawn over the grey text at the fade's alpha, so a fully faded-out entry
    // shows grey only.
    g.setColour (highlightColour.withAlpha (alphaByte (highlight.current())));
    g.drawText (text, area, juce::Justification::centred, true);
}

template <typename Shared>
PopView<Shared>::PopView (Shared& sharedToUse, juce::StringArray itemsToShow, int selectedIndex, PopUp<Shared>& ownerToUse,
                          std::function<void (int)> select)
    : shared (&sharedToUse), selected (selectedIndex), owner (&ownerToUse), items (std::move (itemsToShow)),
      onSelect (std::move (select)),
      alpha (listFadeMs, 0.0f, [this] (float value)
      {
          // The overlay's alpha is set through the same byte rounding as the highlights.
          setAlpha ((float) alphaByte (value) / 255.0f);
          repaint();
      })
{
    for (int i = 0; i < items.size(); ++i)
    {
        auto entry = std::make_unique<PopViewItem<Shared>> (*shared, items[i].toLowerCase());
        // Entries use the list's font factor of 1.5 instead of the item default of 1.35. The
        // component ID stores each entry's index so mouseDown can read it back.
        entry->fontFactor = fontFactor;
        entry->highlightColour = paletteOrange();
        entry->setComponentID (juce::String (i));
        addAndMakeVisible (*entry);
        // Only the selected entry starts fading towards full highlight.
        if (i == selected)
            entry->alphaTo (1.0f);
        entries.push_back (std::move (entry));
    }
}

template <typename Shared>
PopView<Shared>::~PopView() = default;

template <typename Shared>
void PopView<Shared>::alphaTo (float target) { alpha.fadeTo (target); }

template <typename Shared>
void PopView<Shared>::resized()
{
    unit = shared->layoutUnit;

    const auto font = shared->fontByRole (fontLight, unit * fontFactor);
    float widest = 0.0f;
    // Widths are measured on the lowercased text as it is displayed, and the column width is the
    // widest text plus 2 units.
    for (const auto& item : items)
        widest = std::max (widest, font.getStringWidthFloat (item.toLowerCase()));

    const auto* top = getParentComponent();
    const auto topWidth = (float) (top != nullptr ? top->getWidth() : getWidth());
    const auto topHeight = (float) (top != nullptr ? top->getHeight() : getHeight());
    // The owner's top-left in the parent's coordinates is where the panel tries to start.
    const auto ownerTopLeft = top != nullptr ? top->getLocalPoint (owner, juce::Point<int>()).toFloat()
                                             : juce::Point<float>();

    layout = layoutPopView (items.size(), 2.0f * unit + widest, unit, ownerTopLeft, topWidth, topHeight);
    panel = layout.panel;

    // Both bounds are checked, so a count mismatch never indexes past either vector.
    for (size_t j = 0; j < entries.size() && j < layout.entries.size(); ++j)
        entries[j]->setBounds (layout.entries[j]);
}

template <typename Shared>
void PopView<Shared>::parentSizeChanged()
{
    // The window's children are laid out before they hear of its new size, so the pop-up
    // already sits where the list now opens from.
    if (const auto* top = getParentComponent())
    {
        // Setting bounds that have not changed would not trigger resized, so it is called directly
        // to follow the pop-up's new position.
        if (getBounds() == top->getLocalBounds())
            resized();
        else
            setBounds (top->getLocalBounds());
    }
}

template <typename Shared>
void PopView<Shared>::paint (juce::Graphics& g)
{
    // The outline extends half a unit beyond the panel on every side.
    const auto outline = panel.expanded (0.5f * unit);
    g.setColour (paletteDark());
    g.fillRoundedRectangle (outline, 0.5f * unit);
    g.setColour (paletteMidGrey().withAlpha ((juce::uint8) 0x80));
    g.drawRoundedRectangle (outline, 0.5f * unit, 0.1f * unit);
}

template <typename Shared>
void PopView<Shared>::mouseDown (const juce::MouseEvent& e)
{
    // A press outside the panel changes nothing, but the release still closes the list.
    if (! panel.contains (e.position))
        return;

    for (auto& entry : entries)
    {
        // Only the entry under the mouse is highlighted and the others fade out. onSelect fires on
        // every press or drag over an entry, including the one already selected.
        if (entry->getBounds().toFloat().contains (e.position))
        {
            entry->alphaTo (1.0f);
            selected = entry->getComponentID().getIntValue();
            if (onSelect)
                onSelect (selected);
        }
        else
        {
            entry->alphaTo (0.0f);
        }
    }
}

// Reusing the press handler lets a drag sweep the selection across entries.
template <typename Shared>
void PopView<Shared>::mouseDrag (const juce::MouseEvent& e) { mouseDown (e); }

template <typename Shared>
void PopView<Shared>::mouseUp (const juce::MouseEvent&)
{
    // The list is only detached here; the owning PopUp's pointer keeps it alive until the next
    // opening or the PopUp's destruction.
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
}

// These explicit instantiations match the extern declarations in the header.
template class PopViewItem<SharedInterface>;
template class PopView<SharedInterface>;
} // namespace vl
