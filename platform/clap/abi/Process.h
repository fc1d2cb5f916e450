/*
 * Declares, with C linkage, the per-block record a host passes to a plug-in's process call, its
 * audio buffers and the byte streams used to save and load state, and asserts their 64-bit layout.
 */
#pragma once

// C declarations of the CLAP 1.2.7 audio buffer, process record and byte streams.

#include "platform/clap/abi/Events.h"

extern "C"
{
// One bus: channel_count channel pointers in data32 or data64, whichever precision the bus uses.
typedef struct clap_audio_buffer
{
    float** data32;
    double** data64;
    uint32_t channel_count;
    uint32_t latency;
    // Bit i set means channel i holds one constant value for the block, so only the first 64
    // channels can be marked.
    uint64_t constant_mask;
} clap_audio_buffer_t;

enum
{
    CLAP_PROCESS_ERROR = 0,
    CLAP_PROCESS_CONTINUE = 1,
    CLAP_PROCESS_CONTINUE_IF_NOT_QUIET = 2,
    CLAP_PROCESS_TAIL = 3,
    CLAP_PROCESS_SLEEP = 4,
};
// Statuses travel as int32_t rather than as the enum type, which fixes their width at 4 bytes.
typedef int32_t clap_process_status;

typedef struct clap_process
{
    int64_t steady_time;
    // The frame count of every buffer in this call; the uint32_t is followed by 4 bytes of
    // padding, so transport sits at 16.
    uint32_t frames_count;
    const clap_event_transport_t* transport;
    const clap_audio_buffer_t* audio_inputs;
    clap_audio_buffer_t* audio_outputs;
    uint32_t audio_inputs_count;
    uint32_t audio_outputs_count;
    const clap_input_events_t* in_events;
    const clap_output_events_t* out_events;
} clap_process_t;

typedef struct clap_istream
{
    void* ctx;
    // Returns the number of bytes read, 0 at the end, -1 on error.
    int64_t (*read) (const struct clap_istream* stream, void* buffer, uint64_t size);
} clap_istream_t;

typedef struct clap_ostream
{
    void* ctx;
    // Returns the number of bytes written, -1 on error.
    int64_t (*write) (const struct clap_ostream* stream, const void* buffer, uint64_t size);
} clap_ostream_t;
}

static_assert (sizeof (clap_audio_buffer_t) == 32);
static_assert (offsetof (clap_audio_buffer_t, data64) == 8);
static_assert (offsetof (clap_audio_buffer_t, channel_count) == 16);
static_assert (offsetof (clap_audio_buffer_t, latency) == 20);
static_assert (offsetof (clap_audio_buffer_t, constant_mask) == 24);

static_assert (sizeof (clap_process_t) == 64);
static_assert (offsetof (clap_process_t, frames_count) == 8);
static_assert (offsetof (clap_process_t, transport) == 16);
static_assert (offsetof (clap_process_t, audio_inputs) == 24);
static_assert (offsetof (clap_process_t, audio_outputs) == 32);
static_assert (offsetof (clap_process_t, audio_inputs_count) == 40);
static_assert (offsetof (clap_process_t, audio_outputs_count) == 44);
static_assert (offsetof (clap_process_t, in_events) == 48);
static_assert (offsetof (clap_process_t, out_events) == 56);

static_assert (sizeof (clap_istream_t) == 16 && offsetof (clap_istream_t, read) == 8);
static_assert (sizeof (clap_ostream_t) == 16 && offsetof (clap_ostream_t, write) == 8);
