#pragma once

#include "core/parameters/ParameterIDs.h"
#include "core/parameters/ParameterLayout.h"
#include "tests/core/SilentProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace ombrex::test
{
/** The parameter layout built into a parameter tree "Parameters", as the processor does. */
class ParameterTreeTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
    SilentProcessor processor;
    juce::AudioProcessorValueTreeState tree { processor, nullptr, "Parameters", buildParameterLayout() };

    juce::RangedAudioParameter& parameter (int index)
    {
        auto* found = tree.getParameter (parameterIdString (index));
        EXPECT_NE (found, nullptr) << parameterIdString (index);
        return *found;
    }
};
} // namespace ombrex::test
