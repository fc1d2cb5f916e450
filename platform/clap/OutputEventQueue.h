#pragma once

#include "platform/clap/abi/Events.h"

#include <juce_core/juce_core.h>

#include <array>

namespace vl::clap
{
/** The editor's parameter gestures and changes on their way to the host: a lock-free
    single-producer, single-consumer ring. The thread that changes parameters (the message
    thread) pushes; process() or flush() pops them into the host's output events. */
class OutputEventQueue
{
public:
    enum class Kind : uint16_t
    {
        gestureBegin = CLAP_EVENT_PARAM_GESTURE_BEGIN,
        gestureEnd = CLAP_EVENT_PARAM_GESTURE_END,
        value = CLAP_EVENT_PARAM_VALUE,
    };

    struct Item
    {
        Kind kind = Kind::value;
        clap_id paramId = CLAP_INVALID_ID;
        double value = 0.0;
    };

    /** False when the ring is full (the change is then lost to the host). */
    bool push (const Item& item) noexcept;

    /** Sends the queued items to the host in order until it refuses one; the refused item
        stays queued for the next call. A null list keeps everything queued. */
    void drainTo (const clap_output_events_t* out) noexcept;

    bool isEmpty() const noexcept { return fifo.getNumReady() == 0; }

    static constexpr int capacity = 1024;

private:
    juce::AbstractFifo fifo { capacity };
    std::array<Item, (size_t) capacity> items {};
};
} // namespace vl::clap
