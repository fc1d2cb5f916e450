/*
 * Writes float channel buffers as one interleaved RIFF/WAVE file, either as raw 32-bit floats or
 * as clamped 24-bit integers. After validating the channels, it builds the header in memory with
 * little-endian helpers and patches the RIFF size once the header length is known. It then
 * serialises the samples frame by frame, channel by channel, and writes both blocks. Errors come
 * back as text; success comes back as an empty string.
 */
#include "tools/host/WavWriter.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace ombrex::host
{
namespace
{
void put16 (std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back (uint8_t (v));
    out.push_back (uint8_t (v >> 8));
}

void put32 (std::vector<uint8_t>& out, uint32_t v)
{
    put16 (out, v & 0xffff);
    put16 (out, v >> 16);
}

void putTag (std::vector<uint8_t>& out, const char* tag)
{
    out.insert (out.end(), tag, tag + 4);
}

// Clamps, then scales by the largest positive 24-bit value. For example, 0.5 gives
// lround(4194303.5) = 4194304 and -1 gives -8388607, so -8388608 is never written.
int32_t toPcm24 (float sample)
{
    if (! std::isfinite (sample))
        return 0;
    const double clamped = std::fmax (-1.0, std::fmin (1.0, double (sample)));
    return int32_t (std::lround (clamped * 8388607.0));
}
} // namespace

std::string writeWav (const std::string& path,
                      const std::vector<std::vector<float>>& channels,
                      int sampleRate,
                      WavFormat format)
{
    const uint32_t channelCount = uint32_t (channels.size());
    if (channelCount == 0)
        return "no channels to write";
    // The frame count comes from the first channel; any channel of another length rejects the
    // whole write.
    const uint64_t frames = channels.front().size();
    for (const auto& c : channels)
        if (c.size() != frames)
            return "channels differ in length";

    const bool isFloat = format == WavFormat::float32;
    const uint32_t bytesPerSample = isFloat ? 4 : 3;
    const uint64_t dataBytes = frames * channelCount * bytesPerSample;
    // This is checked before anything is built. The header adds at most 50 bytes past its first 8,
    // plus one pad byte, so riffSize and the frame count cast below still fit in 32 bits.
    if (dataBytes > 0xffffff00ull)
        return "too much audio for one WAV file";

    std::vector<uint8_t> header;
    putTag (header, "RIFF");
    put32 (header, 0); // patched below
    putTag (header, "WAVE");
    putTag (header, "fmt ");
    // Float files use an 18-byte fmt chunk with format tag 3, ending in the zero extension size
    // written below, and add a fact chunk holding the frame count. PCM files use 16 bytes and tag
    // 1.
    put32 (header, isFloat ? 18 : 16);
    put16 (header, isFloat ? 3 : 1);
    put16 (header, channelCount);
    put32 (header, uint32_t (sampleRate));
    put32 (header, uint32_t (sampleRate) * channelCount * bytesPerSample);
    put16 (header, channelCount * bytesPerSample);
    put16 (header, bytesPerSample * 8);
    if (isFloat)
    {
        put16 (header, 0); // no extension bytes
        putTag (header, "fact");
        put32 (header, 4);
        put32 (header, uint32_t (frames));
    }
    putTag (header, "data");
    put32 (header, uint32_t (dataBytes));
    // RIFF chunks are padded to an even length, so the pad byte is counted. For example, one
    // channel of three 24-bit frames gives 9 data bytes plus 1 pad byte.
    const uint32_t riffSize = uint32_t (header.size() - 8 + dataBytes + (dataBytes & 1));
    std::memcpy (header.data() + 4, &riffSize, 4); // the host is little-endian, like WAV

    std::vector<uint8_t> data;
    data.reserve (size_t (dataBytes + 1));
    for (uint64_t i = 0; i < frames; ++i)
        for (const auto& c : channels)
        {
            if (isFloat)
            {
                uint32_t bits;
                // The float's bit pattern is copied, not converted, so NaNs and infinities are
                // written exactly as they are.
                std::memcpy (&bits, &c[i], 4);
                put32 (data, bits);
            }
            else
            {
                const uint32_t v = uint32_t (toPcm24 (c[i]));
                data.push_back (uint8_t (v));
                data.push_back (uint8_t (v >> 8));
                data.push_back (uint8_t (v >> 16));
            }
        }
    if (dataBytes & 1)
        data.push_back (0);

    std::unique_ptr<FILE, int (*) (FILE*)> file (std::fopen (path.c_str(), "wb"), &std::fclose);
    if (file == nullptr)
        return "cannot open '" + path + "' for writing";
    if (std::fwrite (header.data(), 1, header.size(), file.get()) != header.size()
        || std::fwrite (data.data(), 1, data.size(), file.get()) != data.size())
        return "cannot write '" + path + "'";
    // Releasing hands the handle to this explicit fclose, so buffered bytes that fail to flush are
    // reported. The earlier returns close the file through the deleter instead.
    if (std::fclose (file.release()) != 0)
        return "cannot finish writing '" + path + "'";
    return {};
}
} // namespace ombrex::host
