/*
 * Builds and runs the preferences overlay. The constructor creates hit-button switches, a colour
 * pop-up and three knobs from the processor's global settings, and wires each one to write its
 * setting straight back. Switches report through buttonClicked, which picks the setting by the
 * button's component name; the knobs and the pop-up carry their own callbacks. resized places
 * every control from layout-unit rectangles scaled by the shared layout unit, and paint draws the
 * labels, switch faces, divider and caps around the bounds that resized set.
 */
#include "editor/views/SettingsView.h"

#include "core/processor/OmbrexAudioProcessor.h"
#include "editor/Drawing.h"
#include "editor/look/EditorTexts.h"
#include "editor/look/Palette.h"
#include "editor/SharedInterface.h"
#include "editor/views/ViewParts.h"
#include "editor/widgets/KnobPainter.h"
#include "editor/widgets/Tooltip.h"

namespace
{
using viewParts::UnitRect;
namespace settingsTexts = editorText::settings;

// Where the controls go, in layout units.
constexpr UnitRect tooltipsPlace { 13.0f, 5.4f, 2.8f, 1.4f };
constexpr UnitRect panelColourPlace { 7.4f, 7.6f, 11.2f, 2.4f };
constexpr UnitRect mpePlace { 30.0f, 5.7f, 2.8f, 1.4f };
constexpr UnitRect pbOverridePlace { 30.0f, 7.9f, 2.8f, 1.4f };
// Knobs are 5.4 units square and switches 2.8 by 1.4, so a knob's centre is its x plus 2.7 units.
constexpr UnitRect pbRangePlace { 19.3f, 11.4f, 5.4f, 5.4f };
constexpr UnitRect atSmoothPlace { 30.0f, 21.3f, 2.8f, 1.4f };
constexpr UnitRect attackPlace { 19.3f, 24.8f, 5.4f, 5.4f };
constexpr UnitRect releasePlace { 25.8f, 24.8f, 5.4f, 5.4f };

// The knobs' ranges, which the globals file is held to as well.
constexpr double pbRangeMinimum = GlobalSettings::minimumPitchBendRange,
                 pbRangeMaximum = GlobalSettings::maximumPitchBendRange;
constexpr double pressureTimeMinimum = GlobalSettings::minimumPressureTime;
constexpr double pressureTimeMaximum = GlobalSettings::maximumPressureTime;

// Texts: headings, switch labels, the panel colour's label, the knob captions and values.
constexpr float headingHeight = 1.6f, labelHeight = 1.3f, knobCaptionHeight = 1.2f, valueHeight = 1.1f;
constexpr UnitRect preferencesHeadingPlace { 2.0f, 2.5f, 30.0f, 2.0f };
constexpr UnitRect midiHeadingPlace { 19.0f, 2.5f, 30.0f, 2.0f };
constexpr UnitRect panelColourLabelPlace { 2.0f, 7.9f, 12.0f, 1.6f };
// Caption and value boxes are 8 units wide and centred on their knob: 18 + 4 = 22 = 19.3 + 2.7,
// and for release 24.5 + 4 = 28.5 = 25.8 + 2.7.
constexpr UnitRect pbRangeCaptionPlace { 18.0f, 10.0f, 8.0f, 1.5f };
// The value sits just under its knob: the range knob ends at 11.4 + 5.4 = 16.8 and its value
// starts 0.3 units lower, at 17.1.
constexpr UnitRect pbRangeValuePlace { 18.0f, 17.1f, 8.0f, 1.5f };
// The pressure knobs' captions stand as far above their knobs as the range knob's, clear of their top ticks.
constexpr UnitRect attackCaptionPlace { 18.0f, 23.4f, 8.0f, 1.5f };
constexpr UnitRect releaseCaptionPlace { 24.5f, 23.4f, 8.0f, 1.5f };
// The pressure knobs end at 24.8 + 5.4 = 30.2, so their values start 0.2 units below them.
constexpr UnitRect attackValuePlace { 18.0f, 30.4f, 8.0f, 1.5f };
constexpr UnitRect releaseValuePlace { 24.5f, 30.4f, 8.0f, 1.5f };

// The switch labels start here; each ends this far before the control it names.
constexpr float tooltipsLabelX = 2.0f, tooltipsLabelY = 5.3f;
// Each label's top is 0.1 unit above its switch's top, for example MPE at 5.6 against 5.7.
constexpr float midiLabelX = 19.0f, mpeLabelY = 5.6f, pbOverrideLabelY = 7.8f, atSmoothLabelY = 21.2f;
constexpr float labelGap = 0.6f;
constexpr float popUpBoxInset = 2.0f; // the pop-up draws its box this far inside its bounds

// The divider at x 17 falls between the preferences column (from x 2) and the MIDI column (from x
// 19).
constexpr float dividerX = 17.0f, dividerTop = 2.5f, dividerWidth = 0.12f, dividerShortening = 5.0f;
} // namespace

