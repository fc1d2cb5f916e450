/*
 * Writes an RgbImage as an 8-bit RGB PNG file. Each row is prefixed with filter byte 0, and all
 * rows are compressed together with zlib. The result is framed in IHDR, IDAT and IEND chunks, each
 * with its length and CRC.
 */
#include "tools/host/PngFile.h"

#include <fstream>
#include <zlib.h>

namespace ombrex::host
{
uint32_t RgbImage::at (int x, int y) const
{
    // There is no bounds check, so x and y must lie inside the image. For example, (2, 1) in a
    // 4-pixel-wide image reads bytes 18 to 20.
    const auto* p = &rgb[(size_t (y) * size_t (width) + size_t (x)) * 3];
    return (uint32_t (p[0]) << 16) | (uint32_t (p[1]) << 8) | uint32_t (p[2]);
}

namespace
{
void putBigEndian (std::string& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char ((value >> shift) & 0xff);
}

void putChunk (std::string& out, const char* kind, const std::string& data)
{
    putBigEndian (out, uint32_t (data.size()));
    // The CRC covers the chunk type and data but not the length field, so it is computed over
    // body.
    const std::string body = std::string (kind, 4) + data;
    out += body;
    putBigEndian (out, uint32_t (crc32 (0, reinterpret_cast<const Bytef*> (body.data()), uInt (body.size()))));
}
} // namespace

std::string writePng (const std::string& path, const RgbImage& image)
{
    // The pixel buffer must hold exactly width × height × 3 bytes, or nothing is written.
    if (image.width <= 0 || image.height <= 0 || image.rgb.size() != size_t (image.width) * size_t (image.height) * 3)
        return "no pixels to write to '" + path + "'";

    // Each row starts with filter type 0 (none).
    std::string raw;
    const size_t rowBytes = size_t (image.width) * 3;
    raw.reserve ((rowBytes + 1) * size_t (image.height));
    for (int y = 0; y < image.height; ++y)
    {
        raw += '\0';
        raw.append (reinterpret_cast<const char*> (image.rgb.data()) + size_t (y) * rowBytes, rowBytes);
    }

    // The buffer is sized for zlib's worst case, then trimmed to the length compress2 reports.
    uLongf packedSize = compressBound (uLong (raw.size()));
    std::string packed (packedSize, '\0');
    if (compress2 (reinterpret_cast<Bytef*> (packed.data()), &packedSize, reinterpret_cast<const Bytef*> (raw.data()),
                   uLong (raw.size()), 6) != Z_OK)
        return "cannot compress the picture for '" + path + "'";
    packed.resize (packedSize);

    std::string header;
    putBigEndian (header, uint32_t (image.width));
    putBigEndian (header, uint32_t (image.height));
    header += std::string ("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, deflate, no filter, no interlace

    std::string file = "\x89PNG\r\n\x1a\n";
    putChunk (file, "IHDR", header);
    putChunk (file, "IDAT", packed);
    putChunk (file, "IEND", {});

    std::ofstream out (path, std::ios::binary | std::ios::trunc);
    out.write (file.data(), std::streamsize (file.size()));
    out.close();
    // The stream is checked after close, so a failed final flush is also reported.
    return out ? std::string() : "cannot write '" + path + "'";
}
} // namespace ombrex::host
