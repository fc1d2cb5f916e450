/*
 * Two processors for tests. SilentProcessor fills in the plugin interface with no-ops around a
 * single stereo output bus. RecordingProcessor builds on it: it notes the PresetName of each state
 * element it is handed, writes nothing on save, and makes findProgram callable from outside.
 */
#pragma once

#include "core/vl_AudioProcessor.h"

/** The base with the plumbing the tests never use: a processor that makes no sound. */
class SilentProcessor : public vl_AudioProcessor
{
public:
    SilentProcessor() : vl_AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)) {}

    const juce::String getName() const override { return "Silent"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

/** Records the documents the program list hands it. */
class RecordingProcessor : public SilentProcessor
{
public:
    /* Gives the inherited stateTag and currentPresetName fixed values, so a test can predict them. */
    RecordingProcessor() { stateTag = "OmbrexSettings"; currentPresetName = "- Init -"; }

    void loadStateFromXml (const juce::XmlElement* element, const juce::var&) override
    {
        /* A null element is skipped, so loaded grows only for real documents. An element without
           PresetName adds an empty string. */
        if (element != nullptr)
            loaded.add (element->getStringAttribute ("PresetName"));
    }

    void saveStateToXml (juce::XmlElement&, const juce::var&) override {}

    using vl_AudioProcessor::findProgram;

    juce::StringArray loaded;
};
