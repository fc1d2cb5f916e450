#pragma once

#include "core/ParameterIDs.h"
#include "core/ParameterLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace ombrex::test
{
/** The smallest processor a parameter tree can be built on. */
class BareProcessor : public juce::AudioProcessor
{
public:
    const juce::String getName() const override { return "Bare"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

/** The parameter layout built into a parameter tree "Parameters", as the processor does. */
class ParameterTreeTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
    BareProcessor processor;
    juce::AudioProcessorValueTreeState tree { processor, nullptr, "Parameters", buildParameterLayout() };

    juce::RangedAudioParameter& parameter (int index)
    {
        auto* found = tree.getParameter (parameterIdString (index));
        EXPECT_NE (found, nullptr) << parameterIdString (index);
        return *found;
    }
};
} // namespace ombrex::test
