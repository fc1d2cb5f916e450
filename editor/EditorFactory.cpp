/*
 * Builds a new editor window for the given processor and parameter state and returns it as a raw
 * pointer.
 */
#include "core/processor/EditorFactory.h"

#include "editor/OmbrexAudioProcessorEditor.h"

juce::AudioProcessorEditor* createOmbrexEditor (OmbrexAudioProcessor& processor,
                                                juce::AudioProcessorValueTreeState& parameters)
{
    return new OmbrexAudioProcessorEditor (processor, parameters);
}
