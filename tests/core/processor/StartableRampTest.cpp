#include "core/processor/StartableRamp.h"

#include <gtest/gtest.h>

namespace
{
// A started ramp has one step pending, so the stage it drives runs in the first block even
// when nothing changes; a new target then ramps over the whole length as usual.
TEST (StartableRamp, StartsWithOneStepAtItsValue)
{
    for (const int length : { 440, 0 })
    {
        SCOPED_TRACE (length);
        StartableRamp ramp;
        ramp.start (length, 0.25f);

        EXPECT_TRUE (ramp.isSmoothing());
        EXPECT_FLOAT_EQ (ramp.getNextValue(), 0.25f);
        EXPECT_FALSE (ramp.isSmoothing());
        EXPECT_FLOAT_EQ (ramp.getNextValue(), 0.25f);

        ramp.setTargetValue (1.25f);
        EXPECT_EQ (ramp.isSmoothing(), length > 0);

        int steps = 0;
        while (ramp.isSmoothing())
        {
            ramp.getNextValue();
            ++steps;
        }
        EXPECT_EQ (steps, length);
        EXPECT_FLOAT_EQ (ramp.getCurrentValue(), 1.25f);
    }
}
} // namespace
