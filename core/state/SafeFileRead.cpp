#include "core/state/SafeFileRead.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vl
{
namespace
{
/** Closes a descriptor when it goes out of scope. */
struct ScopedDescriptor
{
    explicit ScopedDescriptor (int fdIn) noexcept : fd (fdIn) {}
    ~ScopedDescriptor()
    {
        if (fd >= 0)
            ::close (fd);
    }

    ScopedDescriptor (const ScopedDescriptor&) = delete;
    ScopedDescriptor& operator= (const ScopedDescriptor&) = delete;

    const int fd;
};

bool namesRegularFile (const char* path)
{
    struct stat info {};
    return ::stat (path, &info) == 0 && S_ISREG (info.st_mode);
}
} // namespace

bool isRegularFile (const juce::File& file)
{
    return file != juce::File() && namesRegularFile (file.getFullPathName().toRawUTF8());
}

std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, juce::int64 maxBytes)
{
    if (! isRegularFile (file) || maxBytes < 0)
        return std::nullopt;

    // Without O_NONBLOCK, opening a FIFO that took the file's place since the check above
    // would wait for a writer; the descriptor's own type is checked again below.
    const ScopedDescriptor in (::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));

    if (in.fd < 0)
        return std::nullopt;

    struct stat info {};

    if (::fstat (in.fd, &info) != 0 || ! S_ISREG (info.st_mode) || info.st_size > maxBytes)
        return std::nullopt;

    juce::MemoryBlock data;
    char chunk[65536];

    for (;;)
    {
        const auto room = juce::jmin ((juce::int64) sizeof (chunk), maxBytes + 1 - (juce::int64) data.getSize());
        const auto got = ::read (in.fd, chunk, (size_t) room);

        if (got < 0 && errno == EINTR)
            continue;

        if (got < 0)
            return std::nullopt;

        if (got == 0)
            return data;

        data.append (chunk, (size_t) got);

        if ((juce::int64) data.getSize() > maxBytes)
            return std::nullopt;
    }
}
} // namespace vl
