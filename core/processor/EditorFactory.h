#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class OmbrexAudioProcessor;

/** Builds the processor's editor window; `OmbrexAudioProcessor::createEditor` calls it.

    This is the one place where the core reaches up to the editor: the editor layer defines
    it (editor/EditorFactory.cpp) and the core only declares it, so that the core's sources
    see none of the editor's headers. The build links the editor into whatever links the core
    (the `ombrex_core` target's one upward arrow, in the top CMakeLists.txt). */
juce::AudioProcessorEditor* createOmbrexEditor (OmbrexAudioProcessor& processor,
                                                juce::AudioProcessorValueTreeState& parameters);
