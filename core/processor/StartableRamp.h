#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The framework's linear ramp, started the way the processor's gain and drive ramps start
    after construction and preparation: at a value, with a countdown of one step, so that the
    first block after a start still runs the stage the ramp drives (the framework's own reset
    leaves no step, and the drive stage would be skipped). */
class StartableRamp : public juce::LinearSmoothedValue<float>
{
public:
    void start (int rampLength, float value) noexcept
    {
        reset (rampLength);
        setCurrentAndTargetValue (value);
        countdown = 1;
    }
};
