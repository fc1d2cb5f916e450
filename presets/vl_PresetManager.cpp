#include "presets/vl_PresetManager.h"

vl_PresetManager::vl_PresetManager (vl_AudioProcessor& processorToUse, const juce::File& folder)
    : processor (&processorToUse), presetsFolder (folder)
{
    setWantsKeyboardFocus (true);
}

vl_PresetManager::~vl_PresetManager() = default;

void vl_PresetManager::showBrowser (bool show)
{
    juce::Desktop::getInstance().getAnimator().animateComponent (this, getBounds(), show ? 1.0f : 0.0f, fadeMs, true, 1.0, 1.0);

    if (! show)
        return;

    stateSnapshot = std::make_unique<juce::XmlElement> (processor->stateTag);
    processor->saveStateToXml (*stateSnapshot, {});
    savedPresetName = processor->currentPresetName;
    savedProgram = processor->currentProgram;
}

void vl_PresetManager::stepPreset (bool forward)
{
    const auto count = processor->getProgramCount();

    if (count == 0)
        return;

    auto index = processor->currentProgram + (forward ? 1 : -1);

    if (index >= count)
        index = 0;
    else if (index < 0)
        index = count - 1;

    // The index moves on even past a file that does not load, so the arrows never get stuck.
    processor->currentProgram = index;
    processor->setCurrentProgram (index);
}

juce::File vl_PresetManager::getCurrentPresetFile() const { return processor->getProgramFile (processor->currentProgram); }

void vl_PresetManager::setTypefaces (juce::Typeface::Ptr regular, juce::Typeface::Ptr bold)
{
    regularTypeface = std::move (regular);
    boldTypeface = std::move (bold);
}

bool vl_PresetManager::isFavorite (const juce::File& presetFile) const
{
    return presetFile != juce::File() && favorites.contains (presetFile.getRelativePathFrom (presetsFolder));
}

void vl_PresetManager::toggleFavorite (const juce::File& presetFile)
{
    if (presetFile == juce::File())
        return;

    const auto path = presetFile.getRelativePathFrom (presetsFolder);

    if (favorites.contains (path))
        favorites.removeString (path);
    else
        favorites.add (path);
}

bool vl_PresetManager::keyPressed (const juce::KeyPress& key)
{
    const auto plain = ! key.getModifiers().isAnyModifierKeyDown();

    if (plain && key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        if (stateSnapshot != nullptr)
        {
            processor->loadStateFromXml (stateSnapshot.get(), {});
            processor->currentPresetName = savedPresetName;
            processor->currentProgram = savedProgram;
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
