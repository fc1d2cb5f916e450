// The road from the 42 host parameters into the engine and the output chain.
#include "core/processor/OmbrexAudioProcessor.h"

#include <cmath>

namespace
{
// A choice or range index; the value has already been clamped into the parameter's range.
int indexOf (float value) noexcept { return (int) value; }

// A percentage as a fraction: 50 becomes 0.5 and 100 becomes 1.
float percent (float value) noexcept { return 0.01f * value; }

// Milliseconds as seconds: 250 becomes 0.25.
float seconds (float milliseconds) noexcept { return 0.001f * milliseconds; }
} // namespace

// Caches, for each parameter index, the tree's atomic value pointer with its real-world range and
// default; getDefaultValue is normalised, so it is converted back through the parameter's own
// range. An id the tree does not know leaves a null pointer, which updateEngineParameters skips,
// and leaves its range and default at zero.
void OmbrexAudioProcessor::resolveParameterValues()
{
    for (int i = 0; i < numParameters; ++i)
    {
        const auto* id = parameterIdString (i);
        parameterValues[(size_t) i] = valueTreeState.getRawParameterValue (id);

        if (auto* parameter = valueTreeState.getParameter (id))
        {
            const auto& range = parameter->getNormalisableRange();
            parameterRanges[(size_t) i] = { range.start, range.end };
            parameterDefaults[(size_t) i] = parameter->convertFrom0to1 (parameter->getDefaultValue());
        }
    }

    parametersResolved = true;
}

void OmbrexAudioProcessor::updateEngineParameters (bool force)
{
    if (! parametersResolved)
    {
        resolveParameterValues();
        // appliedValues start at zero, so without forcing on this first pass a parameter whose
        // value is 0 would never reach the engine.
        force = true;
    }

    for (int i = 0; i < numParameters; ++i)
    {
        const auto* raw = parameterValues[(size_t) i];
        if (raw == nullptr)
            continue;

        // Sanitised before the comparison, so a value that stays NaN or out of range is applied
        // once, as its replacement, and then costs nothing.
        auto value = raw->load (std::memory_order_relaxed);
        if (! std::isfinite (value))
            value = parameterDefaults[(size_t) i];
        // For a range of 0 to 100, 130 becomes 100, and a NaN becomes the default before the clip.
        value = parameterRanges[(size_t) i].clipValue (value);

        // Only exact changes count, and the stored value is the sanitised one, so the next
        // comparison is against what was actually applied.
        if (! force && value == appliedValues[(size_t) i])
            continue;

        appliedValues[(size_t) i] = value;
        applyParameter (i, value);
    }
}

void OmbrexAudioProcessor::applyParameter (int index, float v)
{
    switch (index)
    {
        case paramVolume:
            // The volume sets a ramp's target, so a change glides in rather than stepping.
            outputGain.setTargetValue (v);
            break;

        case paramPostDist:
            // Below 0.01 the drive stage is off. The drive factor is 2^(0.03 v) / 2, so 0 gives
            // 0.5 and 100 gives 2^3 / 2 = 4. The gain after it falls by 0.18 dB per unit, as
            // 10^(-0.009 v), so 100 gives -18 dB, about 0.126.
            driveOn = v > 0.01f;
            driveAmount.setTargetValue (std::pow (2.0f, 0.03f * v) * 0.5f);
            postGain.setTargetValue (std::pow (10.0f, v * -0.18f * 0.05f));
            break;

        case paramTilt:
        {
            // The tilt maps v onto 0 to 1 around 0.5: -100 gives 0, 0 gives 0.5 and 100 gives 1.
            // Both channels get the same value.
            tiltOn = std::abs (v) > 0.01f;
            const auto tilt = (0.01f * v + 1.0f) * 0.5f;
            tiltLeft.setTilt (tilt);
            tiltRight.setTilt (tilt);
            break;
        }

        // indexOf truncates toward zero, so a clamped 2.7 selects index 2.
        case paramRange:         engine.setOctave (indexOf (v)); break;
        case paramPulseWidth:    engine.setPulseWidth (percent (v)); break;
        case paramPwmSource:     engine.setPwmSource (indexOf (v)); break;
        case paramSawLevel:      engine.setSawLevel (percent (v)); break;
        case paramPulseLevel:    engine.setPulseLevel (percent (v)); break;
        case paramSubLevel:      engine.setSubLevel (percent (v)); break;
        case paramSubType:       engine.setSubType (indexOf (v)); break;
        case paramNoiseLevel:    engine.setNoiseLevel (percent (v)); break;
        // This uses the same exponential as the drive: 0 gives unity gain and 100 gives 8.
        case paramPreFilterSat:  engine.setPreFilterGain (std::pow (2.0f, 0.03f * v)); break;
        case paramCutoff:        engine.setCutoff (v); break;
        case paramResonance:     engine.setResonance (percent (v)); break;
        case paramFilterDrive:   engine.setFilterDrive (percent (v)); break;
        case paramEnvToCutoff:   engine.setEnvToCutoff (percent (v)); break;
        case paramLfoToCutoff:   engine.setLfoToCutoff (percent (v)); break;
        case paramAtToVcfMod:    engine.setAtToCutoffMod (percent (v)); break;
        case paramKeyTracking:   engine.setKeyTracking (percent (v)); break;
        case paramVelToVcf:      engine.setVelToCutoff (percent (v)); break;
        case paramAtToVcfFreq:   engine.setAtToCutoff (percent (v)); break;
        case paramAttack:        engine.setAttack (seconds (v)); break;
        case paramDecay:         engine.setDecay (seconds (v)); break;
        case paramSustain:       engine.setSustain (percent (v)); break;
        case paramRelease:       engine.setRelease (seconds (v)); break;
        case paramVcaMode:       engine.setVcaMode (indexOf (v)); break;
        case paramVelToVca:      engine.setVelToVca (percent (v)); break;
        case paramTriggerMode:   engine.setTriggerMode (indexOf (v)); break;
        case paramLfoRate:       break; // read as a rate every block, see updateLfoRate
        case paramAtToLfoRate:   engine.setAtToLfoRate (percent (v)); break;

        case paramLfoSync:
            // With no synced rate parameter set, the sync switch changes nothing here.
            if (lfoRateParameter != nullptr)
                lfoRateParameter->setSynced (v > 0.5f);
            break;

        case paramLfoRetrig:     engine.setLfoRetrigger (v > 0.5f); break;
        case paramLfoDelay:      engine.setLfoDelay (seconds (v)); break;
        case paramLfoShape:      engine.setLfoShape (indexOf (v)); break;
        case paramLfoToPitch:    engine.setLfoToPitch (percent (v)); break;
        case paramAtToVcoMod:    engine.setAtToPitchMod (percent (v)); break;
        case paramPortamento:    engine.setGlideTime (seconds (v)); break;
        case paramPortamentoMode: engine.setPortamentoMode (indexOf (v)); break;
        case paramTune:          engine.setTune (v); break;
        // The voice switch chooses between eight voices and one, split at 0.5.
        case paramVoices:        engine.setVoiceCount (v > 0.5f ? 8 : 1); break;
        case paramSpread:        engine.setSpread (percent (v)); break;
        case paramAge:           engine.setAge (percent (v)); break;
        // Any index without a case leaves the engine and the output chain unchanged.
        default:                 break;
    }
}
