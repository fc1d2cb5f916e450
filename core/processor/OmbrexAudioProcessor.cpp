#include "core/processor/OmbrexAudioProcessor.h"

#include "core/presetfiles/FactoryPresetInstaller.h"
#include "core/globals/GlobalSettingsFile.h"
#include "core/parameters/ParameterLayout.h"
#include "core/presetfiles/PresetsFolder.h"
#include "core/processor/EditorFactory.h"
#include "engine/dsp/vldsp_math.h"
#include "platform/midi/TimeOrderedMidi.h"

#include <cmath>
#include <limits>

namespace
{
constexpr auto defaultUserPreset = "User/Default.vlpreset";

// Single precision on purpose: 0.01f is 0.0099999998 s, so a ramp is one sample short of an
// exact 10 ms (440 samples at 44.1 kHz, 479 at 48 kHz), the lengths the instrument's output
// is defined with.
constexpr double smoothingRampSeconds = (double) 0.01f;

// The rate the engine and the tilt stage run at until a host prepares a usable one.
constexpr double fallbackSampleRate = 44100.0;

// The smallest size of the mono work channel, so that short blocks never resize it.
constexpr int minimumScratchSamples = 64;

// The signal blocks' rule, checked in double first so that the conversion is always defined.
bool isUsableSampleRate (double sampleRate) noexcept
{
    return std::isfinite (sampleRate) && std::abs (sampleRate) <= std::numeric_limits<float>::max()
           && vldsp::isUsableSampleRate ((float) sampleRate);
}
} // namespace

int OmbrexAudioProcessor::smoothingRampLength (double sampleRate) noexcept
{
    if (! isUsableSampleRate (sampleRate))
        return 0;

    const auto length = std::floor (sampleRate * smoothingRampSeconds);
    return (int) std::min (length, (double) std::numeric_limits<int>::max());
}

OmbrexAudioProcessor::OmbrexAudioProcessor()
    : vl_AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      valueTreeState (*this, &undoManager, "Parameters", buildParameterLayout())
{
    engine.resetVoiceAllocation();

    const auto rampLength = smoothingRampLength (fallbackSampleRate);
    outputGain.start (rampLength, 0.0f);
    driveAmount.start (rampLength, 0.0f);
    postGain.start (rampLength, 0.0f);

    lfoRateParameter = dynamic_cast<vl::SyncedFrequencyParameter*> (
        valueTreeState.getParameter (parameterIdString (paramLfoRate)));

    stateTag = "OmbrexSettings";
    currentPresetName = "- Init -";
    factoryContentUrl = juce::URL (OMBREX_FACTORY_CONTENT_URL);
    factoryContentSha256 = OMBREX_FACTORY_CONTENT_SHA256;

    presetsFolder = presetsRootFolder();
    installFactoryPresetsIfMissing (presetsFolder);

    loadPresetFile (presetsFolder.getChildFile (defaultUserPreset), 0);

    const auto globalsFile = globalsFileFor (presetsFolder);
    if (globalsFile.existsAsFile())
        readGlobalSettings (globalsFile, globalSettings);
    else
        writeGlobalsFile();

    scanPresetFolder (presetsFolder);

    mpeInstrument.addListener (this);
    applyMidiSettings();

    mtsClient = std::make_unique<vl::mts::MtsClient>();
}

OmbrexAudioProcessor::~OmbrexAudioProcessor()
{
    mtsClient.reset();
    mpeInstrument.removeListener (this);
}

const juce::String OmbrexAudioProcessor::getName() const { return "Ombrex"; }

juce::AudioProcessorEditor* OmbrexAudioProcessor::createEditor() { return createOmbrexEditor (*this, valueTreeState); }

bool OmbrexAudioProcessor::hasEditor() const { return true; }

bool OmbrexAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}

void OmbrexAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // A host that reports no usable rate still gets a running instance: the engine and the
    // tilt stage keep a sane rate, the ramps jump, and the game's sounds fall back to 48 kHz.
    const auto usableRate = isUsableSampleRate (sampleRate);
    const auto engineRate = usableRate ? sampleRate : fallbackSampleRate;

    engine.setSampleRate ((float) engineRate);

    const auto rampLength = smoothingRampLength (sampleRate);
    outputGain.start (rampLength, outputGain.getTargetValue());

    for (auto* tilt : { &tiltLeft, &tiltRight })
    {
        tilt->setSampleRate ((float) engineRate);
        tilt->reset();
    }

    driveAmount.start (rampLength, driveAmount.getTargetValue());
    postGain.start (rampLength, postGain.getTargetValue());

    const auto scratchSize = std::max (minimumScratchSamples, maximumExpectedSamplesPerBlock);
    if (monoScratch.getNumChannels() != 1 || monoScratch.getNumSamples() != scratchSize)
        monoScratch.setSize (1, scratchSize);

    // Grows only, so a prepared buffer is kept; room for a flood of events in one block.
    processMidi.ensureSize (vl::midi::reservedBlockBytes);

    gameAudio.prepareGameAudio (usableRate ? sampleRate : 0.0);

    // Every (channel, note) pair at most once: LATCH never allocates on the audio thread.
    if (latchedNotes.capacity() < 16 * 128)
        latchedNotes.reserve (16 * 128);

    updateEngineParameters (true);
}

void OmbrexAudioProcessor::writeGlobalsFile()
{
    writeGlobalSettings (globalsFileFor (presetsFolder), globalSettings);
}
