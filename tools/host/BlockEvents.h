#pragma once

#include "platform/clap/abi/Clap.h"
#include "tools/host/EventSchedule.h"

#include <cstdint>
#include <vector>

namespace ombrex::host
{
/** Room for any event the host sends. */
union EventStorage
{
    clap_event_header_t header;
    clap_event_note_t note;
    clap_event_param_value_t param;
    clap_event_midi_t midi;
};

/** The events of one block, presented to the plug-in as a clap_input_events list. */
struct BlockEvents
{
    std::vector<EventStorage> events;
    clap_input_events_t list { this,
                               [] (const clap_input_events_t* l) {
                                   return uint32_t (static_cast<const BlockEvents*> (l->ctx)->events.size());
                               },
                               [] (const clap_input_events_t* l, uint32_t i) -> const clap_event_header_t* {
                                   const auto& e = static_cast<const BlockEvents*> (l->ctx)->events;
                                   return i < e.size() ? &e[i].header : nullptr;
                               } };

    /** A note (CLAP or MIDI) or parameter change at this offset in the block. */
    void add (const TimedEvent& t, uint32_t offset);
};

/** What the plug-in sends back; this host only counts it. */
struct OutputEvents
{
    uint64_t count = 0;
    clap_output_events_t list { this, [] (const clap_output_events_t* l, const clap_event_header_t* e) {
                                   if (e == nullptr)
                                       return false;
                                   ++static_cast<OutputEvents*> (l->ctx)->count;
                                   return true;
                               } };
};
} // namespace ombrex::host
