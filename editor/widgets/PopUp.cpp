/*
 * A one-line choice widget, templated over a context type and instantiated for SharedInterface at
 * the end. paint records the two step-dot areas that mouseDown later tests, so a press before the
 * first paint, or on PlainPopUp, which never records them, always opens the list. Both the step
 * dots and the list go through choose, which stores the index, repaints and reports the change.
 * The list is kept in a unique_ptr and replaced each time it opens.
 */
#include "editor/widgets/PopUp.h"

#include "editor/look/FontRoles.h"
#include "editor/look/Palette.h"
#include "editor/SharedInterface.h"
#include "editor/widgets/PopView.h"

namespace vl
{
template <typename Shared>
PopUp<Shared>::PopUp (Shared& sharedToUse, juce::StringArray itemsToUse, int selectedIndex,
                      std::function<void (int)> changed)
    : shared (&sharedToUse), textColour (paletteOffWhite()), items (std::move (itemsToUse)), selected (selectedIndex),
      onChange (std::move (changed))
{
    // The step dots light up while the mouse is over the pop-up.
    setRepaintsOnMouseActivity (true);
}

template <typename Shared>
PopUp<Shared>::~PopUp() = default;

template <typename Shared>
void PopUp<Shared>::resized()
{
    // The unit is read only on resize, so a new layout unit shows after the next resize; it starts
    // at 9.
    unit = shared->layoutUnit;
}

template <typename Shared>
void PopUp<Shared>::paintBox (juce::Graphics& g) const
{
    const auto u = unit;
    // The box is inset 2 units on each side to leave room for the step dots, and its width is
    // clamped at 0 for very narrow components.
    const juce::Rectangle<float> box (2.0f * u, 0.2f * u, std::max (0.0f, (float) getWidth() - 4.0f * u), 1.85f * u);

    g.setColour (paletteDark().withAlpha ((juce::uint8) 0x80));
    g.fillRoundedRectangle (box, 0.5f * u);
    g.setColour (paletteMidGrey());
    g.drawRoundedRectangle (box, 0.5f * u, 0.1f * u);
}

template <typename Shared>
void PopUp<Shared>::paintSelectedItem (juce::Graphics& g) const
{
    // A selection outside the items, such as -1, shows empty text.
    const auto text = juce::isPositiveAndBelow (selected, items.size()) ? items[selected].toLowerCase() : juce::String();
    g.setColour (textColour);
    g.setFont (shared->fontByRole (fontRegular, 1.25f * unit));
    g.drawText (text, juce::Rectangle<float> (0.0f, 0.0f, (float) getWidth(), 2.25f * unit),
                juce::Justification::centred, true);
}

template <typename Shared>
void PopUp<Shared>::paint (juce::Graphics& g)
{
    const auto u = unit;
    const auto w = (float) getWidth();

    paintBox (g);

    g.setColour (isMouseOver() ? paletteOffWhite() : paletteMidGrey());
    g.fillEllipse (0.75f * u, 0.875f * u, 0.5f * u, 0.5f * u);
    g.fillEllipse (w - 1.25f * u, 0.875f * u, 0.5f * u, 0.5f * u);
    // These 2-unit squares at either end are what mouseDown tests, so they are refreshed on every
    // paint to follow the width.
    leftStepArea = { 0.0f, 0.125f * u, 2.0f * u, 2.0f * u };
    rightStepArea = { w - 2.0f * u, 0.125f * u, 2.0f * u, 2.0f * u };

    paintSelectedItem (g);
}

template <typename Shared>
void PopUp<Shared>::mouseDown (const juce::MouseEvent& e)
{
    if (leftStepArea.contains (e.position))
        stepChoice (-1);
    else if (rightStepArea.contains (e.position))
        stepChoice (1);
    else
        openPopView();
}

template <typename Shared>
void PopUp<Shared>::stepChoice (int delta)
{
    if (items.isEmpty())
        return;

    // Stepping wraps at the ends: from 0, a step of -1 gives the last item, and from the last, +1
    // gives 0.
    auto index = selected + delta;
    if (index < 0)
        index = items.size() - 1;
    else if (index >= items.size())
        index = 0;

    choose (index);
}

template <typename Shared>
void PopUp<Shared>::choose (int index)
{
    selected = index;
    repaint();
    // The callback runs even when the index equals the previous selection.
    if (onChange)
        onChange (index);
}

template <typename Shared>
void PopUp<Shared>::openPopView()
{
    if (items.isEmpty())
        return;

    // Assigning a new list destroys any earlier one. The pop-up passes itself as the owner so the
    // list can open at its position.
    list = std::make_unique<PopView<Shared>> (*shared, items, selected, *this, [this] (int index) { choose (index); });

    auto* top = getTopLevelComponent();
    // The overlay covers the whole top-level component and is brought to the front without taking
    // focus. It starts fully transparent and fades in from there.
    top->addAndMakeVisible (*list);
    list->setBounds (top->getLocalBounds());
    list->toFront (false);
    list->setAlpha (0.0f);
    list->alphaTo (1.0f);
    top->repaint();
}

// This explicit instantiation matches the extern declaration in the header, so other files use
// this one copy.
template class PopUp<SharedInterface>;
} // namespace vl

PlainPopUp::PlainPopUp (SharedInterface& sharedToUse, juce::StringArray itemsToUse, int selectedIndex,
                        std::function<void (int)> changed)
    : vl::PopUp<SharedInterface> (sharedToUse, std::move (itemsToUse), selectedIndex, std::move (changed))
{
}

void PlainPopUp::paint (juce::Graphics& g)
{
    paintBox (g);
    paintSelectedItem (g);
}
