#pragma once

namespace ombrex::host
{
/** The two sample formats the test host writes. */
enum class WavFormat
{
    float32, // IEEE float, values written exactly as the plug-in produced them
    pcm24    // 24-bit integer, clamped to [-1, 1]; non-finite samples become 0
};
} // namespace ombrex::host
