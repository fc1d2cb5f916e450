/*
 * Builds the host parameter layout: eight groups whose parameters are added in NumericalParamID
 * order, each named by its table id. Every float parameter goes through makeFloatParameter, which
 * attaches a value-text function and its parser to a strict parameter. Choices and switches become
 * the strict choice and bool types, the volume becomes a cubic-taper AudioParameterGain, and the
 * LFO rate a synced frequency parameter. Time ranges use skewForCentre so that a chosen time sits
 * at mid-travel.
 */
#include "core/parameters/ParameterLayout.h"

#include "core/parameters/AudioParameterGain.h"
#include "core/parameters/ParameterIDs.h"
#include "core/parameters/ValueGrid.h"
#include "core/parameters/ValueText.h"

#include <cmath>

namespace
{
std::unique_ptr<juce::AudioParameterBool> makeSwitchParameter (int index)
{
    // Every switch starts off. Its display name is the table id.
    return std::make_unique<vl::StrictBoolParameter> (parameterIdFor (index), parameterIdString (index), false);
}

std::unique_ptr<juce::AudioParameterChoice> makeChoice (int index, const juce::StringArray& choices, int defaultIndex)
{
    // The name comes from the id table, so the host's display name is the same as the parameter
    // id.
    return makeChoiceParameter (parameterIdFor (index), parameterIdString (index), choices, defaultIndex);
}

std::unique_ptr<juce::AudioParameterFloat> makeGenericFloat (int index, juce::NormalisableRange<float> range,
                                                             float defaultValue,
                                                             std::function<juce::String (float, int)> valueText,
                                                             vl::ValueTextParser textToValue)
{
    // No unit label is passed, because the value-text function writes the unit itself.
    return makeFloatParameter (parameterIdFor (index), parameterIdString (index), range, defaultValue, {},
                               juce::AudioProcessorParameter::genericParameter, std::move (valueText), textToValue);
}

juce::NormalisableRange<float> centredRange (float minimum, float maximum, float centre)
{
    // An interval of 0 makes the range continuous. false keeps the skew one-sided, so the centre
    // maps to position 0.5 and nothing is mirrored around it.
    return { minimum, maximum, 0.0f, skewForCentre (minimum, maximum, centre), false };
}
} // namespace

std::unique_ptr<juce::AudioProcessorParameterGroup> makeParameterGroup (const juce::String& groupId,
                                                                         const juce::String& groupName)
{
    // "|" separates subgroup names when the host shows nested groups.
    return std::make_unique<juce::AudioProcessorParameterGroup> (groupId, groupName, "|");
}

float skewForCentre (float minimum, float maximum, float centre) noexcept
{
    // The centre must lie strictly between minimum and maximum for a finite positive skew.
    // Example, cutoff 10..20000 centred at 1000: 990/19990 ≈ 0.0495, ln ≈ -3.005, and ln 0.5 ≈
    // -0.693, giving a skew of about 0.231. A centre at the midpoint gives a skew of 1, which is a
    // linear range.
    return std::log (0.5f) / std::log ((centre - minimum) / (maximum - minimum));
}

std::unique_ptr<juce::AudioParameterFloat> makeFloatParameter (const juce::ParameterID& parameterID,
                                                               const juce::String& name,
                                                               juce::NormalisableRange<float> range,
                                                               float defaultValue,
                                                               const juce::String& label,
                                                               juce::AudioProcessorParameter::Category category,
                                                               std::function<juce::String (float, int)> valueText,
                                                               vl::ValueTextParser textToValue)
{
    // The label, the category and the value-text function all reach the parameter through the
    // framework's attributes. The function is moved into them.
    const auto attributes = juce::AudioParameterFloatAttributes()
                                .withLabel (label)
                                .withCategory (category)
                                .withStringFromValueFunction (std::move (valueText));

    // The range is wrapped by withValueGrid before the parameter stores it. The parser is a plain
    // function pointer kept by the parameter for its text readers.
    return std::make_unique<vl::StrictFloatParameter> (parameterID, name, vl::withValueGrid (range), defaultValue,
                                                       attributes, textToValue);
}

