/*
 * Drives the browser overlay. The constructor builds the library at once. Showing the browser
 * takes a snapshot of the state, the preset name and the index. Escape puts the snapshot back
 * before fading out; Return or a click fades out and keeps the state. stepPreset moves the
 * processor's `currentProgram` through the library's file list and loads that file.
 */
#include "presets/vl_PresetManager.h"

// `library` is declared before `operations`, so it exists when `operations` takes it.
vl_PresetManager::vl_PresetManager (vl_AudioProcessor& processorToUse, const juce::File& presetsFolder)
    : processor (&processorToUse), library (processorToUse, presetsFolder), operations (library)
{
    // A synchronous rebuild, so the file list and `currentProgram` are set before anything steps
    // or asks for the current preset.
    library.rebuildLibrary();
    setWantsKeyboardFocus (true);
}

vl_PresetManager::~vl_PresetManager() = default;

void vl_PresetManager::showBrowser (bool show)
{
    juce::Desktop::getInstance().getAnimator().animateComponent (this, getBounds(), show ? 1.0f : 0.0f, fadeMs, true, 1.0, 1.0);

    if (! show)
        return;

    // Taken only on fade-in, so Escape returns to the state as it was when the browser opened.
    stateSnapshot = operations.getStateXmlText();
    savedPresetName = processor->currentPresetName;
    savedProgram = processor->currentProgram;
}

void vl_PresetManager::stepPreset (bool forward)
{
    const auto count = library.presetFiles.size();

    if (count == 0)
        return;

    // A reference: the processor's own index is the one that changes.
    auto& index = processor->currentProgram;

    // With 3 presets, forward from 2 gives 0 and back from 0 gives 2.
    if (forward)
        index = index + 1 >= count ? 0 : index + 1;
    else
        index = index - 1 < 0 ? count - 1 : index - 1;

    // An index still outside the list (a host may set one) applies no file: "Error Loading Preset".
    operations.applyPresetFile (library.presetFiles[index]);
    processor->updateHostDisplay (juce::AudioProcessor::ChangeDetails().withLatencyChanged (true).withParameterInfoChanged (true).withProgramChanged (true));
}

// Reads the processor's program list, which names the same files as the library in the same order.
juce::File vl_PresetManager::getCurrentPresetFile() const { return processor->getProgramFile (processor->currentProgram); }

void vl_PresetManager::setTypefaces (juce::Typeface::Ptr regular, juce::Typeface::Ptr bold)
{
    regularTypeface = std::move (regular);
    boldTypeface = std::move (bold);
}

bool vl_PresetManager::isFavorite (const juce::File& presetFile) const { return library.favorites.isFavorite (presetFile); }

void vl_PresetManager::toggleFavorite (const juce::File& presetFile) { library.favorites.toggleFavorite (presetFile); }

bool vl_PresetManager::keyPressed (const juce::KeyPress& key)
{
    // Escape and Return count only without modifiers; any other key is passed on unhandled.
    const auto plain = ! key.getModifiers().isAnyModifierKeyDown();

    if (plain && key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        // An empty snapshot means nothing was taken to restore, so the browser only fades out.
        if (stateSnapshot.isNotEmpty())
        {
            operations.restoreStateFromXmlText (stateSnapshot);
            processor->currentPresetName = savedPresetName;
            processor->currentProgram = savedProgram;
            // Repaints the whole editor so it shows the restored preset name.
            getTopLevelComponent()->repaint();
        }

        showBrowser (false);
        return true;
    }

    if (plain && key.getKeyCode() == juce::KeyPress::returnKey)
    {
        showBrowser (false);
        return true;
    }

    return false;
}

void vl_PresetManager::mouseDown (const juce::MouseEvent&) { showBrowser (false); }

void vl_PresetManager::paint (juce::Graphics& g) { g.fillAll (backgroundColour); }
