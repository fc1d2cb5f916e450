#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace vl
{
/** Reading files that come from outside (preset files, the globals file, the preset cache)
    without letting a special file stall or exhaust the instance: a FIFO would wait for a
    writer for ever, and a link to /dev/zero would never end. */

/** True when the path names a regular file; links are followed, so a link to a regular file
    counts and a link to a device does not. */
bool isRegularFile (const juce::File& file);

/** The bytes of a regular file (links followed), or nothing when the path names anything
    else (a folder, a FIFO, a device), cannot be opened or read, or holds more than maxBytes.
    Never waits for a writer, and reads at most maxBytes + 1 bytes, even from a file that grows
    while it is read. */
std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, juce::int64 maxBytes);
} // namespace vl
