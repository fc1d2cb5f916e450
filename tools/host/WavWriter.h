#pragma once

#include "tools/host/WavFormat.h"

#include <string>
#include <vector>

namespace ombrex::host
{
/** Writes channel buffers (one vector per channel, all the same length) interleaved
    to a RIFF/WAVE file. Returns an empty string on success, else what went wrong. */
std::string writeWav (const std::string& path,
                      const std::vector<std::vector<float>>& channels,
                      int sampleRate,
                      WavFormat format);
} // namespace ombrex::host
