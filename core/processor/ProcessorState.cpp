/*
 * Moves the processor's state in and out of settings documents. A document applies only when
 * settingsDocumentParameters finds its parameters under stateTag; that tree is sanitised against
 * the processor's parameters and replaces the value tree. Host state is such a document plus the
 * editor size, stored as binary and read back by stateLoadFromMemory, which reports whether the
 * parameters were applied.
 */
#include "core/processor/OmbrexAudioProcessor.h"
#include "core/globals/GlobalSettingsFile.h"
#include "core/state/SettingsDocument.h"

void OmbrexAudioProcessor::loadStateFromXml (const juce::XmlElement* element, const juce::var&)
{
    const auto* parameters = element != nullptr ? settingsDocumentParameters (*element, stateTag) : nullptr;

    if (parameters == nullptr)
        return;

    // The preset name is taken only from a document that passed the check above.
    currentPresetName = element->getStringAttribute ("PresetName");

    // The replacement also clears `undoManager`'s history, under the tree's own lock: the one
    // the tree's timer holds while it records parameter changes into that history, on the
    // message thread, even while an instance is still being made on another thread.
    valueTreeState.replaceState (sanitisedParameterState (*parameters, getParameters(), valueTreeState.state.getType()));

    updateHostDisplay (ChangeDetails().withLatencyChanged (true).withParameterInfoChanged (true).withProgramChanged (true));
}

void OmbrexAudioProcessor::saveStateToXml (juce::XmlElement& element, const juce::var&)
{
    element.setAttribute ("PresetName", currentPresetName);
    element.setAttribute ("Version", settingsDocumentVersion);

    if (auto parameters = valueTreeState.copyState().createXml())
        element.addChildElement (parameters.release());
}

void OmbrexAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement state (stateTag);
    saveStateToXml (state, {});
    // saveStateToXml itself writes no editor size, so only host state carries it.
    state.setAttribute ("uiWidth", globalSettings.uiWidth);
    state.setAttribute ("uiHeight", globalSettings.uiHeight);
    copyXmlToBinary (state, destData);
}

void OmbrexAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    stateLoadFromMemory (data, sizeInBytes);
}

bool OmbrexAudioProcessor::stateLoadFromMemory (const void* data, int sizeInBytes)
{
    const auto state = decodeHostState (data, sizeInBytes);

    if (state == nullptr)
        return false;

    // This is checked before loading, because loadStateFromXml reports nothing.
    const bool applied = settingsDocumentParameters (*state, stateTag) != nullptr;
    loadStateFromXml (state.get(), 0);

    // A missing size reads as 0 and is left to clampEditorSize.
    auto width = readIntAttribute (*state, "uiWidth", 0);
    auto height = readIntAttribute (*state, "uiHeight", 0);
    clampEditorSize (width, height);
    globalSettings.uiWidth = width;
    globalSettings.uiHeight = height;
    return applied;
}
