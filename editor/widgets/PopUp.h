#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class SharedInterface;

namespace vl
{
template <typename Shared> class PopView;

/** A one-line choice display: a dark rounded box showing the current choice in lower case,
    with a step dot at either end that moves to the previous or next choice (wrapping
    around). A press anywhere else opens the list of all choices as an overlay over the whole
    window (vl::PopView), where a press picks a choice. Over any context type that has a
    `layoutUnit` and a `fontByRole`. */
template <typename Shared>
class PopUp : public juce::Component
{
public:
    PopUp (Shared& shared, juce::StringArray items, int selected, std::function<void (int)> onChange);
    ~PopUp() override;

    int getSelected() const noexcept { return selected; }
    const juce::StringArray& getItems() const noexcept { return items; }

    /** The list while it is open or after it closed, until the next opening replaces it. */
    PopView<Shared>* getList() const noexcept { return list.get(); }

    /** Moves the selection by -1 or +1, wrapping around, and reports it. */
    void stepChoice (int delta);

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

protected:
    /** Opens the list over the top-level component, fading it in. A pop-up without choices
        opens nothing. */
    void openPopView();

    void paintBox (juce::Graphics& g) const;
    void paintSelectedItem (juce::Graphics& g) const;

    Shared* shared;
    juce::Colour textColour;
    juce::StringArray items;
    int selected;
    std::unique_ptr<PopView<Shared>> list;
    std::function<void (int)> onChange;
    float unit = 9.0f;
    juce::Rectangle<float> leftStepArea, rightStepArea;

private:
    void choose (int index);
};

extern template class PopUp<SharedInterface>;
} // namespace vl

/** The pop-up the views use: no step dots, so every press opens the list, a tooltip, and a
    change callback; not bound to a parameter. */
class PlainPopUp : public vl::PopUp<SharedInterface>,
                   public juce::SettableTooltipClient
{
public:
    PlainPopUp (SharedInterface& shared, juce::StringArray items, int selected, std::function<void (int)> onChange);

    void paint (juce::Graphics& g) override;
};