std::unique_ptr<juce::AudioParameterFloat> makePercentParameter (int index, const juce::String& name, float defaultValue)
{
    // The range 0..100 has interval 0 and skew 1, so it is linear and continuous. 50 % sits at
    // position 0.5.
    return makeFloatParameter (parameterIdFor (index), name, { 0.0f, 100.0f, 0.0f, 1.0f }, defaultValue, {},
                               juce::AudioProcessorParameter::genericParameter, formatPercent, parsePercent);
}

std::unique_ptr<juce::AudioParameterFloat> makeTimeParameter (int index, const juce::String& name,
                                                              float minimum, float maximum,
                                                              float defaultValue, float centre)
{
    // Example, decay 2..10000 centred at 300: 298/9998 ≈ 0.0298 gives a skew of about 0.197, so
    // 300 ms sits at mid-travel.
    return makeFloatParameter (parameterIdFor (index), name, centredRange (minimum, maximum, centre), defaultValue, {},
                               juce::AudioProcessorParameter::genericParameter, formatMilliseconds, parseMilliseconds);
}

std::unique_ptr<juce::AudioParameterChoice> makeChoiceParameter (const juce::ParameterID& parameterID,
                                                                 const juce::String& name,
                                                                 const juce::StringArray& choices,
                                                                 int defaultIndex)
{
    return std::make_unique<vl::StrictChoiceParameter> (parameterID, name, choices, defaultIndex);
}

std::unique_ptr<vl::SyncedFrequencyParameter> makeLfoRateParameter (const juce::ParameterID& parameterID,
                                                                    float minimum, float maximum, float skew)
{
    // The name is fixed as "LFO Rate", matching that index's entry in the id table.
    return std::make_unique<vl::SyncedFrequencyParameter> (parameterID, "LFO Rate", minimum, maximum, skew);
}

