#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The index of each of the 42 host parameters, in the order of the parameter ID table.
    42 (`paramNone`) stands for no parameter. */
enum NumericalParamID : int
{
    paramVolume,
    paramPostDist,
    paramTilt,
    paramRange,
    paramPulseWidth,
    paramPwmSource,
    paramSawLevel,
    paramPulseLevel,
    paramSubLevel,
    paramSubType,
    paramNoiseLevel,
    paramPreFilterSat,
    paramCutoff,
    paramResonance,
    paramFilterDrive,
    paramEnvToCutoff,
    paramLfoToCutoff,
    paramAtToVcfMod,
    paramKeyTracking,
    paramVelToVcf,
    paramAtToVcfFreq,
    paramAttack,
    paramDecay,
    paramSustain,
    paramRelease,
    paramVcaMode,
    paramVelToVca,
    paramTriggerMode,
    paramLfoRate,
    paramAtToLfoRate,
    paramLfoSync,
    paramLfoRetrig,
    paramLfoDelay,
    paramLfoShape,
    paramLfoToPitch,
    paramAtToVcoMod,
    paramPortamento,
    paramPortamentoMode,
    paramTune,
    paramVoices,
    paramSpread,
    paramAge,
    paramNone
};

constexpr int numParameters = paramNone;

/** The string id of a parameter (also its display name); "invalid" for any index
    outside 0..41. */
const char* parameterIdString (int index) noexcept;

/** The framework id of a parameter: its string id with version hint 100, or "invalid"
    with version hint 0 for any index outside 0..41. */
juce::ParameterID parameterIdFor (int index);
