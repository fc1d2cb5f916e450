/*
 * Builds and paints the overlay of extra controls. The constructor makes the CLOSE and POLY hit
 * buttons and the knobs, and binds POLY to the voices parameter and each knob to its parameter
 * through shared. The link objects are kept in members declared after the controls, so they are
 * destroyed first. resized stores shared.layoutUnit in unit and places the controls from constant
 * unit tables. paint draws headings, captions and value texts from the same tables, so a knob and
 * its texts share the centre given in texts::knobs. Each knob repaints the whole view when its
 * value changes, which keeps the value texts current.
 */
#include "editor/views/ExtrasView.h"

#include "editor/Drawing.h"
#include "editor/look/Palette.h"
#include "editor/SharedInterface.h"
#include "editor/views/ViewParts.h"
#include "editor/widgets/KnobPainter.h"

namespace
{
using viewParts::UnitRect;
namespace texts = editorText::extras;

/** A row of knobs: where its captions, knobs and value texts go (layout units). */
struct KnobRow
{
    // Top edges in layout units of the caption, the knob square and the value text.
    float captionY, knobY, valueY;
};

// The captions end 0.2 units below the knob's top in both rows, clear of its top tick.
constexpr KnobRow upperRow { 5.3f, 6.6f, 12.2f }; // VOICE and OUTPUT
// Every y lies 15.3 units below its counterpart in upperRow.
constexpr KnobRow aftertouchRow { 20.6f, 21.9f, 27.5f };
// Knobs 0 to 5 sit in the upper row and 6 to 9 in the aftertouch row, so rowOf (5) is upperRow and
// rowOf (6) is aftertouchRow.
constexpr size_t firstAftertouchKnob = 6;

const KnobRow& rowOf (size_t knob) noexcept { return knob < firstAftertouchKnob ? upperRow : aftertouchRow; }

// Knobs are made in this order (indices into the knob table): the pressure amounts first.
constexpr std::array<size_t, ExtrasView::numKnobs> creationOrder { 6, 7, 8, 9, 0, 1, 2, 3, 4, 5 };

// A knob spans knobY to knobY + 5.4; in the upper row that is 6.6 to 12.0, leaving 0.2 units above
// the value text at 12.2.
constexpr float knobSize = 5.4f;
constexpr float captionWidth = 8.0f, captionHeight = 1.5f;
constexpr float captionTextHeight = 1.2f, valueTextHeight = 1.1f, headingTextHeight = 1.6f, switchTextHeight = 1.2f;

constexpr UnitRect polyPlace { 5.6f, 7.2f, 2.8f, 1.4f };
constexpr UnitRect voiceModeCaptionPlace { 3.0f, 9.4f, 8.0f, 1.5f };

/** A section's title and the rule under it. */
struct Section
{
    const char* title;
    UnitRect titlePlace, rule;
};

// Each rule lies 0.1 units below its title box; for example, 2.5 + 2.0 = 4.5, so the rule is at
// 4.6.
constexpr std::array<Section, 3> sections { {
    { texts::voiceHeading, { 2.0f, 2.5f, 24.0f, 2.0f }, { 2.0f, 4.6f, 25.2f, 0.12f } },
    { texts::outputHeading, { 33.9f, 2.5f, 24.0f, 2.0f }, { 33.9f, 4.6f, 37.8f, 0.12f } },
    { texts::aftertouchHeading, { 2.0f, 17.8f, 24.0f, 2.0f }, { 2.0f, 19.9f, 30.5f, 0.12f } },
} };

// The switch's words beside it: MONO ends 0.6 units before it, POLY starts 0.6 units after.
constexpr float switchWordWidth = 4.0f, switchWordHeight = 1.6f, switchWordGap = 0.6f, switchWordRaise = 0.1f;
// The alpha of the active word of the switch, and of the inactive one.
constexpr juce::uint8 wordLit = 255, wordDimmed = 128;

UnitRect captionPlace (size_t knob, float y) noexcept
{
    // The box is centred on the knob's centre; a centre of 10 gives x from 6 to 14.
    return { texts::knobs[knob].centre - 0.5f * captionWidth, y, captionWidth, captionHeight };
}
} // namespace

ExtrasView::ExtrasView (SharedInterface& sharedToUse) : shared (sharedToUse)
{
    setOpaque (true); // it paints the whole panel colour over the editor

    closeButton = viewParts::makeHitButton (*this, *this, "CLOSE");

    polyButton = viewParts::makeHitButton (*this, *this, "POLY");
    // Clicks flip the toggle state, which the link keeps in step with the parameter and which
    // paintVoiceModeSwitch reads.
    polyButton->setClickingTogglesState (true);

    voiceModeLink = shared.linkButton (parameterIdString (paramVoices), *polyButton);

    // Each knob is stored at its table index, so knobs[i] still matches texts::knobs[i]. The
    // children, though, are added in creation order.
    for (const auto index : creationOrder)
        knobs[index] = makeExtrasKnob (texts::knobs[index].parameter, knobLinks[index]);

    using editorText::text;
    closeButton->setTooltip (text (texts::closeTip));
    polyButton->setTooltip (text (texts::polyTip));
    for (const auto index : creationOrder)
        knobs[index]->setTooltip (text (texts::knobs[index].tooltip));
}

ExtrasView::~ExtrasView() = default;

