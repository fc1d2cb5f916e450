// The editor window: construction, the control factories, layout and destruction.
#include "editor/OmbrexAudioProcessorEditor.h"

#include "core/globals/GlobalSettingsFile.h"
#include "core/processor/OmbrexAudioProcessor.h"
#include "editor/look/Palette.h"
#include "editor/PanelTextures.h"
#include "editor/widgets/FaderPainter.h"
#include "editor/widgets/KnobPainter.h"
#include "editor/widgets/Tooltip.h"

#include <BinaryData.h>

namespace
{
// The logo's artwork colour, which the editor replaces with its ink colour.
constexpr juce::uint32 logoArtworkColour = 0xfff2f4f5;

// The switches made before the knobs; the rest come after them.
constexpr size_t switchesBeforeKnobs = 7;

// Green faders get the green accent; every other accent gets orange.
juce::Colour accentColour (editorText::FaderAccent accent)
{
    return accent == editorText::FaderAccent::green ? paletteGreen() : paletteOrange();
}
} // namespace

OmbrexAudioProcessorEditor::OmbrexAudioProcessorEditor (OmbrexAudioProcessor& processorToUse,
                                                        juce::AudioProcessorValueTreeState& parameterStateToUse)
    : juce::AudioProcessorEditor (processorToUse),
      processor (&processorToUse),
      parameterState (&parameterStateToUse),
      globalsWrite (globalsWriteIntervalMs, [this] { processor->writeGlobalsFile(); })
{
    using namespace editorText;

    // The corner drags through the same constrainer as the host, so resizing keeps the size limits
    // and the aspect ratio.
    resizeCorner = std::make_unique<juce::ResizableCornerComponent> (this, &constrainer);
    addAndMakeVisible (*resizeCorner);
    constrainer.setSizeLimits (EditorSizeLimits::minimumWidth, EditorSizeLimits::minimumHeight,
                               EditorSizeLimits::maximumWidth, EditorSizeLimits::maximumHeight);
    constrainer.setFixedAspectRatio (editorAspectRatio);
    setConstrainer (&constrainer);
    // Still draggable; the panel paints its own grip.
    resizeCorner->setAlpha (0.0f);

    // The shared interface must exist before the preset browser, the controls and the keyboard,
    // which all take it.
    shared = std::make_unique<SharedInterface> (*processor, *parameterState);

    presetBrowser = std::make_unique<vl_PresetManager> (*processor, processor->presetsFolder);
    presetBrowser->setTypefaces (shared->typefaces[fontRegular], shared->typefaces[fontSemibold]);
    // The browser is added hidden; a click on the preset name shows it.
    addChildComponent (*presetBrowser);

    createLogo();
    grainImage = makeGrainImage();

    aboutButton = makeTextButton();
    // The visible flag decides whether a button is added visible or hidden: FAVORITE, UNDO and
    // REDO are hidden. ABOUT gets its tooltip later, from the same table entry.
    setUpButton (*aboutButton, panelButtonWithId ("ABOUT"), true, false);
    favoriteButton = makeTextButton();
    setUpButton (*favoriteButton, panelButtonWithId ("FAVORITE"), false, true);
    settingsButton = makeTextButton();
    setUpButton (*settingsButton, panelButtonWithId ("SETTINGS"), true, true);
    extrasButton = makeTextButton();
    setUpButton (*extrasButton, panelButtonWithId ("EXTRAS"), true, true);
    undoButton = makeTextButton();
    setUpButton (*undoButton, panelButtonWithId ("UNDO"), false, true);
    redoButton = makeTextButton();
    setUpButton (*redoButton, panelButtonWithId ("REDO"), false, true);

    for (size_t i = 0; i < panelFaders.size(); ++i)
        faders[i] = makeFader (panelFaders[i].parameter, accentColour (panelFaders[i].accent));

    const auto makeSwitch = [this] (size_t i)
    {
        const auto& entry = panelSwitches[i];
        switches[i] = makePanelSwitch (entry.parameter, panelSwitchRows (entry), entry.side, entry.rowPitch);
    };

    // The first seven switches are made before the knobs and the rest after. Creation order is the
    // order the children are added, which decides which control is on top where they overlap.
    for (size_t i = 0; i < switchesBeforeKnobs; ++i)
        makeSwitch (i);

    for (size_t i = 0; i < panelKnobs.size(); ++i)
        knobs[i] = makeKnob (panelKnobs[i].parameter, panelKnobs[i].arc, panelKnobs[i].tickInset);

    for (auto i = switchesBeforeKnobs; i < panelSwitches.size(); ++i)
        makeSwitch (i);

    for (size_t i = 0; i < panelFaders.size(); ++i)
        faders[i]->setTooltip (text (panelFaders[i].tooltip));
    // makePanelSwitch returns null for a missing parameter or an entry with no rows, so every use
    // of switches checks for null.
    for (size_t i = 0; i < panelSwitches.size(); ++i)
        if (switches[i] != nullptr)
            switches[i]->setTooltip (text (panelSwitches[i].tooltip));
    for (size_t i = 0; i < panelKnobs.size(); ++i)
        knobs[i]->setTooltip (text (panelKnobs[i].tooltip));

    aboutButton->setTooltip (text (panelButtonWithId ("ABOUT").tooltip));

    keyboard = std::make_unique<ChickletKeyboard> (*shared, processor->keyboardState);
    // A window reopened while LATCH is on shows it on, so the next click releases it.
    keyboard->setLatched (processor->latchEnabled.load());
    addAndMakeVisible (*keyboard);

    octUpButton = makeTextButton();
    setUpButton (*octUpButton, panelButtonWithId ("OCTUP"), true, true);
    octDownButton = makeTextButton();
    setUpButton (*octDownButton, panelButtonWithId ("OCTDOWN"), true, true);
    latchButton = makeTextButton();
    setUpButton (*latchButton, panelButtonWithId ("LATCH"), true, true);

    // The tooltip window is made only when tooltips are on in the global settings at the moment
    // the editor opens.
    if (processor->globalSettings.toolTips)
        shared->tooltip = std::make_unique<vl::Tooltip<SharedInterface>> (*shared, *this);

    // Sizes from the globals file or a host state never open a window outside its limits.
    const auto size = openingEditorSize (processor->globalSettings.uiWidth, processor->globalSettings.uiHeight);
    setSize (size.x, size.y);

    startTimer (timerIntervalMs);
    // The layout is run explicitly as well, in case setSize found the size unchanged and did not
    // call resized.
    resized();
}

