#pragma once

#include "platform/clap/abi/Process.h"

#include <juce_core/juce_core.h>

namespace vl::clap
{
/** Writes every byte to a host stream, looping over partial writes. False when the stream
    reports an error or stops taking bytes. */
bool writeWholeStream (const clap_ostream_t& stream, const void* data, size_t size);

/** Reads a host stream to its end, looping over partial reads. False when the stream
    reports an error or holds more than maxBytes. */
bool readWholeStream (const clap_istream_t& stream, juce::MemoryBlock& data, size_t maxBytes);

/** The largest state we accept from a host (far above any real Ombrex state). */
constexpr size_t maxStateBytes = 64u << 20;
} // namespace vl::clap
