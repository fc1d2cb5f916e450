#include "core/state/AtomicFileWrite.h"

#include "core/state/Leftovers.h"
#include "core/state/SafeFileRead.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>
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
                               + (error > 0 ? ": " + juce::String (std::strerror (error)) : juce::String()));
}

juce::String randomTag()
{
    juce::Random random;
    return juce::String::toHexString (random.nextInt64()).paddedLeft ('0', 16);
}

/** Where a write of a target lands: the target itself, or for a link the file it leads to
    (the link stays a link), with what that file is now when it exists. */
struct WriteDestination
{
    juce::File file;                      ///< empty when the write is refused
    std::optional<struct stat> replaced;  ///< the file that is replaced, if any
    juce::String refusal;
};

/** A file may be replaced when a plain write could open it (its owner, group and mode, or an
    ACL, let this process write it) and its mode leaves some write permission: a file made
    read-only (chmod a-w) is refused to root too, who could otherwise write it. */
bool mayReplace (const juce::File& file, const struct stat& info)
{
    return (info.st_mode & 0222) != 0 && ::faccessat (AT_FDCWD, file.getFullPathName().toRawUTF8(), W_OK, AT_EACCESS) == 0;
}

WriteDestination writeDestination (const juce::File& target)
{
    const auto path = target.getFullPathName();
    struct stat info;

    if (::lstat (path.toRawUTF8(), &info) != 0)
        return { target, std::nullopt, {} };

    auto real = target;

    if (S_ISLNK (info.st_mode))
    {
        char resolved[PATH_MAX];

        if (::realpath (path.toRawUTF8(), resolved) == nullptr || ::stat (resolved, &info) != 0)
            return { {}, std::nullopt, path + " is a link that leads to no file" };

        real = juce::File (juce::String::fromUTF8 (resolved));
    }

    if (S_ISDIR (info.st_mode))
        return { {}, std::nullopt, path + " is a folder" };

    if (! S_ISREG (info.st_mode))
        return { {}, std::nullopt, path + " is not a file that can be written" };

    if (! mayReplace (real, info))
        return { {}, std::nullopt, path + " is read-only" };

    return { real, info, {} };
}

/** What writeContent answers when the content writer gave up without a failed write. */
constexpr int gaveUp = -1;

/** Writes what `write` writes into the open file, syncs it to the disk when `sync` is true,
    and checks its size: 0 when every write, the sync and the final size were right, else
    the error (or gaveUp). */
int writeContent (int descriptor, const ContentWriter& write, bool sync)
{
    DescriptorOutputStream out (descriptor);

    if (! (write (out) && out.drain()))
        return out.failure() != 0 ? out.failure() : gaveUp;

    if (sync && ::fsync (descriptor) != 0)
        return errno;

    // The size on the disk, after the sync, is what was handed over: a file system that
    // accepts writes it cannot keep tells at the latest here.
    struct stat info;

    if (::fstat (descriptor, &info) != 0 || info.st_size != out.getPosition())
        return EIO;

    return 0;
}

/** Most syncs that run at once. A journalling file system commits syncs that wait together in
    one go: a thousand small files synced eight at a time take a small part of the time they
    take one after the other (0.3 s against 5 s on ext4 here). */
constexpr size_t maxSyncsAtOnce = 8;

/** Syncs every entry (files, or folders when `folders`), several at once. The index of the
    first that failed and its error, or -1. */
std::pair<int, int> syncEach (const std::vector<std::string>& paths, bool folders)
{
    std::atomic<size_t> next { 0 };
    std::mutex lock;
    auto firstFailed = std::make_pair (-1, 0);

    // Only system calls on the helper threads: the paths are plain copies.
    const auto work = [&]
    {
        for (auto i = next++; i < paths.size(); i = next++)
        {
            const auto descriptor = ::open (paths[i].c_str(), O_RDONLY | O_CLOEXEC | (folders ? O_DIRECTORY : 0));
            // EINVAL: a file system that has nothing to sync for a folder.
            const auto synced = descriptor >= 0 && (::fsync (descriptor) == 0 || (folders && errno == EINVAL));
            const auto error = errno;

            if (descriptor >= 0)
                ::close (descriptor);

            if (synced)
                continue;

            const std::lock_guard<std::mutex> guard (lock);

            if (firstFailed.first < 0 || (int) i < firstFailed.first)
                firstFailed = { (int) i, error };
        }
    };

    std::vector<std::thread> helpers;

    for (size_t t = 1; t < std::min (maxSyncsAtOnce, paths.size()); ++t)
    {
        try
        {
            helpers.emplace_back (work);
        }
        catch (const std::system_error&)
        {
            break; // fewer at once, the same work
        }
    }

    work();

    for (auto& helper : helpers)
        helper.join();

    return firstFailed;
}

