#pragma once

#include "core/processor/vl_AudioProcessor.h"

namespace ombrex::test
{
/** A stereo processor that makes no sound and ignores settings documents: enough to build a
    parameter tree on, or to drive the program list from a folder of presets. */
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
    void loadStateFromXml (const juce::XmlElement*, const juce::var&) override {}
    void saveStateToXml (juce::XmlElement&, const juce::var&) override {}
};
} // namespace ombrex::test