SettingsView::SettingsView (SharedInterface& sharedToUse) : shared (sharedToUse)
{
    setOpaque (true); // it paints the whole panel colour over the editor

    // The settings are read here only for the controls' starting states; every later change writes
    // to the processor directly.
    auto& settings = shared.processor->globalSettings;

    tooltipsToggle = makeSettingsToggle ("TOOLTIPS", settings.toolTips);

    // The names are added in index order, so the pop-up's selected index is the value stored as
    // panelColor.
    juce::StringArray colourNames;
    for (int i = 0; i < numPanelColours; ++i)
        colourNames.add (panelColourName (i));

    panelColourPopUp = std::make_unique<PlainPopUp> (shared, colourNames, settings.panelColor, [this] (int index)
    {
        shared.processor->globalSettings.panelColor = index;
        // The whole top-level component is repainted, not just this view, so everything painted
        // from the panel colour picks up the new index.
        getTopLevelComponent()->repaint();
    });
    addAndMakeVisible (*panelColourPopUp);

    // SAVE and CLOSE are plain hit buttons without toggling; paint draws their caps over them.
    saveButton = viewParts::makeHitButton (*this, *this, "SAVE");
    closeButton = viewParts::makeHitButton (*this, *this, "CLOSE");

    mpeToggle = makeSettingsToggle ("MPE", settings.mpeMode);
    pbOverrideToggle = makeSettingsToggle ("PBOVERRIDE", settings.pbOverride);
    atSmoothToggle = makeSettingsToggle ("ATSMOOTH", settings.atSmoothing);

    // Interval 1 snaps the range to steps of one from the minimum, and the int cast stores that
    // step.
    pbRangeKnob = makeSettingsKnob (pbRangeMinimum, pbRangeMaximum, 1.0, settings.pbOverrideRange,
                                    [this] (double value)
                                    {
                                        shared.processor->globalSettings.pbOverrideRange = (int) value;
                                    });
    // Attack and release share one range and are stored as floats.
    attackKnob = makeSettingsKnob (pressureTimeMinimum, pressureTimeMaximum, 1.0, settings.atAttack,
                                   [this] (double value) { shared.processor->globalSettings.atAttack = (float) value; });
    releaseKnob = makeSettingsKnob (pressureTimeMinimum, pressureTimeMaximum, 1.0, settings.atRelease,
                                    [this] (double value) { shared.processor->globalSettings.atRelease = (float) value; });

    using editorText::text;
    // Tips are set on every control whether or not tips are shown; they only appear while the
    // shared tooltip window exists.
    tooltipsToggle->setTooltip (text (settingsTexts::tooltipsTip));
    panelColourPopUp->setTooltip (text (settingsTexts::panelColourTip));
    mpeToggle->setTooltip (text (settingsTexts::mpeTip));
    pbOverrideToggle->setTooltip (text (settingsTexts::pbOverrideTip));
    pbRangeKnob->setTooltip (text (settingsTexts::pbRangeTip));
    atSmoothToggle->setTooltip (text (settingsTexts::atSmoothTip));
    attackKnob->setTooltip (text (settingsTexts::attackTip));
    releaseKnob->setTooltip (text (settingsTexts::releaseTip));
    saveButton->setTooltip (text (settingsTexts::saveTip));
    closeButton->setTooltip (text (settingsTexts::closeTip));
}

// The unique_ptr members delete the child controls before the Component base is torn down, and a
// deleted child takes itself out of this view's children.
SettingsView::~SettingsView() = default;

std::unique_ptr<juce::TextButton> SettingsView::makeSettingsToggle (const juce::String& name, bool initialState)
{
    auto toggle = viewParts::makeHitButton (*this, *this, name);
    // With clicking toggling the state, JUCE flips the state before listeners are called, so
    // buttonClicked reads the new value.
    toggle->setClickingTogglesState (true);
    // Without notification, setting the starting state calls neither buttonClicked nor
    // applyMidiSettings.
    toggle->setToggleState (initialState, juce::dontSendNotification);
    return toggle;
}

