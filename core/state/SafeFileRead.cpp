#include "core/state/SafeFileRead.h"

#include "platform/system/SystemFiles.h"

#include <algorithm>

namespace vl
{
bool isRegularFile (const juce::File& file)
{
    return file != juce::File() && system::lookAt (file.getFullPathName()).kind == system::EntryKind::file;
}

std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, juce::int64 maxBytes)
{
    if (! isRegularFile (file) || maxBytes < 0)
        return std::nullopt;

    // Opened without waiting: a FIFO that took the file's place since the check above would
    // wait for a writer; what is open is checked again below.
    system::OpenFile in (file.getFullPathName(), system::OpenFile::Mode::read);

    if (! in.isOpen())
        return std::nullopt;

    const auto info = in.info();

    if (info.kind != system::EntryKind::file || info.size > maxBytes)
        return std::nullopt;

    // Room for the size the file has now and one byte more, which shows a file that grows
    // while it is read; such a file gets more room by doubling, up to the cap plus one.
    const auto limit = (size_t) maxBytes + 1;
    juce::MemoryBlock data ((size_t) info.size + 1);
    size_t used = 0;

    for (;;)
    {
        if (used == data.getSize())
            data.ensureSize (std::min (limit, used * 2));

        const auto got = in.read (static_cast<char*> (data.getData()) + used, data.getSize() - used);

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