OmbrexAudioProcessorEditor::~OmbrexAudioProcessorEditor()
{
    // The timer stops first so no callback runs while the editor is being torn down.
    stopTimer();

    // The links let go of their sliders while those still exist.
    shared->sliderLinks.clear();
}

//==============================================================================
std::unique_ptr<vl::Slider> OmbrexAudioProcessorEditor::makeFader (NumericalParamID parameter, juce::Colour accent)
{
    // A fader is built from the panel painter and travel and given its accent. It is added to the
    // editor and attached to its parameter by ID string through the shared interface.
    auto fader = std::make_unique<vl::Slider> (FaderPainter::createPanelPainter (*shared), parameterIdFor (parameter));
    fader->travel = FaderPainter::createPanelTravel (*shared);
    fader->accentColour = accent;
    fader->repaint();
    addAndMakeVisible (*fader);
    shared->attachSlider (parameterIdString (parameter), *fader);
    return fader;
}

std::unique_ptr<vl::Knob> OmbrexAudioProcessorEditor::makeKnob (NumericalParamID parameter, bool arc, float tickInset)
{
    auto knob = std::make_unique<vl::Knob> (KnobPainter::createPanelPainter (*shared, arc, tickInset),
                                            parameterIdFor (parameter));
    knob->accentColour = paletteOrange();
    knob->repaint();
    addAndMakeVisible (*knob);
    shared->attachSlider (parameterIdString (parameter), *knob);
    return knob;
}

std::unique_ptr<PanelSwitch> OmbrexAudioProcessorEditor::makePanelSwitch (NumericalParamID parameter,
                                                                          std::vector<PanelSwitch::Row> rows,
                                                                          int side, float rowPitch)
{
    // The parameter is looked up by its ID string; a missing parameter or an empty row list yields
    // no switch.
    auto* rangedParameter = parameterState->getParameter (parameterIdString (parameter));

    if (rangedParameter == nullptr || rows.empty())
        return nullptr;

    // The switch gets the processor's undo manager, so UNDO and REDO reach its changes.
    auto panelSwitch = std::make_unique<PanelSwitch> (*shared, *rangedParameter, std::move (rows), side, rowPitch,
                                                      &processor->undoManager);
    addAndMakeVisible (*panelSwitch);
    return panelSwitch;
}

