/*
 * Maps each parameter index to its string id and version hint through one constexpr table, whose
 * rows must follow the NumericalParamID order. Both public lookups go through rowFor. rowFor turns
 * any index outside the table into the "invalid" row instead of reading past the end.
 */
#include "core/parameters/ParameterIDs.h"

#include <array>

namespace
{
struct ParameterIdRow
{
    const char* id;
    int versionHint;
};

// The array is sized by numParameters, so a table with more rows than the enum has entries fails
// to compile. Rows appear in the same order as the enum.
constexpr std::array<ParameterIdRow, numParameters> parameterIdTable { {
    { "Volume", 100 },         { "Post Dist", 100 },       { "Tilt", 100 },
    { "Range", 100 },          { "Pulse Width", 100 },     { "PW Mod Source", 100 },
    { "Saw Level", 100 },      { "Pulse Level", 100 },     { "Sub Level", 100 },
    { "Sub Type", 100 },       { "Noise Level", 100 },     { "Pre-Filter Sat", 100 },
    { "Cutoff", 100 },         { "Resonance", 100 },       { "Filter Drive", 100 },
    { "Env To Cutoff", 100 },  { "LFO To Cutoff", 100 },   { "AT To VCF Mod", 100 },
    { "Key Tracking", 100 },   { "Vel To VCF", 100 },      { "AT To VCF Freq", 100 },
    { "Attack", 100 },         { "Decay", 100 },           { "Sustain", 100 },
    { "Release", 100 },        { "VCA Mode", 100 },        { "Vel To VCA", 100 },
    { "Trigger Mode", 100 },   { "LFO Rate", 100 },        { "AT To LFO Rate", 100 },
    { "LFO Sync", 100 },       { "LFO Retrig", 100 },      { "LFO Delay", 100 },
    { "LFO Shape", 100 },      { "LFO To Pitch", 100 },    { "AT To VCO Mod", 100 },
    { "Portamento", 100 },     { "Portamento Mode", 100 }, { "Tune", 100 },
    { "Voices", 100 },         { "Spread", 100 },          { "Age", 100 },
} };

constexpr ParameterIdRow invalidRow { "invalid", 0 };

const ParameterIdRow& rowFor (int index) noexcept
{
    // Both bounds are checked, so -1 and paramNone (42) each get the invalid row with version hint
    // 0.
    return index >= 0 && index < numParameters ? parameterIdTable[(size_t) index] : invalidRow;
}
} // namespace

const char* parameterIdString (int index) noexcept { return rowFor (index).id; }

juce::ParameterID parameterIdFor (int index)
{
    const auto& row = rowFor (index);
    // The id string and the version hint come from the same row, so an out-of-range index yields
    // "invalid" with hint 0.
    return { row.id, row.versionHint };
}