std::unique_ptr<vl::Knob> SettingsView::makeSettingsKnob (double minimum, double maximum, double interval,
                                                          double initialValue, std::function<void (double)> store)
{
    auto knob = std::make_unique<vl::Knob> (KnobPainter::createPanelPainter (shared, false, 0.0f));
    addAndMakeVisible (*knob);
    knob->accentColour = paletteOrange();
    knob->setRange (minimum, maximum, interval);
    // The value is set before onValueChange is attached and without notification, so building the
    // knob stores nothing.
    knob->setValue (initialValue, juce::dontSendNotification);

    // The raw pointer stays valid after the unique_ptr moves into its member, because the knob
    // object itself does not move.
    knob->onValueChange = [this, knob = knob.get(), store = std::move (store)]
    {
        store (knob->getValue());
        // Every value step applies the MIDI settings at once, so dragging a knob applies each
        // intermediate value.
        shared.processor->applyMidiSettings();
        // Repaints the view so the value text under the knob follows the knob.
        repaint();
    };
    return knob;
}

juce::String SettingsView::knobValueText (const juce::Slider& knob, const char* suffix)
{
    // The value is rounded to the nearest whole number, so 12.6 with " ST" gives "13 ST".
    return juce::String (juce::roundToInt (knob.getValue())) + suffix;
}

void SettingsView::buttonClicked (juce::Button* button)
{
    auto& settings = shared.processor->globalSettings;
    // Dispatches on the component name that makeHitButton gave the button, not on its pointer.
    const auto name = button->getName();
    const auto on = button->getToggleState();

    if (name == "TOOLTIPS")
    {
        settings.toolTips = on;
        setTooltipWindowShown (on);
    }
    else if (name == "MPE" || name == "PBOVERRIDE" || name == "ATSMOOTH")
    {
        // Binds to whichever of the three bool fields matches the name, so one assignment serves
        // all three switches.
        auto& setting = name == "MPE" ? settings.mpeMode : name == "PBOVERRIDE" ? settings.pbOverride : settings.atSmoothing;
        setting = on;
        shared.processor->applyMidiSettings();
    }
    else if (name == "SAVE")
    {
        // The controls applied their changes as they were made; this only stores them.
        shared.processor->writeGlobalsFile();
    }
    else if (name == "CLOSE")
    {
        // Returns before repaint, because the view has just been taken out of its parent.
        viewParts::closeView (*this);
        return;
    }

    repaint();
}

void SettingsView::buttonStateChanged (juce::Button* button)
{
    // Only the two caps sink while pressed; the switches repaint through buttonClicked instead.
    if (button == saveButton.get() || button == closeButton.get())
        repaint (raisedButtonPaintArea (*button, unit));
}

void SettingsView::setTooltipWindowShown (bool shown)
{
    if (! shown)
    {
        // Hiding destroys the shared tooltip window, which turns tips off for the whole editor.
        shared.tooltip.reset();
        return;
    }

    // An existing window is kept, so showing tips twice does not make a second one.
    if (shared.tooltip != nullptr)
        return;

    // Tips belong inside the editor; a view that no component holds keeps them itself.
    auto* parent = getParentComponent();
    shared.tooltip = std::make_unique<vl::Tooltip<SharedInterface>> (shared, parent != nullptr ? *parent : *this);
}

