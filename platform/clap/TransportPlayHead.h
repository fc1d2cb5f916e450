#pragma once

#include "platform/clap/abi/Events.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace vl::clap
{
/** The host's transport as the processor's play head. process() hands it the block's
    transport (or null when the host sends none: then there is no position); values are
    checked where they enter, so the processor never sees a non-finite or non-positive
    tempo or a time signature with a zero part. Audio thread. */
class TransportPlayHead final : public juce::AudioPlayHead
{
public:
    void setTransport (const clap_event_transport_t* transport, double sampleRate) noexcept;

    juce::Optional<PositionInfo> getPosition() const override;

private:
    bool hasTransport = false;
    clap_event_transport_t transport {};
    double sampleRate = 0.0;
};
} // namespace vl::clap
