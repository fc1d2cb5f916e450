#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ombrex::host
{
/** Pixels read from a window: 8-bit red, green and blue, row after row. */
struct RgbImage
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;

    /** 0xRRGGBB of one pixel. */
    uint32_t at (int x, int y) const;
};

/** Writes the image as an 8-bit RGB PNG; empty on success, else why it failed. */
std::string writePng (const std::string& path, const RgbImage& image);
} // namespace ombrex::host