std::vector<PanelSwitch::Row> OmbrexAudioProcessorEditor::panelSwitchRows (const editorText::PanelSwitchTexts& entry)
{
    std::vector<PanelSwitch::Row> rows;
    // Copies the entry's first numRows rows, translating each label through editorText::text.
    for (int i = 0; i < entry.numRows; ++i)
        rows.push_back ({ editorText::text (entry.rows[i].label), entry.rows[i].icon, entry.rows[i].value });
    return rows;
}

std::unique_ptr<juce::TextButton> OmbrexAudioProcessorEditor::makeTextButton()
{
    // The button has no text; the panel paints its cap text.
    return std::make_unique<juce::TextButton> (juce::String());
}

void OmbrexAudioProcessorEditor::setUpButton (juce::TextButton& button, const editorText::PanelButton& entry, bool visible,
                                              bool withTooltip)
{
    // Clickable but never seen: the panel paints its cap.
    button.setAlpha (0.0f);
    // The ID is what buttonClicked, findButton and paintCap match on.
    button.setComponentID (entry.id);

    if (withTooltip)
        button.setTooltip (editorText::text (entry.tooltip));

    // The editor listens for both clicks and press-state changes, which drive buttonClicked and
    // buttonStateChanged.
    button.addListener (this);

    if (visible)
        addAndMakeVisible (button);
    else
        addChildComponent (button);
}

void OmbrexAudioProcessorEditor::createLogo()
{
    // logoColour is stored before the parse, so a failed load is not retried on each paint; it is
    // retried only when the ink changes.
    logoColour = inkColour (shared->panelColour());
    // The SVG is parsed afresh on each call, and its artwork colour is replaced with the current
    // ink.
    logo = juce::Drawable::createFromImageData (BinaryData::logo_ombrex_svg, (size_t) BinaryData::logo_ombrex_svgSize);

    if (logo != nullptr)
        logo->replaceColour (juce::Colour (logoArtworkColour), logoColour);
}

// A linear search over the nine buttons by component ID; returns nullptr when none matches.
juce::TextButton* OmbrexAudioProcessorEditor::findButton (const juce::String& id) const
{
    for (auto* button : { aboutButton.get(), settingsButton.get(), extrasButton.get(), favoriteButton.get(),
                        undoButton.get(), redoButton.get(), octUpButton.get(), octDownButton.get(), latchButton.get() })
        if (button != nullptr && button->getComponentID() == id)
            return button;

    return nullptr;
}

//==============================================================================
void OmbrexAudioProcessorEditor::resized()
{
    using namespace editorText;

    const auto layout = layoutEditor (getWidth(), getHeight());
    layoutUnit = layout.unit;
    // The unit is stored in both the editor and the shared interface, for the painters that read
    // it there.
    shared->layoutUnit = layout.unit;

    // The new size goes into the global settings, and a write of the globals file is requested.
    processor->globalSettings.uiWidth = getWidth();
    processor->globalSettings.uiHeight = getHeight();
    globalsWrite.request();

    // The preset browser always covers the whole editor and stays on top of the other children.
    presetBrowser->setBounds (getLocalBounds());
    presetBrowser->setAlwaysOnTop (true);

    // An open view covers the whole editor at every size; one still sliding in lands at once.
    for (auto* view : std::initializer_list<juce::Component*> { aboutView.get(), settingsView.get(), extrasView.get() })
        if (view != nullptr && view->getParentComponent() == this)
        {
            // A slide still running is cancelled without moving the view, and the view is then
            // given the whole window.
            juce::Desktop::getInstance().getAnimator().cancelAnimation (view, false);
            view->setBounds (getLocalBounds());
        }

    presetDisplay = layout.presetDisplay;

    for (size_t i = 0; i < faders.size(); ++i)
        faders[i]->setBounds (layout.faders[i]);

    for (size_t i = 0; i < switches.size(); ++i)
        if (switches[i] != nullptr)
            switches[i]->setBounds (layout.switches[i]);

    for (size_t i = 0; i < knobs.size(); ++i)
        knobs[i]->setBounds (layout.knobs[i]);

    // Only buttons whose table entry is shown are placed, looked up by ID; the others keep their
    // bounds.
    for (size_t i = 0; i < panelButtons.size(); ++i)
        if (panelButtons[i].shown)
            if (auto* button = findButton (panelButtons[i].id))
                button->setBounds (layout.buttons[i]);

    keyboard->setBounds (layout.keyboard);

    // The resize corner is kept on top so drags reach it even where other children overlap it.
    resizeCorner->setBounds (layout.resizeCorner);
    resizeCorner->setAlwaysOnTop (true);
}