std::unique_ptr<vl::Knob> ExtrasView::makeExtrasKnob (NumericalParamID parameter, std::unique_ptr<SliderLink>& link)
{
    auto knob = std::make_unique<vl::Knob> (KnobPainter::createPanelPainter (shared, false, 0.0f),
                                            parameterIdFor (parameter));
    addAndMakeVisible (*knob);
    // The repaint shows the new accent colour straight away.
    knob->accentColour = paletteOrange();
    knob->repaint();

    // An id that names no parameter gives a link that holds nothing: the knob turns
    // and changes nothing.
    link = shared.linkSlider (parameterIdString (parameter), *knob);

    // The value texts are the view's: it repaints as the knob moves, whoever moved it.
    knob->onValueChange = [this] { repaint(); };
    return knob;
}

juce::String ExtrasView::valueText (size_t index) const
{
    auto& knob = *knobs[index];
    // The knob's own text function gives the text for its current value.
    return knob.getTextFromValue (knob.getValue());
}

void ExtrasView::buttonClicked (juce::Button* button)
{
    // The only other button is POLY, whose click only needs the switch redrawn.
    if (button->getName() == "CLOSE")
    {
        viewParts::closeView (*this);
        return;
    }

    repaint();
}

void ExtrasView::buttonStateChanged (juce::Button* button)
{
    // Only the area of the CLOSE cap is repainted, since the view paints that cap itself.
    if (button == closeButton.get())
        repaint (raisedButtonPaintArea (*button, unit));
}

void ExtrasView::paintVoiceModeSwitch (juce::Graphics& g, juce::Colour ink, juce::Colour cap) const
{
    const auto u = unit;
    const auto bounds = polyButton->getBounds().toFloat();
    const auto x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    const auto poly = polyButton->getToggleState();

    g.setColour (paletteDark());
    // A corner radius of half the height turns the track into a pill.
    g.fillRoundedRectangle (bounds, h * 0.5f);

    // The knob keeps the cap colour in both positions; the words show which side is on.
    const auto d = h - 0.2f * u;
    g.setColour (cap);
    g.fillEllipse (poly ? x + w - d - 0.1f * u : x + 0.1f * u, y + 0.1f * u, d, d);

    g.setFont (shared.fontByRole (texts::labelRole, switchTextHeight * u));
    const auto wordTop = y - switchWordRaise * u;
    g.setColour (ink.withAlpha (poly ? wordDimmed : wordLit));
    // MONO is right-aligned to end 0.6 units left of the track, at the same raised top as POLY.
    g.drawText (editorText::text (texts::mono),
                juce::Rectangle<float> (x - (switchWordWidth + switchWordGap) * u, wordTop, switchWordWidth * u,
                                        switchWordHeight * u),
                juce::Justification::centredRight, true);
    g.setColour (ink.withAlpha (poly ? wordLit : wordDimmed));
    g.drawText (editorText::text (texts::poly),
                juce::Rectangle<float> (x + w + switchWordGap * u, wordTop, switchWordWidth * u, switchWordHeight * u),
                juce::Justification::centredLeft, true);
}

void ExtrasView::paint (juce::Graphics& g)
{
    using editorText::text;
    const auto u = unit;
    const auto panel = shared.panelColour();
    const auto ink = inkColour (panel);
    const auto centred = juce::Justification::centred;

    // The background is the panel colour; ink and cap come from the same index, so they contrast
    // with it.
    g.fillAll (panelColour (panel));

    for (const auto& section : sections)
    {
        g.setColour (ink);
        viewParts::drawText (g, shared, text (section.title), texts::headingRole, headingTextHeight, section.titlePlace, u,
                             juce::Justification::centredLeft);
        g.fillRect (viewParts::scaled (section.rule, u));
    }

    paintVoiceModeSwitch (g, ink, capColour (panel));
    g.setColour (ink);
    viewParts::drawText (g, shared, text (texts::voiceMode), texts::labelRole, captionTextHeight, voiceModeCaptionPlace, u,
                         centred);

    for (size_t i = 0; i < numKnobs; ++i)
    {
        const auto& row = rowOf (i);
        // The caption and the value text share one centred box width and differ only in their y.
        viewParts::drawText (g, shared, text (texts::knobs[i].caption), texts::labelRole, captionTextHeight,
                             captionPlace (i, row.captionY), u, centred);
        viewParts::drawText (g, shared, valueText (i), texts::labelRole, valueTextHeight, captionPlace (i, row.valueY), u,
                             centred);
    }

    // The view draws the CLOSE cap because the button itself is an invisible hit area.
    viewParts::paintCap (g, shared, *closeButton, text (texts::close), u);
}

void ExtrasView::resized()
{
    // The stored unit is what paint and buttonStateChanged's repaint area use.
    unit = shared.layoutUnit;
    const auto u = unit;

    polyButton->setBounds (viewParts::toPixels (polyPlace, u));

    for (size_t i = 0; i < numKnobs; ++i)
    {
        const auto centre = texts::knobs[i].centre;
        // For example, a centre of 10 in the upper row gives a square from x = 7.3 at y = 6.6.
        knobs[i]->setBounds (viewParts::toPixels ({ centre - 0.5f * knobSize, rowOf (i).knobY, knobSize, knobSize }, u));
    }

    closeButton->setBounds (viewParts::closeButtonBounds (getWidth(), getHeight(), u));
}
