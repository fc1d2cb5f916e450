#include "platform/clap/StateStreams.h"

#include <algorithm>
#include <cstring>

namespace vl::clap
{
bool writeWholeStream (const clap_ostream_t& stream, const void* data, size_t size)
{
    if (stream.write == nullptr)
        return false;

    auto* bytes = static_cast<const char*> (data);
    size_t written = 0;

    while (written < size)
    {
        const auto result = stream.write (&stream, bytes + written, (uint64_t) (size - written));

        // 0 bytes taken would loop forever; more than offered is a broken stream.
        if (result <= 0 || (uint64_t) result > size - written)
            return false;

        written += (size_t) result;
    }

    return true;
}

bool readWholeStream (const clap_istream_t& stream, juce::MemoryBlock& data, size_t maxBytes)
{
    if (stream.read == nullptr)
        return false;

    // Grown by doubling: appending chunk by chunk would copy the whole block for each chunk
    // wherever the allocator cannot grow it in place.
    data.reset();
    size_t used = 0;
    char chunk[4096];

    for (;;)
    {
        const auto result = stream.read (&stream, chunk, sizeof (chunk));

        if (result == 0)
        {
            data.setSize (used);
            return true;
        }

        if (result < 0 || (uint64_t) result > sizeof (chunk) || used + (size_t) result > maxBytes)
            return false;

        if (used + (size_t) result > data.getSize())
            data.ensureSize (std::max (used + (size_t) result, data.getSize() * 2));

        std::memcpy (static_cast<char*> (data.getData()) + used, chunk, (size_t) result);
        used += (size_t) result;
    }
}
} // namespace vl::clap