juce::AudioProcessorValueTreeState::ParameterLayout buildParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // These helpers name each parameter after its id string, so the ids and display names stay the
    // same.
    const auto percent = [] (int index, float defaultValue)
    {
        return makePercentParameter (index, parameterIdString (index), defaultValue);
    };
    const auto time = [] (int index, float minimum, float maximum, float defaultValue, float centre)
    {
        return makeTimeParameter (index, parameterIdString (index), minimum, maximum, defaultValue, centre);
    };

    auto output = makeParameterGroup ("output", "Output");
    // The maximum is 6 dB, a gain of about 1.995. The default is 0 dB, gain 1, which sits near
    // position (1/1.995)^(1/3) ≈ 0.794.
    output->addChild (std::make_unique<AudioParameterGain> (parameterIdFor (paramVolume), parameterIdString (paramVolume),
                                                            6.0f, 0.0f));
    output->addChild (percent (paramPostDist, 0.0f));
    // Tilt runs from -100 to 100, linear, so its default of 0 is position 0.5.
    output->addChild (makeGenericFloat (paramTilt, { -100.0f, 100.0f, 0.0f, 1.0f }, 0.0f, formatPercent, parsePercent));
    layout.add (std::move (output));

    auto vco = makeParameterGroup ("vco", "VCO");
    // Default index 1 is "8'".
    vco->addChild (makeChoice (paramRange, { "16'", "8'", "4'", "2'" }, 1));
    vco->addChild (percent (paramPulseWidth, 0.0f));
    vco->addChild (makeChoice (paramPwmSource, { "Manual", "LFO", "Env" }, 0));
    layout.add (std::move (vco));

    auto mixer = makeParameterGroup ("mixer", "Source Mixer");
    mixer->addChild (percent (paramSawLevel, 100.0f));
    mixer->addChild (percent (paramPulseLevel, 0.0f));
    mixer->addChild (percent (paramSubLevel, 0.0f));
    mixer->addChild (makeChoice (paramSubType, { "-1 Oct", "-2 Oct", "-2 Oct Pulse" }, 0));
    mixer->addChild (percent (paramNoiseLevel, 0.0f));
    mixer->addChild (percent (paramPreFilterSat, 0.0f));
    layout.add (std::move (mixer));

    auto vcf = makeParameterGroup ("vcf", "VCF");
    // The cutoff defaults to the top of its range, 20000 Hz, and its skew of about 0.231 puts 1000
    // Hz at mid-travel.
    vcf->addChild (makeGenericFloat (paramCutoff, centredRange (10.0f, 20000.0f, 1000.0f), 20000.0f, formatHertz,
                                     parseHertz));
    vcf->addChild (percent (paramResonance, 0.0f));
    vcf->addChild (percent (paramFilterDrive, 0.0f));
    vcf->addChild (percent (paramEnvToCutoff, 0.0f));
    vcf->addChild (percent (paramLfoToCutoff, 0.0f));
    vcf->addChild (percent (paramAtToVcfMod, 0.0f));
    vcf->addChild (percent (paramKeyTracking, 100.0f));
    vcf->addChild (percent (paramVelToVcf, 0.0f));
    vcf->addChild (percent (paramAtToVcfFreq, 0.0f));
    layout.add (std::move (vcf));

    auto env = makeParameterGroup ("env", "ENV");
    // Attack, 1.5..4000 centred at 100: 98.5/3998.5 ≈ 0.0246 gives a skew of about 0.187. Its
    // default of 1.5 ms is the range's start.
    env->addChild (time (paramAttack, 1.5f, 4000.0f, 1.5f, 100.0f));
    env->addChild (time (paramDecay, 2.0f, 10000.0f, 141.0f, 300.0f));
    env->addChild (percent (paramSustain, 80.0f));
    env->addChild (time (paramRelease, 2.0f, 10000.0f, 26.0f, 300.0f));
    layout.add (std::move (env));

    auto vca = makeParameterGroup ("vca", "VCA");
    vca->addChild (makeChoice (paramVcaMode, { "Env", "Gate" }, 0));
    vca->addChild (percent (paramVelToVca, 0.0f));
    // Default index 1 is "Gate+Trig".
    vca->addChild (makeChoice (paramTriggerMode, { "Gate", "Gate+Trig", "LFO" }, 1));
    layout.add (std::move (vca));

    auto lfo = makeParameterGroup ("lfo", "LFO");
    // Free rate runs from 0.1 to 30 Hz with a fixed skew of 0.3, not one derived from a centre.
    lfo->addChild (makeLfoRateParameter (parameterIdFor (paramLfoRate), 0.1f, 30.0f, 0.3f));
    lfo->addChild (percent (paramAtToLfoRate, 0.0f));
    lfo->addChild (makeSwitchParameter (paramLfoSync));
    lfo->addChild (makeSwitchParameter (paramLfoRetrig));
    // 0..4000 centred at 500 is a ratio of 0.125, giving a skew of 1/3. The default of 0 is
    // position 0.
    lfo->addChild (time (paramLfoDelay, 0.0f, 4000.0f, 0.0f, 500.0f));
    lfo->addChild (makeChoice (paramLfoShape, { "Triangle", "Square", "Random", "Noise" }, 0));
    lfo->addChild (percent (paramLfoToPitch, 0.0f));
    lfo->addChild (percent (paramAtToVcoMod, 0.0f));
    layout.add (std::move (lfo));

    auto keyboard = makeParameterGroup ("keyboard", "Keyboard");
    // 0..5000 centred at 500 is a ratio of 0.1, giving a skew of about 0.301.
    keyboard->addChild (time (paramPortamento, 0.0f, 5000.0f, 0.0f, 500.0f));
    // Default index 1 is "Auto".
    keyboard->addChild (makeChoice (paramPortamentoMode, { "Off", "Auto", "On" }, 1));
    // Tune runs from -50 to 50, linear, shown and read in cents. Its default of 0 is position 0.5.
    keyboard->addChild (makeGenericFloat (paramTune, { -50.0f, 50.0f, 0.0f, 1.0f }, 0.0f, formatCents, parseCents));
    keyboard->addChild (makeChoice (paramVoices, { "Mono", "Poly" }, 0));
    keyboard->addChild (percent (paramSpread, 0.0f));
    keyboard->addChild (percent (paramAge, 0.0f));
    layout.add (std::move (keyboard));

    return layout;
}
