/*
 * Gives tests one float constant for pi, taken from JUCE.
 */
#pragma once

#include <juce_core/juce_core.h>

inline constexpr float pi = juce::MathConstants<float>::pi;
