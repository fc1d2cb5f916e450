// Every shipped preset, played through the real processor: a short phrase of single notes and
// a chord must come out finite, audible and below 0 dBFS on both channels.
#include "core/presetfiles/FactoryPresetInstaller.h"
#include "tests/core/processor/ProcessorHarness.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ombrex::test;

namespace
{
// Measures running over the whole phrase. finite turns false at the first non-finite block, peak
// keeps the largest peakOf over every channel and block, and rms covers every sample of every
// channel.
struct PhraseLevels
{
    bool finite = true;
    float peak = 0.0f;
    double rms = 0.0;
};

/** Two single notes, then a three-note chord, then the release; 4 s at 44.1 kHz. */
PhraseLevels playPhrase (ProcessorHarness& harness)
{
    // 441 samples at 44.1 kHz make 10 ms per block, so the block numbers below count tens of
    // milliseconds.
    const int blockSize = 441;
    struct Event { int block; bool on; int note; };
    // Events are placed at sample 0 of their block. Note 48 sounds from 0 to 250 ms and note 55
    // from 300 to 550 ms; the chord is held from 600 ms to 2 s, which leaves 2 s for release
    // tails.
    const Event events[] = {
        { 0, true, 48 }, { 25, false, 48 },
        { 30, true, 55 }, { 55, false, 55 },
        { 60, true, 60 }, { 60, true, 64 }, { 60, true, 67 },
        { 200, false, 60 }, { 200, false, 64 }, { 200, false, 67 },
    };

    PhraseLevels levels;
    double sumOfSquares = 0.0;
    int samples = 0;

    for (int block = 0; block < 400; ++block)
    {
        juce::MidiBuffer midi;
        for (const auto& e : events)
            if (e.block == block)
                midi.addEvent (e.on ? juce::MidiMessage::noteOn (1, e.note, (juce::uint8) 100)
                                    : juce::MidiMessage::noteOff (1, e.note), 0);

        const auto buffer = harness.processBlock (blockSize, midi);
        // Once a block has a non-finite sample, the flag stays false for the rest of the phrase.
        levels.finite = levels.finite && allFinite (buffer);

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        {
            levels.peak = std::max (levels.peak, peakOf (buffer.getReadPointer (channel), blockSize));

            for (int i = 0; i < blockSize; ++i)
                sumOfSquares += (double) buffer.getSample (channel, i) * buffer.getSample (channel, i);
        }

        // Counted per channel as well, so the mean below divides the sum of squares by every
        // sample that went into it.
        samples += blockSize * buffer.getNumChannels();
    }

    levels.rms = std::sqrt (sumOfSquares / samples);
    return levels;
}

TEST (FactoryPresetRender, EveryPresetIsFiniteAudibleAndBelowFullScale)
{
    const auto presets = juce::File (juce::String (ombrex::test::makeTempFolder ("render"))).getChildFile ("Presets");
    installFactoryPresets (presets);

    auto files = presets.findChildFiles (juce::File::findFiles, true, "*.vlpreset");
    files.sort();
    // 100 factory presets plus the user default.
    ASSERT_EQ (files.size(), 101);

    for (const auto& file : files)
    {
        const auto name = file.getRelativePathFrom (presets);
        SCOPED_TRACE (name.toStdString());

        // A new harness for each preset, so voices and tails from one preset cannot sound in the
        // next.
        ProcessorHarness harness (44100.0, 441);
        ASSERT_TRUE (harness.processor.loadPresetFile (file, 0));

        const auto levels = playPhrase (harness);

        EXPECT_TRUE (levels.finite);
        EXPECT_LT (levels.peak, 1.0f);
        // The lower bounds on peak and RMS reject presets that stay silent or nearly so through
        // the phrase.
        EXPECT_GT (levels.peak, 0.05f);
        EXPECT_GT (levels.rms, 0.003);

        // Setting this environment variable prints each preset's peak and RMS to standard output.
        if (std::getenv ("OMBREX_PRINT_PRESET_LEVELS") != nullptr)
            std::printf ("%-50s peak %6.3f  rms %6.4f\n", name.toRawUTF8(), levels.peak, levels.rms);
    }
}
} // namespace
