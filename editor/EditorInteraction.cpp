// The editor's buttons, the preset display's click zones and the 33 ms timer that follows the
// processor for the lamps and the preset name.
#include "editor/OmbrexAudioProcessorEditor.h"

#include "core/processor/OmbrexAudioProcessor.h"
#include "editor/Drawing.h"
#include "presets/library/PresetWindowTexts.h"

namespace
{
// The range the OCTUP and OCTDOWN buttons clamp the keyboard's octave offset to; a click at either
// limit leaves the offset unchanged.
constexpr int lowestOctave = -2, highestOctave = 2;
// The length of the slide-down animation, shared by the Settings and Extras views.
constexpr int settingsSlideMs = 300;

// The LFO lamp's square and the strip that holds the MIDI and MTS lamps, in units.
constexpr float lfoLampX = 4.1f, lfoLampY = 1.35f, lfoLampSide = 1.4f;
// One repaint of this strip refreshes both the MIDI and the MTS lamp, which the timer compares as
// a pair.
constexpr float lampStripX = 37.9f, lampStripY = 26.2f, lampStripW = 7.6f, lampStripH = 1.4f;

// Rounds x, y, width and height to the nearest pixel each on its own, where unitBounds truncates:
// (1.4, 2.6, 10.7, 3.2) gives (1, 3, 11, 3).
juce::Rectangle<int> roundedArea (juce::Rectangle<float> area)
{
    return { juce::roundToInt (area.getX()), juce::roundToInt (area.getY()), juce::roundToInt (area.getWidth()),
             juce::roundToInt (area.getHeight()) };
}
} // namespace

// Does nothing; the editor reacts to no parameter through this callback.
void OmbrexAudioProcessorEditor::parameterChanged (const juce::String&, float) {}

// Dispatches on the component ID that setUpButton gave each button; a button whose ID is not
// listed here does nothing.
void OmbrexAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    const auto id = button->getComponentID();
    const auto w = getWidth(), h = getHeight();

    if (id == "ABOUT")
    {
        // Each click makes a fresh view; assigning to the unique_ptr destroys any earlier About
        // view it held.
        aboutView = std::make_unique<AboutView> (*shared);
        addAndMakeVisible (*aboutView);
        aboutView->setBounds (0, 0, w, h);
        aboutView->toFront (true);
    }
    else if (id == "FAVORITE")
    {
        toggleCurrentFavorite();
        repaint();
    }
    else if (id == "SETTINGS")
    {
        // As with About, a new view replaces and destroys any earlier Settings view.
        settingsView = std::make_unique<SettingsView> (*shared);
        openSlidingView (*settingsView);
    }
    else if (id == "EXTRAS")
    {
        extrasView = std::make_unique<ExtrasView> (*shared);
        openSlidingView (*extrasView);
    }
    else if (id == "UNDO")
    {
        processor->undoManager.undo();
        repaint();
    }
    else if (id == "REDO")
    {
        processor->undoManager.redo();
        repaint();
    }
    else if (id == "OCTUP" || id == "OCTDOWN")
    {
        const auto step = id == "OCTUP" ? 1 : -1;
        // The offset moves one octave per click, clamped: at +2, OCTUP gives jlimit (-2, 2, 3) =
        // 2.
        keyboard->setOctaveOffset (juce::jlimit (lowestOctave, highestOctave, keyboard->getOctaveOffset() + step));
        keyboard->repaint();
    }
    else if (id == "LATCH")
    {
        toggleLatch();
    }
}

// The buttons are transparent and the panel paints their caps, so only the cap's area, with its
// shadow and sunk face, needs repainting when it is pressed or released; hidden buttons paint no
// cap and are skipped.
void OmbrexAudioProcessorEditor::buttonStateChanged (juce::Button* button)
{
    if (button->isVisible())
        repaint (raisedButtonPaintArea (*button, layoutUnit));
}

void OmbrexAudioProcessorEditor::openSlidingView (juce::Component& view)
{
    const auto w = getWidth(), h = getHeight();
    addAndMakeVisible (view);
    // The view starts one full window height above the editor, so nothing of it shows before the
    // slide begins.
    view.setBounds (0, -h, w, h);
    view.toFront (true);

    // Slides down into place from just above the window, fast at first and slowing to a stop.
    juce::Desktop::getInstance().getAnimator().animateComponent (&view, { 0, 0, w, h }, 1.0f, settingsSlideMs,
                                                                 false, 2.0, 0.0);
}

