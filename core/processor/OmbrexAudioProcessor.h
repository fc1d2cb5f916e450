#pragma once

#include "core/expression/MpeNoteTracker.h"
#include "core/globals/GlobalSettings.h"
#include "core/processor/LatchFilter.h"
#include "core/processor/StartableRamp.h"
#include "core/parameters/ParameterIDs.h"
#include "core/parameters/SyncedParameter.h"
#include "core/processor/vl_AudioProcessor.h"
#include "engine/Rozoz101.h"
#include "engine/WraithGameAudio.h"
#include "engine/dsp/vldsp_distort_parabolic.h"
#include "engine/dsp/vldsp_tilting_eq.h"
#include "platform/clap/ProcessorCapabilities.h"
#include "platform/mts/MtsClient.h"

#include <array>
#include <atomic>
#include <memory>

/** One Ombrex instance: the synthesizer engine with its output chain, the 42 host
    parameters, the MIDI handling (latch, MPE, microtuning), the settings document and the
    host program list over the presets folder. */
class OmbrexAudioProcessor : public vl_AudioProcessor,
                             private juce::AudioProcessorValueTreeState::Listener,
                             public vl::clap::ProcessorCapabilities,
                             private juce::MPEInstrument::Listener
{
public:
    OmbrexAudioProcessor();
    ~OmbrexAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Settings document (tag `stateTag`, "PresetName", "Version", "Parameters").
    void loadStateFromXml (const juce::XmlElement* element, const juce::var& context) override;
    void saveStateToXml (juce::XmlElement& element, const juce::var& context) override;

    //==============================================================================
    // CLAP capabilities: remote-control pages, state loads that can fail, and preset load.
    bool supportsRemoteControls() const override { return true; }
    uint32_t remoteControlsPageCount() const override;
    bool remoteControlsPageFill (uint32_t pageIndex,
                                 juce::String& sectionName,
                                 uint32_t& pageId,
                                 juce::String& pageName,
                                 std::array<juce::AudioProcessorParameter*, 8>& parameters) override;
    bool supportsStateLoadResult() const override { return true; }
    /** The host state's part of setStateInformation: true when a settings document was
        applied. The editor size is taken from any state that parses, as setStateInformation
        always has. */
    bool stateLoadFromMemory (const void* data, int sizeInBytes) override;
    bool supportsPresetLoad() const override { return true; }
    bool presetLoadFromLocation (uint32_t locationKind, const char* location, const char* loadKey) override;

    //==============================================================================
    /** Applies the MIDI settings of `globalSettings` (MPE mode, pressure smoothing);
        the engine sees them at the start of the next block. Message thread. Virtual so that
        a test can count how often the editor applies them. */
    virtual void applyMidiSettings();

    /** The bend of a note in semitones, with the pitch-bend override when it is on. */
    float computePitchBendSemitones (const juce::MPENote& note) const;

    /** Writes `globalSettings` to the globals file beside the presets folder. */
    void writeGlobalsFile();

    /** Pushes the parameter values that changed since the last call (all of them when
        forced) into the engine and the output chain. */
    void updateEngineParameters (bool force);

    /** The length in samples of the gain and drive ramps at a sample rate: 10 ms, taken from
        the single-precision 0.01 (so 440 samples at 44100 Hz); 0 for an unusable rate. */
    static int smoothingRampLength (double sampleRate) noexcept;

    //==============================================================================
    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState valueTreeState;
    juce::File presetsFolder;
    GlobalSettings globalSettings;
    std::atomic<bool> midiActivity { false };
    juce::MidiKeyboardState keyboardState;
    WraithGameAudio gameAudio;
    std::atomic<bool> latchEnabled { false };
    vl::expression::MpeNoteTracker mpeInstrument;
    std::unique_ptr<vl::mts::MtsClient> mtsClient;

    vl::Rozoz101 engine;

private:
    // juce::AudioProcessorValueTreeState::Listener: the processor is registered with no tree.
    void parameterChanged (const juce::String&, float) override {}

    // juce::MPEInstrument::Listener, told by mpeInstrument
    void noteAdded (juce::MPENote note) override;
    void notePressureChanged (juce::MPENote note) override;
    void notePitchbendChanged (juce::MPENote note) override;
    void noteReleased (juce::MPENote note) override;

    /** Audio thread, at the start of every block: hands the MIDI settings that
        applyMidiSettings published on the message thread to the engine. */
    void takePendingMidiSettings();

    // The MIDI settings as applyMidiSettings published them (ProcessorNoteExpression.cpp).
    std::atomic<bool> midiSettingsPending { false };
    std::atomic<bool> pendingMpeMode { false };
    std::atomic<bool> pendingPressureSmoothing { false };
    std::atomic<float> pendingPressureAttack { 0.05f };
    std::atomic<float> pendingPressureRelease { 0.05f };
    std::atomic<bool> pitchBendOverride { false };
    std::atomic<int> pitchBendOverrideRange { 48 };

    juce::MidiBuffer processMidi;
    LatchedNoteList latchedNotes;

    StartableRamp outputGain;
    juce::AudioBuffer<float> monoScratch;
    vldsp_distort_parabolic distortion;
    vldsp_tilting_eq tiltLeft, tiltRight;
    StartableRamp driveAmount, postGain;
    bool driveOn = false;
    bool tiltOn = false;
    vl::SyncedFrequencyParameter* lfoRateParameter = nullptr;
    double hostTempo = 120.0;

    std::array<std::atomic<float>*, numParameters> parameterValues {};
    std::array<float, numParameters> appliedValues {};
    bool parametersResolved = false;
    // Each parameter's range and default, taken when the values are resolved: a value outside
    // the range is clamped and a non-finite one replaced by the default before it is applied.
    std::array<juce::Range<float>, numParameters> parameterRanges {};
    std::array<float, numParameters> parameterDefaults {};

    void resolveParameterValues();
    void applyParameter (int index, float value);

    // Steps of the block function (BlockProcessing.cpp).
    void readHostTempo();
    void retuneSoundingNotes();
    void updateLfoRate();
    void renderBetweenEvents (float* left, float* right, int numSamples);
    void runOutputChain (float* left, float* right, int numSamples, bool monoOutput);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OmbrexAudioProcessor)
};
