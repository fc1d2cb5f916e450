#include "core/state/AtomicFileWrite.h"

#include "core/state/SafeFileRead.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vl
{
namespace
{
/** An output stream over a file descriptor that buffers small writes (a zip is written four
    bytes at a time) and remembers the first failure: callers such as the zip writer ignore
    what each write returns. */
class DescriptorOutputStream final : public juce::OutputStream
{
public:
    explicit DescriptorOutputStream (int descriptorIn) : descriptor (descriptorIn) {}

    bool write (const void* data, size_t numBytes) override
    {
        if (failedErrno != 0)
            return false;

        const auto* bytes = static_cast<const char*> (data);

        if (used + numBytes > capacity && ! drain())
            return false;

        if (numBytes >= capacity)
        {
            if (! writeAll (bytes, numBytes))
                return false;
        }
        else
        {
            std::memcpy (buffer + used, bytes, numBytes);
            used += numBytes;
        }

        position += (juce::int64) numBytes;
        return true;
    }

    void flush() override { drain(); }
    bool setPosition (juce::int64 newPosition) override { return newPosition == position; }
    juce::int64 getPosition() override { return position; }

    /** Writes what is buffered; false once anything failed. */
    bool drain()
    {
        const auto ok = failedErrno == 0 && writeAll (buffer, used);
        used = 0;
        return ok;
    }

    int failure() const noexcept { return failedErrno; }

private:
    bool writeAll (const char* bytes, size_t numBytes)
    {
        while (numBytes > 0)
        {
            const auto written = ::write (descriptor, bytes, numBytes);

            if (written < 0 && errno == EINTR)
                continue;

            if (written <= 0)
            {
                failedErrno = written < 0 ? errno : EIO;
                return false;
            }

            bytes += written;
            numBytes -= (size_t) written;
        }

        return true;
    }

    static constexpr size_t capacity = 65536;
    const int descriptor;
    juce::HeapBlock<char> buffer { capacity };
    size_t used = 0;
    juce::int64 position = 0;
    int failedErrno = 0;
};

juce::Result writeFailed (const juce::File& target, int error)
{
    return juce::Result::fail ("Could not write " + target.getFullPathName()
                               + (error != 0 ? ": " + juce::String (std::strerror (error)) : juce::String()));
}

juce::String randomTag()
{
    juce::Random random;
    return juce::String::toHexString (random.nextInt64()).paddedLeft ('0', 16);
}
} // namespace

juce::File temporaryFileBeside (const juce::File& target, const juce::String& tag)
{
    const auto path = target.getFullPathName();
    const auto slash = path.lastIndexOfChar ('/');

    if (! path.startsWithChar ('/') || slash == path.length() - 1)
        return {};

    // A prefix of the name only: the tag and the dots must still fit in a name's 255 bytes.
    const auto name = path.substring (slash + 1).substring (0, 40);
    return juce::File (path.substring (0, slash) + "/." + name + "." + tag + ".tmp");
}

juce::Result replaceFileAtomically (const juce::File& target, const ContentWriter& write)
{
    const auto folder = target.getParentDirectory();

    if (! target.getFullPathName().startsWithChar ('/') || ! folder.isDirectory())
        return juce::Result::fail ("There is no folder to write " + target.getFullPathName() + " into");

    if (target.isDirectory())
        return juce::Result::fail (target.getFullPathName() + " is a folder");

    juce::File temporary;
    int descriptor = -1;

    for (int attempt = 0; attempt < 16 && descriptor < 0; ++attempt)
    {
        temporary = temporaryFileBeside (target, randomTag());
        descriptor = ::open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);

        if (descriptor < 0 && errno != EEXIST)
            break;
    }

    if (descriptor < 0)
        return writeFailed (target, errno);

    DescriptorOutputStream out (descriptor);
    auto ok = write (out) && out.drain();
    auto error = out.failure();

    // The size on the disk, after the sync, is what was handed over: a file system that
    // accepts writes it cannot keep tells at the latest here.
    struct stat info;

    if (ok && ::fsync (descriptor) != 0)
        ok = false, error = errno;

    if (ok && (::fstat (descriptor, &info) != 0 || info.st_size != out.getPosition()))
        ok = false, error = EIO;

    if (::close (descriptor) != 0 && ok)
        ok = false, error = errno;

    if (ok && ::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        ok = false, error = errno;

    if (ok)
        return juce::Result::ok();

    ::unlink (temporary.getFullPathName().toRawUTF8());
    return writeFailed (target, error);
}

juce::Result replaceFileWithText (const juce::File& target, const juce::String& text)
{
    return replaceFileAtomically (target, [&text] (juce::OutputStream& out)
    {
        return out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    });
}

juce::Result replaceFileWithCopy (const juce::File& target, const juce::File& source)
{
    if (! isRegularFile (source))
        return juce::Result::fail (source.getFullPathName() + " is not a file to copy");

    juce::FileInputStream in (source);

    if (in.failedToOpen())
        return juce::Result::fail ("Could not read " + source.getFullPathName());

    const auto size = in.getTotalLength();

    return replaceFileAtomically (target, [&in, size] (juce::OutputStream& out)
    {
        return out.writeFromInputStream (in, -1) == size && in.isExhausted();
    });
}
} // namespace vl
