#pragma once

#include "editor/look/Animation.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class SharedInterface;

namespace vl
{
template <typename Shared> class PopUp;

/** Where the open list's panel and entries go inside the top-level component (size
    topWidth x topHeight): rows of 2.25 units, as many per column as fit the window less 3
    units, columns of the widest entry plus 2 units, filled top to bottom; the panel starts
    at the pop-up's top-left and is pulled back to 1.5 units inside the window's right and
    bottom edges, but never above or left of 1.5 units. No items give no panel. */
struct PopViewLayout
{
    int columns = 0, rowsPerColumn = 0;
    juce::Rectangle<float> panel;
    std::vector<juce::Rectangle<int>> entries;
};

PopViewLayout layoutPopView (int numItems, float columnWidth, float unit, juce::Point<float> ownerTopLeft,
                             float topWidth, float topHeight);

/** One entry of the open list: its text in mid-grey, with a highlight colour faded over it
    (400 ms). It lets clicks through to the list. */
template <typename Shared>
class PopViewItem : public juce::Component
{
public:
    PopViewItem (Shared& shared, juce::String text);

    /** Fades the highlight from where it is to `target` (0..1). */
    void alphaTo (float target);
    float getHighlight() const noexcept { return highlight.current(); }
    const juce::String& getText() const noexcept { return text; }

    juce::Colour highlightColour;
    float fontFactor = 1.35f;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    Shared* shared;
    float unit = 9.0f;
    juce::String text;
    Fade highlight;
};

/** The open list of a pop-up: an overlay over the whole top-level component that fades in
    (300 ms), takes every click and follows the window's size. A press or drag over an entry
    selects it at once; a press outside the panel changes nothing; releasing the mouse
    anywhere closes the list. */
template <typename Shared>
class PopView : public juce::Component
{
public:
    PopView (Shared& shared, juce::StringArray items, int selected, PopUp<Shared>& owner,
             std::function<void (int)> onSelect);
    ~PopView() override;

    /** Fades the overlay's alpha from where it is to `target`. */
    void alphaTo (float target);

    juce::Rectangle<float> getPanel() const noexcept { return panel; }
    int getSelected() const noexcept { return selected; }
    int getNumEntries() const noexcept { return (int) entries.size(); }
    PopViewItem<Shared>& getEntry (int index) const { return *entries[(size_t) index]; }
    const PopViewLayout& getLayout() const noexcept { return layout; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The window changed its size: the overlay covers it again and the panel follows the
        pop-up to its new place. */
    void parentSizeChanged() override;

private:
    float unit = 9.0f;
    Shared* shared;
    int selected;
    juce::Rectangle<float> panel;
    PopUp<Shared>* owner;
    juce::StringArray items;
    std::function<void (int)> onSelect;
    float fontFactor = 1.5f;
    Fade alpha;
    PopViewLayout layout;
    std::vector<std::unique_ptr<PopViewItem<Shared>>> entries;
};

extern template class PopViewItem<SharedInterface>;
extern template class PopView<SharedInterface>;
} // namespace vl
