// process(): events into the block's MIDI, output buffers of every shape, long blocks and
// the host transport.
#include "tests/platform/clap/ClapFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>

using namespace ombrex::test;

namespace
{
// Largest absolute sample in a channel; the tests use it to tell sound from silence.
float peak (const std::vector<float>& channel)
{
    float p = 0.0f;
    for (auto s : channel)
        p = std::max (p, std::abs (s));
    return p;
}
} // namespace

TEST (PluginAdapterProcess, EventsBecomeOneMidiBufferWithClampedOffsets)
{
    FakeHost host;
    auto instance = Instance::make (host);
    instance->start (48000.0, 128);

    EventList events;
    // Velocity 1.0 becomes MIDI velocity 127, as checked below.
    events.noteOn (5, 60, 1.0);
    // 0xb0 is a controller status, which the block receives as a controller message at offset 20.
    events.midi (20, 0xb0, 1, 64);
    events.noteOff (40, 60);
    // The block has 128 frames, so time 500 clamps to sample 127, the last one.
    events.noteOn (500, 62); // beyond the block: clamped onto its last sample
    instance->process (128, &events);

    const auto& midi = instance->processor().blocks.back().midi;
    ASSERT_EQ (midi.size(), 4u);
    EXPECT_EQ (midi[0].first, 5);
    EXPECT_TRUE (midi[0].second.isNoteOn());
    EXPECT_EQ (midi[0].second.getNoteNumber(), 60);
    EXPECT_EQ (midi[0].second.getVelocity(), 127);
    EXPECT_EQ (midi[1].first, 20);
    EXPECT_TRUE (midi[1].second.isController());
    EXPECT_EQ (midi[2].first, 40);
    EXPECT_TRUE (midi[2].second.isNoteOff());
    EXPECT_EQ (midi[3].first, 127);
    EXPECT_EQ (midi[3].second.getNoteNumber(), 62);
}

