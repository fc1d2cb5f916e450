/*
 * Defines the eighteen division names and their cycles-per-quarter-note multipliers as two tables
 * that pair up by index, so "1/4  " sits beside 1.0.
 */
#include "core/parameters/TempoSyncTable.h"

namespace vl
{
const juce::StringArray syncDivisionNames {
    "2/1  ", "1/1 D", "2/1 T", "1/1  ", "1/2 D", "1/1 T",
    "1/2  ", "1/4 D", "1/2 T", "1/4  ", "1/8 D", "1/4 T",
    "1/8  ", "1/16 D", "1/8 T", "1/16 ", "1/16T", "1/32 ",
};

const juce::Array<float> syncDivisionMultipliers {
    0.125f, 1.0f / 6.0f, 0.1875f, 0.25f, 1.0f / 3.0f, 0.375f,
    0.5f, 2.0f / 3.0f, 0.75f, 1.0f, 4.0f / 3.0f, 1.5f,
    2.0f, 8.0f / 3.0f, 3.0f, 4.0f, 6.0f, 8.0f,
};
} // namespace vl