juce::Result syncAll (const juce::StringArray& paths, bool folders)
{
    std::vector<std::string> plain;

    for (const auto& path : paths)
        plain.push_back (path.toStdString());

    const auto [failed, error] = syncEach (plain, folders);
    return failed < 0 ? juce::Result::ok() : writeFailed (juce::File (paths[failed]), error);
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

juce::Result syncFolder (const juce::File& folder)
{
    const auto descriptor = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (descriptor < 0)
        return writeFailed (folder, errno);

    // EINVAL: a file system that has nothing to sync for a folder.
    const auto synced = ::fsync (descriptor) == 0 || errno == EINVAL;
    const auto error = errno;
    ::close (descriptor);
    return synced ? juce::Result::ok() : writeFailed (folder, error);
}

juce::Result syncFoldersDownTo (const juce::File& root, const juce::Array<juce::File>& entries)
{
    std::set<juce::String> folders;

    for (const auto& entry : entries)
        for (auto folder = entry.getParentDirectory(); folder.isAChildOf (root) || folder == root; folder = folder.getParentDirectory())
            if (! folders.insert (folder.getFullPathName()).second)
                break;

    juce::StringArray paths;

    for (const auto& folder : folders)
        paths.add (folder);

    return syncAll (paths, true);
}

juce::Result syncFiles (const juce::Array<juce::File>& files)
{
    juce::StringArray paths;

    for (const auto& file : files)
        paths.add (file.getFullPathName());

    return syncAll (paths, false);
}

juce::Result replaceFileAtomically (const juce::File& target, const ContentWriter& write)
{
    if (! target.getFullPathName().startsWithChar ('/'))
        return juce::Result::fail ("There is no folder to write " + target.getFullPathName() + " into");

    const auto destination = writeDestination (target);

    if (destination.file == juce::File())
        return juce::Result::fail (destination.refusal);

    const auto& real = destination.file;
    const auto folder = real.getParentDirectory();

    if (! folder.isDirectory())
        return juce::Result::fail ("There is no folder to write " + target.getFullPathName() + " into");

    juce::File temporary;
    int descriptor = -1;

    for (int attempt = 0; attempt < 16 && descriptor < 0; ++attempt)
    {
        temporary = temporaryFileBeside (real, randomTag());
        descriptor = ::open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);

        if (descriptor < 0 && errno != EEXIST)
            break;

        // Locked while it is written, so that no cleaner takes it for a crashed write's; one
        // that came between the creation and the lock has removed it, and another name is tried.
        if (descriptor >= 0 && ! lockIfStillThere (descriptor, temporary))
        {
            ::close (descriptor);
            descriptor = -1;
        }
    }

    if (descriptor < 0)
        return writeFailed (target, errno);

    // The file that is replaced keeps its owner (where we may give it) and permission bits.
    if (destination.replaced)
    {
        const auto& old = *destination.replaced;

        // Best effort: an owner we may not give leaves the file ours, with the old bits.
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
            [[maybe_unused]] const auto given = ::fchown (descriptor, old.st_uid, old.st_gid);

        [[maybe_unused]] const auto kept = ::fchmod (descriptor, old.st_mode & 0777);
    }

    auto error = writeContent (descriptor, write, true);
    auto ok = error == 0;

    // Renamed while still locked (closing releases the lock); what close could report the
    // sync has reported already.
    if (ok && ::rename (temporary.getFullPathName().toRawUTF8(), real.getFullPathName().toRawUTF8()) != 0)
        ok = false, error = errno;

    if (! ok)
        ::unlink (temporary.getFullPathName().toRawUTF8());

    ::close (descriptor);

    if (! ok)
        return writeFailed (target, error);

    return syncFolder (folder);
}

juce::Result writeNewFile (const juce::File& file, const ContentWriter& write)
{
    const auto* path = file.getFullPathName().toRawUTF8();
    const auto descriptor = ::open (path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);

    if (descriptor < 0)
        return writeFailed (file, errno);

    auto error = writeContent (descriptor, write, false);

    if (::close (descriptor) != 0 && error == 0)
        error = errno;

    if (error == 0)
        return juce::Result::ok();

    ::unlink (path);
    return writeFailed (file, error);
}

juce::Result makeFolderDurably (const juce::File& folder)
{
    const auto* path = folder.getFullPathName().toRawUTF8();

    if (::mkdir (path, 0777) != 0)
        return writeFailed (folder, errno);

    // Taken back when it may not outlive a power cut: whole or nothing.
    const auto synced = syncFolder (folder.getParentDirectory());

    if (synced.failed())
        ::rmdir (path);

    return synced;
}

juce::Result makeFoldersDurably (const juce::File& folder)
{
    juce::Array<juce::File> missing;

    for (auto f = folder; ! f.isDirectory() && f.getParentDirectory() != f; f = f.getParentDirectory())
        missing.insert (0, f);

    for (const auto& f : missing)
    {
        // One that another process made at the same moment is as good as ours.
        if (const auto made = makeFolderDurably (f); made.failed() && ! f.isDirectory())
            return made;
    }

    return juce::Result::ok();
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
