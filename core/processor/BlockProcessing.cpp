// The audio callback: tempo, parameters, tuning, MIDI with LATCH, the engine between events,
// then the output chain (drive, tilt, gain) and the game's sounds.
#include "core/processor/LatchFilter.h"
#include "core/processor/OmbrexAudioProcessor.h"

#include <cmath>

namespace
{
// Tempos outside this range are clamped; a missing or non-finite tempo keeps the last one.
constexpr double minimumTempo = 1.0;
// This bound also caps the LFO: the fastest synced division at 999 BPM is 8 × 999 / 60 = 133.2 Hz.
constexpr double maximumTempo = 999.0;

// The fastest synced division (8 cycles per quarter note) at the fastest accepted tempo.
constexpr float maximumLfoRate = 8.0f * (float) maximumTempo / 60.0f;
} // namespace

void OmbrexAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = buffer.getNumChannels();

    // Order matters here: hostTempo is read before updateLfoRate uses it to scale a synced rate.
    readHostTempo();
    takePendingMidiSettings();
    updateEngineParameters (false);
    retuneSoundingNotes();
    updateLfoRate();

    // Whatever the host passed in is discarded, so the output starts from silence.
    buffer.clear();

    // Sized in prepareToPlay; only a host that sends a longer block than it announced makes
    // this allocate on the audio thread.
    if (monoScratch.getNumSamples() < numSamples)
        monoScratch.setSize (1, numSamples);

    // Without any host channel the notes are still followed, but nothing is rendered.
    float* left = numChannels > 0 ? buffer.getWritePointer (0) : nullptr;
    // With a mono host, the right side goes to monoScratch. The engine and the output chain can
    // then always write a stereo pair, and runOutputChain folds it into the one channel.
    float* right = numChannels > 1 ? buffer.getWritePointer (1) : monoScratch.getWritePointer (0);

    // Activity is flagged from the host's raw MIDI, before the channel filter, so events the
    // filter later drops still count.
    if (! midi.isEmpty())
        midiActivity.store (true);

    processMidi.clear();
    // The channel filter applies only in the standalone app. A value of 0 lets every channel
    // through.
    const auto channelFilter = wrapperType == wrapperType_Standalone ? globalSettings.standaloneMidiChannel : 0;
    filterHostMidi (midi, processMidi, latchedNotes, latchEnabled.load(), channelFilter);
    // With the last argument true, notes played on the on-screen keyboard are merged into
    // processMidi here. They are added after filterHostMidi, so LATCH never sees them.
    keyboardState.processNextMidiBuffer (processMidi, 0, numSamples, true);

    if (left == nullptr)
    {
        // With no output channel, the events still reach mpeInstrument, so note tracking stays in
        // step. The render lambda skips drawing because left is null.
        renderBetweenEvents (nullptr, nullptr, numSamples);
        return;
    }

    renderBetweenEvents (left, right, numSamples);
    runOutputChain (left, right, numSamples, numChannels == 1);
    // Game sounds are added after the output chain, so drive, tilt and output gain do not touch
    // them. A mono output passes no right channel.
    gameAudio.renderGameSounds (left, numChannels > 1 ? right : nullptr, numSamples);
}

void OmbrexAudioProcessor::readHostTempo()
{
    // A missing playhead, position or tempo, or a non-finite or non-positive tempo, leaves
    // hostTempo as it was. A tempo of 1500 BPM becomes 999.
    if (auto* playHead = getPlayHead())
        if (const auto position = playHead->getPosition())
            if (const auto bpm = position->getBpm(); bpm.hasValue() && std::isfinite (*bpm) && *bpm > 0.0)
                hostTempo = juce::jlimit (minimumTempo, maximumTempo, *bpm);
}

void OmbrexAudioProcessor::retuneSoundingNotes()
{
    if (mtsClient == nullptr || ! mtsClient->hasMaster())
        return;

    for (int i = 0; i < mpeInstrument.getNumPlayingNotes(); ++i)
    {
        const auto note = mpeInstrument.getNote (i);
        if (! note.isValid())
            continue;

        // Each sounding note is retuned by its first note number. The tuning client is passed the
        // MIDI channel less one.
        engine.retuneNote (note.midiChannel, note.initialNote,
                           (float) mtsClient->noteToFrequency (note.initialNote, note.midiChannel - 1));
    }
}

void OmbrexAudioProcessor::updateLfoRate()
{
    if (lfoRateParameter == nullptr)
        return;

    auto rate = lfoRateParameter->getCurrentRate();
    // A synced rate is multiplied by beats per second: a value of 2 at 120 BPM gives 2 × 2 = 4.
    if (lfoRateParameter->synced)
        rate *= (float) (hostTempo / 60.0);

    // A non-finite rate becomes 0. Any other rate is clamped to 0 to 133.2.
    engine.setLfoRate (std::isfinite (rate) ? juce::jlimit (0.0f, maximumLfoRate, rate) : 0.0f);
}

void OmbrexAudioProcessor::renderBetweenEvents (float* left, float* right, int numSamples)
{
    const auto render = [&] (int from, int to)
    {
        if (left != nullptr && to > from)
            engine.renderBlock (left + from, right + from, to - from);
    };

    int rendered = 0;

    for (const auto event : processMidi)
    {
        // Positions are clamped into the block. Events that share a position render nothing
        // between them, because position must exceed rendered before any audio is produced.
        const auto position = juce::jlimit (0, numSamples, event.samplePosition);
        if (position > rendered)
        {
            render (rendered, position);
            rendered = position;
        }

        // All notes off and all sound off bypass mpeInstrument: the engine and the note tracking
        // are both cleared directly.
        if (isAllNotesOrSoundOff (event.data, event.numBytes))
        {
            engine.allNotesOff();
            mpeInstrument.releaseAllNotes();
        }
        else
        {
            // All other events go to mpeInstrument. Its listener, this processor (registered in
            // the constructor), turns them into engine calls at the right sample.
            mpeInstrument.processNextMidiEvent (event.getMessage());
        }
    }

    // This renders the tail after the last event, or the whole block when there were no events.
    render (rendered, numSamples);
}

void OmbrexAudioProcessor::runOutputChain (float* left, float* right, int numSamples, bool monoOutput)
{
    // The drive stage runs while drive is on or its amount is still ramping, so switching drive
    // off fades out instead of cutting. postGain only advances inside this loop.
    if (driveOn || driveAmount.isSmoothing())
    {
        for (int i = 0; i < numSamples; ++i)
        {
            distortion.setDrive (driveAmount.getNextValue());
            const auto gain = postGain.getNextValue();
            left[i] = distortion.processSample (left[i]) * gain;
            right[i] = distortion.processSample (right[i]) * gain;
        }
    }

    if (tiltOn)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            left[i] = tiltLeft.processSample (left[i]);
            right[i] = tiltRight.processSample (right[i]);
        }
    }

    if (monoOutput)
    {
        // Mono output is the average of both sides, times the output gain.
        for (int i = 0; i < numSamples; ++i)
            left[i] = (right[i] + left[i]) * 0.5f * outputGain.getNextValue();
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto gain = outputGain.getNextValue();
            left[i] *= gain;
            right[i] *= gain;
        }
    }
}
