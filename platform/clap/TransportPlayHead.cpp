/*
 * Turns the host's CLAP transport event into a JUCE position. setTransport copies the event and
 * the sample rate. getPosition later builds PositionInfo from that copy, setting each field only
 * when its flag is set and its value is usable.
 */
#include "platform/clap/TransportPlayHead.h"

#include <cmath>

namespace vl::clap
{
namespace
{
    // CLAP times are fixed-point integers; for example, 3 * CLAP_BEATTIME_FACTOR gives 3.0 beats.
    double beats (clap_beattime t) { return (double) t / (double) CLAP_BEATTIME_FACTOR; }
    double seconds (clap_sectime t) { return (double) t / (double) CLAP_SECTIME_FACTOR; }
} // namespace

void TransportPlayHead::setTransport (const clap_event_transport_t* newTransport, double rate) noexcept
{
    // An event whose header is shorter than the struct is not copied, so nothing is read past its
    // end.
    hasTransport = newTransport != nullptr && newTransport->header.size >= sizeof (clap_event_transport_t);

    if (hasTransport)
        transport = *newTransport;

    // The rate is kept even without a transport.
    sampleRate = rate;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> TransportPlayHead::getPosition() const
{
    if (! hasTransport)
        return {};

    PositionInfo info;
    const auto flags = transport.flags;

    // A tempo that is zero, negative, infinite or NaN is left unset.
    if ((flags & CLAP_TRANSPORT_HAS_TEMPO) != 0 && std::isfinite (transport.tempo) && transport.tempo > 0.0)
        info.setBpm (transport.tempo);

    if ((flags & CLAP_TRANSPORT_HAS_TIME_SIGNATURE) != 0 && transport.tsig_num > 0 && transport.tsig_denom > 0)
        info.setTimeSignature (TimeSignature { transport.tsig_num, transport.tsig_denom });

    if ((flags & CLAP_TRANSPORT_HAS_BEATS_TIMELINE) != 0)
    {
        info.setPpqPosition (beats (transport.song_pos_beats));
        info.setPpqPositionOfLastBarStart (beats (transport.bar_start));
        info.setBarCount (transport.bar_number);

        // Loop points are in beats, so they are set only within the beats timeline.
        if ((flags & CLAP_TRANSPORT_IS_LOOP_ACTIVE) != 0)
            info.setLoopPoints (LoopPoints { beats (transport.loop_start_beats), beats (transport.loop_end_beats) });
    }

    if ((flags & CLAP_TRANSPORT_HAS_SECONDS_TIMELINE) != 0)
    {
        const auto position = seconds (transport.song_pos_seconds);
        info.setTimeInSeconds (position);

        // For example, 1.5 s at 48000 Hz gives 72000 samples; a rate of 0 leaves the sample
        // position unset.
        if (sampleRate > 0.0)
            info.setTimeInSamples ((int64_t) std::llround (position * sampleRate));
    }

    // These three are always set, and false when their flag is absent.
    info.setIsPlaying ((flags & CLAP_TRANSPORT_IS_PLAYING) != 0);
    info.setIsRecording ((flags & CLAP_TRANSPORT_IS_RECORDING) != 0);
    info.setIsLooping ((flags & CLAP_TRANSPORT_IS_LOOP_ACTIVE) != 0);
    return info;
}
} // namespace vl::clap
