// Construction, preparation and the processor's fixed answers.
#include "tests/support/AllocationCounter.h"
#include "tests/core/processor/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ombrex::test;

namespace
{
// Not-a-number and infinite rates stand for hosts that report no usable sample rate.
constexpr double nanRate = std::numeric_limits<double>::quiet_NaN();
constexpr double infiniteRate = std::numeric_limits<double>::infinity();

TEST (ProcessorConstruction, FixedAnswersAndStartingState)
{
    ProcessorHarness h;
    auto& p = h.processor;

    EXPECT_EQ (p.getName(), "Ombrex");
    EXPECT_TRUE (p.hasEditor()); // the window itself: tests/editor
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (p.stateTag, "OmbrexSettings");
    EXPECT_EQ (p.getTotalNumInputChannels(), 0);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_FALSE (p.latchEnabled.load());
    EXPECT_NE (p.mtsClient, nullptr);
    // After construction, the presets folder already holds a factory preset, and the globals file
    // sits one level up.
    EXPECT_TRUE (p.presetsFolder.getChildFile ("Factory/FX/Phenomenology.vlpreset").existsAsFile());
    EXPECT_TRUE (p.presetsFolder.getParentDirectory().getChildFile ("Ombrex_globals.txt").existsAsFile());
}

TEST (ProcessorConstruction, AcceptsMonoOrStereoMainOutputOnly)
{
    ProcessorHarness h;

    const struct
    {
        juce::AudioChannelSet output;
        bool accepted;
    } cases[] = {
        { juce::AudioChannelSet::mono(), true },
        { juce::AudioChannelSet::stereo(), true },
        { juce::AudioChannelSet::createLCR(), false },
        { juce::AudioChannelSet::quadraphonic(), false },
        { juce::AudioChannelSet::disabled(), false },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (c.output);
        // A stereo input is added to show that inputs are ignored and only the output set decides.
        layout.inputBuses.add (juce::AudioChannelSet::stereo()); // inputs are not looked at
        EXPECT_EQ (h.processor.isBusesLayoutSupported (layout), c.accepted) << c.output.getDescription();
    }
}

// The default user preset is applied only when it is a settings document.
TEST (ProcessorConstruction, LoadsTheDefaultUserPresetOnlyWhenItIsASettingsDocument)
{
    // A throwaway harness is built only to learn the presets folder; the default user preset is
    // found under it.
    const juce::File presets = [] { ProcessorHarness first; return first.processor.presetsFolder; }();
    const auto defaultPreset = presets.getChildFile ("User/Default.vlpreset");

    const struct
    {
        const char* name;
        const char* content; // null: no file
        const char* expectedName;
        float expectedCutoff;
    } cases[] = {
        { "missing", nullptr, "- Init -", 20000.0f },
        { "not XML", "not a document", "- Init -", 20000.0f },
        { "foreign tag",
          "<OtherSettings PresetName=\"X\"><Parameters><PARAM id=\"Cutoff\" value=\"500.0\"/></Parameters></OtherSettings>",
          "- Init -", 20000.0f },
        { "tag in lower case",
          "<ombrexsettings PresetName=\"Warm\" Version=\"65536\">"
          "<Parameters><PARAM id=\"Cutoff\" value=\"500.0\"/></Parameters></ombrexsettings>",
          "Warm", 500.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The file is removed before each case so that a file from the previous case cannot be
        // picked up; a null content leaves it missing.
        defaultPreset.deleteFile();
        if (c.content != nullptr)
        {
            ASSERT_TRUE (defaultPreset.replaceWithText (c.content));
        }

        // A new harness reads the default preset while it is being constructed. A missing file,
        // text that is not XML or a foreign root tag leaves the init preset with Cutoff at 20000,
        // while the settings tag in another case is accepted.
        ProcessorHarness h;
        EXPECT_EQ (h.processor.currentPresetName, c.expectedName);
        EXPECT_FLOAT_EQ (h.processor.valueTreeState.getRawParameterValue ("Cutoff")->load(), c.expectedCutoff);
    }
}

TEST (ProcessorConstruction, ReadsAnExistingGlobalsFileAndKeepsIt)
{
    // The globals file sits next to the presets folder, not inside it.
    const auto globals = [] { ProcessorHarness first; return first.processor.presetsFolder; }()
                             .getParentDirectory()
                             .getChildFile ("Ombrex_globals.txt");
    ASSERT_TRUE (
        globals.replaceWithText ("<OmbrexGlobals uiWidth=\"1400\" uiHeight=\"646\" toolTips=\"1\" panelColor=\"3\"/>"));

    // Constructed after the file is written, so the sizes and panel colour come from that file.
    ProcessorHarness h;
    EXPECT_EQ (h.processor.globalSettings.uiWidth, 1400);
    EXPECT_EQ (h.processor.globalSettings.uiHeight, 646);
    EXPECT_EQ (h.processor.globalSettings.panelColor, 3);
}

TEST (ProcessorPreparation, RampLengthIsTenMillisecondsInSinglePrecision)
{
    const struct
    {
        double rate;
        int samples;
    } cases[] = {
        { 44100.0, 440 }, { 48000.0, 479 }, { 96000.0, 959 }, { 22050.0, 220 },
        { 0.0, 0 }, { 0.5, 0 }, { -48000.0, 0 }, { nanRate, 0 }, { infiniteRate, 0 }, { 1.0e300, 0 },
        { 1.0e12, std::numeric_limits<int>::max() },
    };

    // The counts agree with truncating the rate times the float nearest 0.01: 48000 × 0.01f is
    // just under 480, so it gives 479. Rates that are zero, below one, negative, not finite or
    // 1e300 give 0, while 1e12 saturates to the largest int.
    for (const auto& c : cases)
        EXPECT_EQ (OmbrexAudioProcessor::smoothingRampLength (c.rate), c.samples) << c.rate;
}

// A host that reports no usable rate still gets finite, audible output; the ramps jump.
TEST (ProcessorPreparation, UnusableSampleRateKeepsTheInstanceRunning)
{
    for (const auto rate : { 0.0, 0.5, -44100.0, nanRate, infiniteRate, 1.0e300 })
    {
        SCOPED_TRACE (rate);
        // The harness prepares with the unusable rate; the engine then runs at 44100 and the
        // game-audio path at 48000.
        ProcessorHarness h (rate, 512);

        EXPECT_EQ (h.processor.engine.getSampleRate(), 44100.0f);
        EXPECT_EQ (h.processor.gameAudio.getSampleRate(), 48000.0f);

        // Note 69 is held for 4096 samples; the peak from sample 2048 on shows it still sounds in
        // the second half.
        const auto sounding = h.renderLeft (4096, noteOn (69));
        EXPECT_GT (peakOf (sounding, 2048), 0.01f);

        h.setParameter (paramVolume, 0.0f);
        // With a ramp of length 0, Volume 0 takes effect in the very next block, so every sample
        // is exactly zero.
        const auto block = h.processBlock (256);
        EXPECT_TRUE (allFinite (block));
        EXPECT_EQ (peakOf (block.getReadPointer (0), 256), 0.0f) << "a ramp of length 0 jumps to its target";
    }
}

TEST (ProcessorPreparation, MonoScratchHoldsAtLeastSixtyFourSamples)
{
    if (! allocationCountingAvailable())
        GTEST_SKIP() << "allocations cannot be counted in this build";

    for (const auto maximumBlock : { 16, 0, -5 })
    {
        SCOPED_TRACE (maximumBlock);
        // Each maximum block tried (16, 0 and -5) is below 64, so a 64-sample block with no
        // allocation shows the scratch channel holds at least 64 samples.
        ProcessorHarness h (48000.0, maximumBlock);
        // One mono block runs before counting, so the counted blocks are not the first the
        // processor sees.
        h.processBlock (16, {}, 1);

        // Single-channel buffers, so the processor takes the mono path that uses the scratch
        // channel.
        juce::AudioBuffer<float> block64 (1, 64), block65 (1, 65);
        juce::MidiBuffer none;

        std::size_t at64 = 0, at65 = 0;
        {
            // Each counter covers only its own processBlock call; the buffers are built outside
            // its scope.
            const ScopedAllocationCounter counter;
            h.processor.processBlock (block64, none);
            at64 = counter.count();
        }
        {
            const ScopedAllocationCounter counter;
            h.processor.processBlock (block65, none);
            at65 = counter.count();
        }

        EXPECT_EQ (at64, 0u);
        EXPECT_GT (at65, 0u) << "a longer block grows the scratch channel";
    }
}

TEST (ProcessorPreparation, PreparingAgainTakesTheNewRate)
{
    ProcessorHarness h (44100.0, 512);
    // Preparing a second time, with a larger block as well, must reach the engine, the voices and
    // the game-audio path; voice 0 stands for the voices.
    h.processor.prepareToPlay (96000.0, 1024);

    EXPECT_EQ (h.processor.engine.getSampleRate(), 96000.0f);
    EXPECT_EQ (h.processor.engine.getVoice (0).sampleRate, 96000.0f);
    EXPECT_EQ (h.processor.gameAudio.getSampleRate(), 96000.0f);
}
} // namespace