void SettingsView::paint (juce::Graphics& g)
{
    using editorText::text;
    const auto u = unit;
    const auto panel = shared.panelColour();
    const auto ink = inkColour (panel);
    const auto accent = capColour (panel);
    const auto labelRole = settingsTexts::labelRole;
    const auto left = juce::Justification::centredLeft;
    const auto centred = juce::Justification::centred;

    g.fillAll (panelColour (panel));

    // Ink stays set for the preferences heading, the panel colour label and the divider.
    g.setColour (ink);
    viewParts::drawText (g, shared, text (settingsTexts::preferencesHeading), settingsTexts::headingRole, headingHeight,
                         preferencesHeadingPlace, u, left);

    // Each switch label is fitted to the room before its switch, so a wider typeface narrows
    // it instead of pushing it under the switch.
    const auto drawSwitch = [&] (const juce::TextButton& toggle, const char* label, float x, float y)
    {
        const auto words = text (label);
        // The room runs from the label's start to labelGap before the switch, for example (30 − 19
        // − 0.6) units = 10.4 units for MPE.
        const auto room = (float) toggle.getX() - (x + labelGap) * u;
        g.setFont (fontFittingWidth (shared.fontByRole (labelRole, labelHeight * u), words, room));
        drawToggleSwitch (g, toggle, words, x * u, y * u, u, ink, accent);
    };

    drawSwitch (*tooltipsToggle, settingsTexts::showTooltips, tooltipsLabelX, tooltipsLabelY);

    const auto panelColourLabel = text (settingsTexts::panelColor);
    // The room ends labelGap before the box the pop-up draws 2 units inside its bounds: (7.4 + 2 −
    // 0.6 − 2) units gives 6.8 units.
    const auto panelColourRoom = (float) panelColourPopUp->getX() + (popUpBoxInset - labelGap - panelColourLabelPlace.x) * u;
    g.setFont (fontFittingWidth (shared.fontByRole (labelRole, labelHeight * u), panelColourLabel, panelColourRoom));
    g.drawText (panelColourLabel, viewParts::scaled (panelColourLabelPlace, u), left, true);

    // The divider starts 2.5 units down and is shortened by 5 units, so it stops 2.5 units above
    // the bottom.
    g.fillRect (juce::Rectangle<float> (dividerX * u, dividerTop * u, dividerWidth * u,
                (float) getHeight() - dividerShortening * u));

    viewParts::drawText (g, shared, text (settingsTexts::midiHeading), settingsTexts::headingRole, headingHeight,
                         midiHeadingPlace, u, left);

    drawSwitch (*mpeToggle, settingsTexts::mpeMode, midiLabelX, mpeLabelY);
    drawSwitch (*pbOverrideToggle, settingsTexts::pitchBendOverride, midiLabelX, pbOverrideLabelY);

    // Ink is set again after the switches, so the captions do not rely on the colour the switch
    // drawing leaves behind.
    g.setColour (ink);
    viewParts::drawText (g, shared, text (settingsTexts::pbRange), labelRole, knobCaptionHeight, pbRangeCaptionPlace, u,
                         centred);
    viewParts::drawText (g, shared, knobValueText (*pbRangeKnob, settingsTexts::semitonesSuffix), labelRole, valueHeight,
                         pbRangeValuePlace, u, centred);

    drawSwitch (*atSmoothToggle, settingsTexts::pressureSmoother, midiLabelX, atSmoothLabelY);

    viewParts::drawText (g, shared, text (settingsTexts::attack), labelRole, knobCaptionHeight, attackCaptionPlace, u,
                         centred);
    viewParts::drawText (g, shared, text (settingsTexts::release), labelRole, knobCaptionHeight, releaseCaptionPlace, u,
                         centred);
    viewParts::drawText (g, shared, knobValueText (*attackKnob, settingsTexts::millisecondsSuffix), labelRole, valueHeight,
                         attackValuePlace, u, centred);
    viewParts::drawText (g, shared, knobValueText (*releaseKnob, settingsTexts::millisecondsSuffix), labelRole, valueHeight,
                         releaseValuePlace, u, centred);

    // The caps are painted last so they lie over everything else.
    viewParts::paintCap (g, shared, *saveButton, text (settingsTexts::save), u);
    viewParts::paintCap (g, shared, *closeButton, text (settingsTexts::close), u);
}

void SettingsView::resized()
{
    // paint uses this stored unit, so a change to the shared layout unit shows after the next
    // resized.
    unit = shared.layoutUnit;
    const auto u = unit;
    using viewParts::toPixels;

    tooltipsToggle->setBounds (toPixels (tooltipsPlace, u));
    panelColourPopUp->setBounds (toPixels (panelColourPlace, u));
    mpeToggle->setBounds (toPixels (mpePlace, u));
    pbOverrideToggle->setBounds (toPixels (pbOverridePlace, u));
    pbRangeKnob->setBounds (toPixels (pbRangePlace, u));
    atSmoothToggle->setBounds (toPixels (atSmoothPlace, u));
    attackKnob->setBounds (toPixels (attackPlace, u));
    releaseKnob->setBounds (toPixels (releasePlace, u));
    // The caps are measured from the view's bottom-right corner, not from unit places, so they
    // follow the view's size.
    closeButton->setBounds (viewParts::closeButtonBounds (getWidth(), getHeight(), u));
    saveButton->setBounds (viewParts::saveButtonBounds (getWidth(), getHeight(), u));
}