TEST (PluginAdapterProcess, RendersIntoEveryShapeOfOutputBuffer)
{
    struct Case
    {
        const char* name;
        int hostChannels;
        int processorChannels;
    };

    // "no output at all" still renders two channels into scratch and drops them; with four host
    // channels the processor renders two and the extra ones are cleared.
    const Case cases[] = {
        { "stereo", 2, 2 },
        { "mono", 1, 1 },
        { "no output at all", 0, 2 }, // rendered into scratch and dropped
        { "more channels than ours", 4, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FakeHost host;
        auto instance = Instance::make (host);
        instance->start (48000.0, 256);
        EventList events;
        events.noteOn (0, 69);
        ASSERT_EQ (instance->process (256, &events, nullptr, c.hostChannels), CLAP_PROCESS_CONTINUE);
        // The processor renders 2 channels whenever the host offers 0, 2 or 4, and 1 only in the
        // mono case.
        EXPECT_EQ (instance->processor().blocks.back().numChannels, c.processorChannels);

        for (int channel = 0; channel < c.hostChannels; ++channel)
        {
            const auto& samples = instance->outputs[(size_t) channel];
            // Note 69 fills the first two channels; any channel beyond them must read as zero, not
            // whatever was in the buffer before.
            if (channel < 2)
                EXPECT_GT (peak (samples), 0.3f) << channel;
            else
                EXPECT_EQ (peak (samples), 0.0f) << channel; // cleared, not garbage
        }
    }
}

TEST (PluginAdapterProcess, NullChannelPointersAndBuffersAreSurvived)
{
    FakeHost host;
    auto instance = Instance::make (host);
    instance->start (48000.0, 64);

    // The left channel starts at 9 so that a 0 afterwards proves the adapter wrote silence into
    // it, even though the right pointer is null.
    std::vector<float> left (64, 9.0f);
    float* pointers[2] = { left.data(), nullptr };
    clap_audio_buffer_t buffer {};
    buffer.data32 = pointers;
    buffer.channel_count = 2;
    clap_process_t p {};
    p.frames_count = 64;
    p.audio_outputs = &buffer;
    p.audio_outputs_count = 1;
    EXPECT_EQ (instance->plugin->process (instance->plugin, &p), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ (left[0], 0.0f);

    // A null channel array with a count of two still returns CONTINUE.
    buffer.data32 = nullptr;
    EXPECT_EQ (instance->plugin->process (instance->plugin, &p), CLAP_PROCESS_CONTINUE);

    p.audio_outputs = nullptr;
    p.frames_count = 0;
    EXPECT_EQ (instance->plugin->process (instance->plugin, &p), CLAP_PROCESS_CONTINUE);
    // Two blocks came from the first two calls; the zero-frame call renders no block.
    EXPECT_EQ (instance->processor().blocks.size(), 2u); // no block for 0 frames
}

TEST (PluginAdapterProcess, BlocksLongerThanTheMaximumAreRenderedInPieces)
{
    FakeHost host;
    auto instance = Instance::make (host);
    instance->start (48000.0, 64);

    // 200 frames at most 64 at a time: pieces of 64, 64, 64 and 8. Each event lands in the
    // piece holding its time, at its time less the piece's start.
    const struct
    {
        uint32_t time;
        size_t piece;
        int offset;
    } cases[] = {
        { 10, 0, 10 },
        { 63, 0, 63 },  // a piece's last sample
        { 64, 1, 0 },   // on a boundary: the next piece's first sample
        { 128, 2, 0 },
        { 150, 2, 22 },
        { 199, 3, 7 },  // the block's last sample, in the short last piece
        { 500, 3, 7 },  // beyond the block: clamped onto its last sample
    };

    EventList events;
    // Each case gets its own note number, 40 plus its index, so the search below can find where it
    // landed.
    for (size_t i = 0; i < std::size (cases); ++i)
        events.noteOn (cases[i].time, (int16_t) (40 + i));
    testing::internal::CaptureStderr();
    instance->process (200, &events);
    instance->plugin->on_main_thread (instance->plugin);
    // The warning about the oversized block reaches stderr only after on_main_thread runs.
    EXPECT_NE (testing::internal::GetCapturedStderr().find ("block longer than the maximum"), std::string::npos);

    const auto& blocks = instance->processor().blocks;
    // 200 frames at most 64 at a time gives four pieces: 64, 64, 64 and 8.
    ASSERT_EQ (blocks.size(), 4u);
    EXPECT_EQ (blocks[0].numSamples, 64);
    EXPECT_EQ (blocks[3].numSamples, 8);

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        std::string landed = "nowhere";
        // Scans every piece for the case's note; "nowhere" stays if the event was lost.
        for (size_t piece = 0; piece < blocks.size(); ++piece)
            for (const auto& [offset, message] : blocks[piece].midi)
                if (message.getNoteNumber() == (int) (40 + i))
                    landed = "piece " + std::to_string (piece) + " at " + std::to_string (offset);
        EXPECT_EQ (landed, "piece " + std::to_string (c.piece) + " at " + std::to_string (c.offset))
            << "event at " << c.time;
    }
    EXPECT_GT (peak (instance->outputs[0]), 0.3f);
}

TEST (PluginAdapterProcess, TheHostTransportIsTheProcessorsPlayHead)
{
    FakeHost host;
    auto instance = Instance::make (host);
    instance->start (48000.0, 64);

    clap_event_transport_t transport {};
    transport.header = { sizeof (transport), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0 };
    transport.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE | CLAP_TRANSPORT_HAS_SECONDS_TIMELINE
                      | CLAP_TRANSPORT_HAS_TIME_SIGNATURE | CLAP_TRANSPORT_IS_PLAYING;
    transport.tempo = 90.0;
    // Beat and second positions are fixed point, scaled by their CLAP factors, so 6 beats becomes
    // a PPQ position of 6.0.
    transport.song_pos_beats = 6 * CLAP_BEATTIME_FACTOR;
    transport.song_pos_seconds = 4 * CLAP_SECTIME_FACTOR;
    transport.bar_start = 4 * CLAP_BEATTIME_FACTOR;
    transport.bar_number = 1;
    transport.tsig_num = 3;
    transport.tsig_denom = 4;
    instance->process (64, nullptr, nullptr, 2, &transport);

    const auto& position = instance->processor().blocks.back().position;
    ASSERT_TRUE (position.hasValue());
    EXPECT_EQ (*position->getBpm(), 90.0);
    EXPECT_TRUE (position->getIsPlaying());
    EXPECT_EQ (*position->getPpqPosition(), 6.0);
    EXPECT_EQ (*position->getPpqPositionOfLastBarStart(), 4.0);
    EXPECT_EQ (*position->getTimeInSeconds(), 4.0);
    // 4 seconds at 48000 Hz is 192000 samples, so the sample time is derived from the seconds
    // timeline.
    EXPECT_EQ (*position->getTimeInSamples(), 192000);
    EXPECT_EQ (position->getTimeSignature()->numerator, 3);

    // Values that make no sense are left out rather than passed on.
    transport.tempo = std::nan ("");
    transport.tsig_denom = 0;
    instance->process (64, nullptr, nullptr, 2, &transport);
    const auto& broken = instance->processor().blocks.back().position;
    ASSERT_TRUE (broken.hasValue());
    EXPECT_FALSE (broken->getBpm().hasValue());
    EXPECT_FALSE (broken->getTimeSignature().hasValue());

    // A block without a transport event gives the processor no position at all.
    instance->process (64);
    EXPECT_FALSE (instance->processor().blocks.back().position.hasValue());
}
