#pragma once

#include "tests/core/SilentProcessor.h"

/** Records the names of the documents the program list hands it. */
class RecordingProcessor : public ombrex::test::SilentProcessor
{
public:
    RecordingProcessor() { stateTag = "OmbrexSettings"; currentPresetName = "- Init -"; }

    void loadStateFromXml (const juce::XmlElement* element, const juce::var&) override
    {
        if (element != nullptr)
            loaded.add (element->getStringAttribute ("PresetName"));
    }

    using vl_AudioProcessor::findProgram;

    juce::StringArray loaded;
};
