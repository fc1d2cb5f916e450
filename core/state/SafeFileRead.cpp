#include "core/state/SafeFileRead.h"

#include <algorithm>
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

    // Room for the size the file has now and one byte more, which shows a file that grows
    // while it is read; such a file gets more room by doubling, up to the cap plus one.
    const auto limit = (size_t) maxBytes + 1;
    juce::MemoryBlock data ((size_t) info.st_size + 1);
    size_t used = 0;

    for (;;)
    {
        if (used == data.getSize())
            data.ensureSize (std::min (limit, used * 2));

        const auto got = ::read (in.fd, static_cast<char*> (data.getData()) + used, data.getSize() - used);

        if (got < 0 && errno == EINTR)
            continue;

        if (got < 0)
            return std::nullopt;

        if (got == 0)
        {
            data.setSize (used);
            return data;
        }

        used += (size_t) got;

        if (used >= limit)
            return std::nullopt;
    }
}
} // namespace vl
