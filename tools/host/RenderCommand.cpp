/*
 * Renders the plug-in offline. runRender opens the library once, then renderOnce creates,
 * activates and drives each requested instance block by block, feeding it scheduled note and
 * parameter events and a fixed 120 BPM 4/4 transport. Each instance's main output port is
 * collected into one shared channel set, and each new instance resets that set, so only the last
 * instance's audio reaches the WAV file. Level summaries are printed per instance and for the
 * file. Thread-rule violations counted by the host fail the run only after the file is written.
 */
#include "tools/host/BlockEvents.h"
#include "tools/host/Commands.h"
#include "tools/host/Output.h"
#include "tools/host/Session.h"
#include "tools/host/WavWriter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ombrex::host
{
namespace
{
/** One audio port's channel buffers and the CLAP record that points at them. */
struct PortBuffers
{
    // record.data32 points into pointers, which points into these channel vectors, so neither
    // vector may be resized after construction.
    std::vector<std::vector<float>> channels;
    std::vector<float*> pointers;
    clap_audio_buffer_t record {};

    PortBuffers (uint32_t channelCount, uint32_t frames) : channels (channelCount, std::vector<float> (frames, 0.0f))
    {
        for (auto& c : channels)
            pointers.push_back (c.data());
        // A port with zero channels gets a null data32 instead of a pointer into an empty vector.
        record.data32 = pointers.empty() ? nullptr : pointers.data();
        record.channel_count = channelCount;
    }
};

// One entry per port in the given direction, each capped at 64 channels; a port whose info query
// fails counts 0. Without the audio-ports extension, inputs get no ports and outputs get a single
// stereo port.
std::vector<uint32_t> portChannelCounts (const PluginInstance& instance, bool isInput)
{
    std::vector<uint32_t> counts;
    if (const auto* ports = instance.audioPorts())
    {
        const uint32_t n = ports->count (instance.plugin(), isInput);
        for (uint32_t i = 0; i < n; ++i)
        {
            clap_audio_port_info_t info {};
            counts.push_back (ports->get (instance.plugin(), i, isInput, &info)
                                  ? std::min<uint32_t> (info.channel_count, 64) : 0);
        }
    }
    else if (! isInput)
        counts.push_back (2);
    return counts;
}

// Fills ids in the same order as changes, so ids[i] belongs to changes[i]. A display-name match
// wins over a decimal-id match: "12" picks the parameter named "12" before the one whose id is 12.
// It stops at the first unknown entry.
bool resolveParamIds (const PluginInstance& instance, const std::vector<ParameterChange>& changes,
                      std::vector<uint32_t>& ids, std::string& error)
{
    std::vector<clap_param_info_t> infos;
    if (! instance.parameterInfos (infos, error))
        return false;
    ids.clear();
    for (const auto& wanted : changes)
    {
        const auto byName = std::find_if (infos.begin(), infos.end(),
                                          [&] (const clap_param_info_t& p) { return wanted.param == p.name; });
        const auto byId = std::find_if (infos.begin(), infos.end(),
                                        [&] (const clap_param_info_t& p) { return wanted.param == std::to_string (p.id); });
        const auto found = byName != infos.end() ? byName : byId;
        if (found == infos.end())
        {
            error = "the plug-in has no parameter '" + wanted.param + "'";
            return false;
        }
        ids.push_back (found->id);
    }
    return true;
}

// The timeline is built from the absolute frame alone. Example at 48000 Hz, frame 240000: 5 s and
// 10 beats, so bar_number is 2 and bar_start is 8 beats in beattime units.
clap_event_transport_t transportAt (int64_t frame, double sampleRate)
{
    const double tempo = 120.0;
    const double seconds = double (frame) / sampleRate;
    const double beats = seconds * tempo / 60.0;
    clap_event_transport_t t {};
    t.header = { sizeof (clap_event_transport_t), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0 };
    t.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE | CLAP_TRANSPORT_HAS_SECONDS_TIMELINE
              | CLAP_TRANSPORT_HAS_TIME_SIGNATURE | CLAP_TRANSPORT_IS_PLAYING;
    t.song_pos_beats = clap_beattime (std::llround (beats * double (CLAP_BEATTIME_FACTOR)));
    t.song_pos_seconds = clap_sectime (std::llround (seconds * double (CLAP_SECTIME_FACTOR)));
    t.tempo = tempo;
    t.bar_number = int32_t (beats / 4.0);
    t.bar_start = clap_beattime (t.bar_number) * 4 * CLAP_BEATTIME_FACTOR;
    t.tsig_num = 4;
    t.tsig_denom = 4;
    return t;
}

/** The level figures printed at the end of a render. */
struct Levels
{
    double peak = 0.0;
    double sumSquares = 0.0;
    uint64_t samples = 0;
    uint64_t nonFinite = 0;

    // Non-finite samples are counted separately and left out of peak and RMS, so the NaN fill for
    // unwritten output never corrupts the figures.
    void add (const std::vector<std::vector<float>>& channels)
    {
        for (const auto& c : channels)
            for (const float v : c)
            {
                if (! std::isfinite (v))
                {
                    ++nonFinite;
                    continue;
                }
                peak = std::max (peak, double (std::fabs (v)));
                sumSquares += double (v) * double (v);
                ++samples;
            }
    }

    static std::string dB (double linear)
    {
        // 20·log10, times 100, rounded, then divided by 100, gives two decimals: 0.5 gives -6.02.
        // Zero maps to "-inf".
        return linear > 0.0 ? number (std::round (2000.0 * std::log10 (linear)) / 100.0) : "-inf";
    }

    std::string text() const
    {
        // RMS covers finite samples only; with none, it prints -inf.
        return "peak-dbfs=" + dB (peak) + " rms-dbfs=" + dB (samples > 0 ? std::sqrt (sumSquares / double (samples)) : 0.0)
               + " nonfinite=" + std::to_string (nonFinite);
    }
};

/** Runs one instance from creation to destruction; the main output's audio lands in `out`. */
bool renderOnce (Session& session, const Options& options, int index, std::vector<std::vector<float>>& out,
                 std::string& error)
{
    auto instance = session.createPrepared (options, error);
    if (instance == nullptr)
        return false;

    std::vector<uint32_t> paramIds;
    if (! resolveParamIds (*instance, options.params, paramIds, error))
        return false;
    // The block loop walks these events by index in the order they are returned.
    const auto events = scheduleEvents (options.notes, options.params, paramIds, options.sampleRate);

    const uint32_t block = uint32_t (options.blockSize);
    // The last block can be shorter than block, so process sees frame counts from 1 up to block.
    if (! instance->activate (options.sampleRate, 1, block, error) || ! instance->startProcessing (error))
        return false;

    auto outputCounts = portChannelCounts (*instance, false);
    // A port 0 always exists, so the channels option can override the main output's channel count.
    // That count also decides how many channels out keeps.
    if (outputCounts.empty())
        outputCounts.push_back (0);
    if (options.channels >= 0)
        outputCounts[0] = uint32_t (options.channels);
    std::vector<PortBuffers> outputs, inputs;
    for (const auto n : outputCounts)
        outputs.emplace_back (n, block);
    for (const auto n : portChannelCounts (*instance, true))
        inputs.emplace_back (n, block);
    // The copied records still point at the PortBuffers' channels, so outputs and inputs must stay
    // alive and unresized while processing.
    std::vector<clap_audio_buffer_t> outputRecords, inputRecords;
    for (auto& p : outputs)
        outputRecords.push_back (p.record);
    for (auto& p : inputs)
        inputRecords.push_back (p.record);

    // Example: 2 s at 44100 Hz is 88200 frames. With 512-frame blocks that makes 173 blocks, the
    // last holding 136 frames.
    const int64_t total = std::llround (renderLength (options) * options.sampleRate);
    // This resets out, so each instance replaces the previous instance's audio.
    out.assign (outputCounts[0], {});
    for (auto& c : out)
        c.reserve (size_t (total));

    BlockEvents blockEvents;
    OutputEvents outputEvents;
    size_t nextEvent = 0;
    uint64_t blocks = 0;
    for (int64_t position = 0; position < total; position += block)
    {
        const uint32_t frames = uint32_t (std::min<int64_t> (block, total - position));
        blockEvents.events.clear();
        // Every pending event before this block's end is delivered now. Its offset is relative to
        // the block start and clamped to 0 for an event that lies before position.
        for (; nextEvent < events.size() && events[nextEvent].frame < position + frames; ++nextEvent)
            blockEvents.add (events[nextEvent], uint32_t (std::max<int64_t> (events[nextEvent].frame - position, 0)));

        // Unwritten output shows up as NaN in the summary.
        for (auto& p : outputs)
            for (auto& c : p.channels)
                std::fill (c.begin(), c.begin() + frames, std::numeric_limits<float>::quiet_NaN());

        const auto transport = transportAt (position, options.sampleRate);
        clap_process_t process {};
        process.steady_time = position;
        process.frames_count = frames;
        process.transport = &transport;
        process.audio_inputs = inputRecords.empty() ? nullptr : inputRecords.data();
        process.audio_outputs = outputRecords.empty() ? nullptr : outputRecords.data();
        process.audio_inputs_count = uint32_t (inputRecords.size());
        process.audio_outputs_count = uint32_t (outputRecords.size());
        process.in_events = &blockEvents.list;
        process.out_events = &outputEvents.list;

        // Any other status counts as success, and the block's output is still copied.
        if (instance->process (process) == CLAP_PROCESS_ERROR)
        {
            error = "process returned CLAP_PROCESS_ERROR at frame " + std::to_string (position);
            return false;
        }
        // Only port 0 is kept; every other output port is processed and discarded.
        for (size_t c = 0; c < out.size(); ++c)
            out[c].insert (out[c].end(), outputs[0].channels[c].begin(), outputs[0].channels[c].begin() + frames);
        instance->idle();
        ++blocks;
    }
    instance->stopProcessing();

    // State is saved after processing stops but before deactivation.
    if (! options.stateOut.empty())
    {
        std::vector<uint8_t> state;
        if (! instance->saveState (state, error) || ! writeFile (options.stateOut, state, error))
            return false;
    }
    instance->deactivate();
    instance->idle();

    Levels levels;
    levels.add (out);
    printRecord ("instance index=" + std::to_string (index) + " blocks=" + std::to_string (blocks) + " frames="
                 + std::to_string (total) + " output-events=" + std::to_string (outputEvents.count) + " " + levels.text());
    return true;
}
} // namespace

// Returns 0 or fail's result. With zero instances, or a main output of zero channels, audio stays
// empty and the record reports file=none.
int runRender (const Options& options)
{
    Session session;
    std::string error;
    if (! session.open (options.pluginPath, error))
        return fail (error);

    std::vector<std::vector<float>> audio;
    for (int i = 0; i < options.instances; ++i)
        if (! renderOnce (session, options, i, audio, error))
            return fail (error);

    if (audio.empty())
        printRecord ("rendered file=none channels=0");
    else
    {
        // The sample rate is rounded to an integer for the file. A non-empty returned string is
        // the error.
        const auto written = writeWav (options.outPath, audio, int (std::lround (options.sampleRate)), options.format);
        if (! written.empty())
            return fail (written);
        Levels levels;
        levels.add (audio);
        printRecord ("rendered file=" + quote (options.outPath) + " frames=" + std::to_string (audio[0].size())
                     + " rate=" + number (options.sampleRate) + " channels=" + std::to_string (audio.size()) + " "
                     + levels.text());
    }
    // The WAV file already exists at this point, but violations still fail the run.
    if (session.host.threadViolations() > 0)
        return fail ("the plug-in broke the threading rules " + std::to_string (session.host.threadViolations()) + " times");
    return 0;
}
} // namespace ombrex::host