void OmbrexAudioProcessorEditor::toggleLatch()
{
    // The keyboard's flag changes first; notes held while latched are released only when latching
    // turns off.
    const auto wasLatched = keyboard->isLatched();
    const auto latched = ! wasLatched;
    keyboard->setLatched (latched);

    // The keyboard's own latched notes go first, then the processor's flag changes.
    if (wasLatched)
        keyboard->releaseLatchedNotes();

    // Only the store matters here; the previous value exchange returns is ignored.
    processor->latchEnabled.exchange (latched);

    // The repaint covers the button grown by one rounded unit on every side, taking in the cap's
    // shadow. With a unit of 12 and a 40 x 20 button, that is 64 x 44 pixels from 12 pixels up and
    // left. std::max keeps the width and height from going negative.
    const auto r = juce::roundToInt (layoutUnit);
    const auto b = latchButton->getBounds();
    repaint (b.getX() - r, b.getY() - r, std::max (0, b.getWidth() + 2 * r), std::max (0, b.getHeight() + 2 * r));
}

//==============================================================================
void OmbrexAudioProcessorEditor::mouseDown (const juce::MouseEvent& e)
{
    // The zones are in pixels and are tried in the order next, previous, star, name; a click
    // outside all of them does nothing.
    const auto p = e.position;
    const auto& zones = presetDisplay;

    if (zones.nextZone.contains (p))
    {
        presetBrowser->stepPreset (true);
        repaintPresetDisplay();
    }
    else if (zones.previousZone.contains (p))
    {
        presetBrowser->stepPreset (false);
        repaintPresetDisplay();
    }
    else if (zones.starZone.contains (p))
    {
        toggleCurrentFavorite();
        repaintPresetDisplay();
    }
    else if (zones.nameZone.contains (p))
    {
        presetBrowser->setAlpha (0.0f);
        presetBrowser->setVisible (true);
        presetBrowser->showBrowser (true);
        presetBrowser->toFront (true);
    }
}

// The display's float rectangle is rounded to whole pixels for the repaint.
void OmbrexAudioProcessorEditor::repaintPresetDisplay() { repaint (roundedArea (presetDisplay.display)); }

void OmbrexAudioProcessorEditor::toggleCurrentFavorite()
{
    // An empty path means no current preset file, and nothing is toggled.
    const auto file = presetBrowser->getCurrentPresetFile();

    if (file.getFullPathName().isEmpty())
        return;

    // A failure is told in place of the name for a while; the star shows what the file holds.
    const auto saved = presetBrowser->toggleFavorite (file);
    presetDisplayNotice = saved ? juce::String() : TRANS (presetWindowText::favoriteFailed);
    // On failure the notice lasts presetDisplayNoticeMs / timerIntervalMs timer ticks, with the
    // quotient truncated; a success clears any notice at once.
    presetDisplayNoticeTicks = saved ? 0 : presetDisplayNoticeMs / timerIntervalMs;
}

// Converts a rectangle in layout units to rounded pixels and repaints it.
void OmbrexAudioProcessorEditor::repaintUnits (float x, float y, float w, float h)
{
    const auto u = layoutUnit;
    repaint (roundedArea ({ x * u, y * u, w * u, h * u }));
}

//==============================================================================
void OmbrexAudioProcessorEditor::timerCallback()
{
    const auto lfo = processor->engine.getDisplayLfoValue();

    // The value is stored and the lamp's square repainted only when lfoLampNeedsRepaint accepts
    // the change from the last stored value. paint draws the lamp from that stored value.
    if (lfoLampNeedsRepaint (lastLfoLampValue, lfo))
    {
        lastLfoLampValue = lfo;
        // The 1.4-unit square is centred on (4.1, 1.35), the same centre as the 0.9-unit lamp that
        // paint draws, so it covers the lamp with a margin.
        repaintUnits (lfoLampX - 0.5f * lfoLampSide, lfoLampY - 0.5f * lfoLampSide, lfoLampSide, lfoLampSide);
    }

    if (processor->currentPresetName != lastPresetName)
    {
        lastPresetName = processor->currentPresetName;
        repaintPresetDisplay();
    }

    // The countdown runs only while positive. The tick that brings it to zero clears the notice,
    // and the short-circuit keeps 0 at 0.
    if (presetDisplayNoticeTicks > 0 && --presetDisplayNoticeTicks == 0)
    {
        presetDisplayNotice.clear();
        repaintPresetDisplay();
    }

    // exchange (false) reads and clears the activity flag in one step, so activity set between a
    // read and a separate clear would not be lost.
    const auto midiLit = midiLamp.tick (processor->midiActivity.exchange (false));
    const auto& mts = processor->mtsClient;
    // The MTS lamp is lit only when a client exists, its library is loaded and it has a master.
    const auto mtsLit = mts != nullptr && mts->isLibraryLoaded() && mts->hasMaster();

    // A repaint is needed only when either lamp's state differs from what was last painted.
    if (midiLit != midiLampLit || mtsLit != mtsLampLit)
    {
        midiLampLit = midiLit;
        mtsLampLit = mtsLit;
        repaintUnits (lampStripX, lampStripY, lampStripW, lampStripH);
    }
}
