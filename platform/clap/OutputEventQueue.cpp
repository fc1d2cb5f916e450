/*
 * Moves the editor's parameter items through a lock-free ring. push claims one slot from the
 * AbstractFifo and writes the item into it. drainTo reads the oldest slot, builds a CLAP value or
 * gesture event from it, and releases the slot only once the host has accepted that event.
 */
#include "platform/clap/OutputEventQueue.h"

namespace vl::clap
{
bool OutputEventQueue::push (const Item& item) noexcept
{
    auto scope = fifo.write (1);

    // A full ring gives a scope of size zero. The write scope commits when it goes out of scope,
    // after the item is stored, so the reader never sees a half-written slot.
    if (scope.blockSize1 + scope.blockSize2 != 1)
        return false;

    items[(size_t) (scope.blockSize1 == 1 ? scope.startIndex1 : scope.startIndex2)] = item;
    return true;
}

void OutputEventQueue::drainTo (const clap_output_events_t* out) noexcept
{
    if (out == nullptr || out->try_push == nullptr)
        return;

    while (fifo.getNumReady() > 0)
    {
        int start1, size1, start2, size2;
        // This only peeks at the oldest item; finishedRead below frees it, so an item the host
        // refuses is read again on the next call.
        fifo.prepareToRead (1, start1, size1, start2, size2);
        const auto& item = items[(size_t) (size1 == 1 ? start1 : start2)];

        bool pushed = false;

        if (item.kind == Kind::value)
        {
            clap_event_param_value_t event {};
            event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
            event.param_id = item.paramId;
            event.note_id = -1;
            event.port_index = -1;
            event.channel = -1;
            event.key = -1;
            event.value = item.value;
            pushed = out->try_push (out, &event.header);
        }
        else
        {
            clap_event_param_gesture_t event {};
            // Kind's enumerators equal the CLAP event types, so this cast yields the begin or end
            // gesture type.
            event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, (uint16_t) item.kind, 0 };
            event.param_id = item.paramId;
            pushed = out->try_push (out, &event.header);
        }

        if (! pushed)
            return;

        fifo.finishedRead (1);
    }
}
} // namespace vl::clap
