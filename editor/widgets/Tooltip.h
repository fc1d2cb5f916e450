#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class SharedInterface;

namespace vl
{
/** Where a tip box goes inside its parent area, for a tip text laid out `textWidth` x
    `textHeight` pixels and the pointer at `pointer` (parent coordinates): below and to the
    right of the pointer; moved left when it would pass the right edge, above the pointer when
    it would pass the bottom edge, and never left of the parent's left edge nor above its top
    edge (a tip too tall for the room above the pointer then covers the pointer). */
juce::Rectangle<int> placeTooltip (float textWidth, float textHeight, juce::Point<int> pointer,
                                   juce::Rectangle<int> parentArea, float unit) noexcept;

/** The editor's tooltip window: after the pointer rests 500 ms on a control, that control's
    tip in a dark rounded box with a shadow, in a typeface of its own made from the embedded
    Regular font's bytes. It lives inside the editor (its parent), so tips stay within the
    plug-in's window. */
template <typename Shared>
class Tooltip : public juce::TooltipWindow
{
public:
    static constexpr int delayMs = 500;

    Tooltip (Shared& shared, juce::Component& parent);
    ~Tooltip() override;

    /** The window's typeface at a height in pixels; the default font when it has none. */
    juce::Font tooltipFont (float height) const;

    /** The size of the tip text as it is drawn: wrapped by word at 30 units, at most five
        lines. */
    juce::Rectangle<float> textBounds (const juce::String& tip) const;

    /** The tip text laid out in the window's font and text colour, wrapped by word at 30
        units (every line). */
    juce::TextLayout layoutTip (const juce::String& tip) const;

    const juce::Typeface::Ptr& getTypeface() const noexcept { return typeface; }

    class TooltipLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        explicit TooltipLookAndFeel (Tooltip& owner) : owner (owner) {}

        juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                               juce::Rectangle<int> parentArea) override;
        void drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height) override;

    private:
        Tooltip& owner;
    };

private:
    float unit() const noexcept;

    Shared* shared;
    const juce::Colour backgroundColour { 0xff2a2a2c };
    const juce::Colour outlineColour { 0xff4a4a4e };
    const juce::Colour textColour { 0xfff2f2f0 };
    juce::Typeface::Ptr typeface;
    std::unique_ptr<TooltipLookAndFeel> lookAndFeel;
};

extern template class Tooltip<SharedInterface>;
} // namespace vl
