/*
 * POSIX calls behind the declarations of SystemFiles.h: paths go in as UTF-8, and an Error is the
 * errno of the failed call. lookAtEntry and describeInto turn stat results into an EntryInfo, both
 * for full paths and for names in a FolderListing, which keeps its folder open and looks relative
 * to its descriptor. An OpenFile owns one descriptor, and its lock is an flock that unlock or
 * close releases.
 */
#include "platform/system/SystemFiles.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vl::system
{
namespace
{
juce::int64 nanoseconds (const timespec& t) { return (juce::int64) t.tv_sec * 1000000000 + t.tv_nsec; }

void describeInto (EntryInfo& entry, const struct stat& info)
{
    entry.kind = S_ISDIR (info.st_mode) ? EntryKind::folder : S_ISREG (info.st_mode) ? EntryKind::file : EntryKind::other;
    entry.identity = { (std::uint64_t) info.st_dev, (std::uint64_t) info.st_ino };
    entry.size = (juce::int64) info.st_size;
    entry.modifiedNs = nanoseconds (info.st_mtim);
    entry.changedNs = nanoseconds (info.st_ctim);
    entry.owner = info.st_uid;
    entry.group = info.st_gid;
    // Keeps the setuid, setgid and sticky bits with the nine access bits: a regular file of mode
    // 0104755 gives 04755.
    entry.permissions = info.st_mode & 07777;
}

/** One look at a plain entry, a second through a link; `folder` is AT_FDCWD for a full path. */
EntryInfo lookAtEntry (int folder, const char* path)
{
    EntryInfo entry;
    struct stat info;

    if (::fstatat (folder, path, &info, AT_SYMLINK_NOFOLLOW) != 0)
    {
        // ENOENT, ENOTDIR and ENAMETOOLONG mean nothing can be at the path; any other failure,
        // such as EACCES, is a look that failed and leaves notThere false.
        entry.notThere = errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG;
        return entry;
    }

    entry.exists = true;
    entry.isLink = S_ISLNK (info.st_mode);

    // A dangling link fails this second look and comes back existing, a link, and of kind missing.
    if (entry.isLink && ::fstatat (folder, path, &info, 0) != 0)
        return entry;

    describeInto (entry, info);
    return entry;
}

Error errorOf (bool ok) { return ok ? 0 : errno; }
} // namespace

juce::String describe (Error error) { return juce::String (std::strerror (error)); }
bool isAlreadyThere (Error error) { return error == EEXIST; }

juce::juce_wchar separator() noexcept { return '/'; }
bool isFullPath (const juce::String& path) { return path.startsWithChar ('/'); }
// Counts UTF-8 bytes, not characters: "é" takes two.
bool isWithinPathLimit (const juce::String& path) { return path.getNumBytesAsUTF8() < PATH_MAX; }

EntryInfo lookAt (const juce::String& path) { return lookAtEntry (AT_FDCWD, path.toRawUTF8()); }

juce::String realPath (const juce::String& path)
{
    char resolved[PATH_MAX];
    return ::realpath (path.toRawUTF8(), resolved) != nullptr ? juce::String::fromUTF8 (resolved) : juce::String();
}

bool mayReplace (const juce::String& path, const EntryInfo& info)
{
    // The write bits are checked because faccessat with AT_EACCESS lets root write even a file of
    // mode 0444; AT_EACCESS tests the effective user, not the real one.
    return (info.permissions & 0222) != 0 && ::faccessat (AT_FDCWD, path.toRawUTF8(), W_OK, AT_EACCESS) == 0;
}

Error renameReplacing (const juce::String& from, const juce::String& to)
{
    return errorOf (::rename (from.toRawUTF8(), to.toRawUTF8()) == 0);
}

Error removeFile (const juce::String& path) { return errorOf (::unlink (path.toRawUTF8()) == 0); }
Error makeFolder (const juce::String& path) { return errorOf (::mkdir (path.toRawUTF8(), 0777) == 0); }
Error removeFolder (const juce::String& path) { return errorOf (::rmdir (path.toRawUTF8()) == 0); }

Error setModificationTime (const juce::String& path, juce::int64 millis)
{
    // The access and the modification time both get the same instant: 1500 ms gives 1 s and
    // 500000000 ns.
    const struct timespec times[2] = { { (time_t) (millis / 1000), (long) (millis % 1000) * 1000000 },
                                       { (time_t) (millis / 1000), (long) (millis % 1000) * 1000000 } };
    return errorOf (::utimensat (AT_FDCWD, path.toRawUTF8(), times, 0) == 0);
}

Error syncEntry (const juce::String& path, bool isFolder)
{
    const auto descriptor = ::open (path.toRawUTF8(), O_RDONLY | O_CLOEXEC | (isFolder ? O_DIRECTORY : 0));

    if (descriptor < 0)
        return errno;

    // EINVAL: a file system that has nothing to sync for a folder.
    const auto synced = ::fsync (descriptor) == 0 || (isFolder && errno == EINVAL);
    // errno is taken before close, which could change it; it is used only when the sync failed.
    const auto error = errno;
    ::close (descriptor);
    return synced ? 0 : error;
}

//==============================================================================
OpenFile::OpenFile (const juce::String& path, Mode mode)
{
    const auto* p = path.toRawUTF8();
    int fd = -1;

    switch (mode)
    {
        // O_EXCL with O_CREAT fails on anything at the path, a dangling link included, so an
        // existing file is never written into.
        case Mode::createNew: fd = ::open (p, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); break;
        // Without O_NONBLOCK, opening a FIFO would wait for a writer.
        case Mode::read:      fd = ::open (p, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY); break;
        // O_NOFOLLOW fails on a link as the last component, and O_NONBLOCK keeps a FIFO from
        // waiting for a writer.
        case Mode::entry:     fd = ::open (p, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC); break;
        case Mode::folder:    fd = ::open (p, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); break;
        case Mode::lockFile:  fd = ::open (p, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666); break;
    }

    handle = fd;
    openError = fd < 0 ? errno : 0;
}

OpenFile::~OpenFile() { close(); }

OpenFile::OpenFile (OpenFile&& other) noexcept
    : handle (std::exchange (other.handle, -1)), openError (other.openError)
{
}

OpenFile& OpenFile::operator= (OpenFile&& other) noexcept
{
    close();
    handle = std::exchange (other.handle, -1);
    openError = other.openError;
    return *this;
}

bool OpenFile::isOpen() const noexcept { return handle >= 0; }

Error OpenFile::writeAll (const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const char*> (data);

    while (numBytes > 0)
    {
        const auto written = ::write ((int) handle, bytes, numBytes);

        if (written < 0 && errno == EINTR)
            continue;

        // A write of no bytes with data left would loop forever, so it is reported as EIO.
        if (written <= 0)
            return written < 0 ? errno : EIO;

        bytes += written;
        numBytes -= (size_t) written;
    }

    return 0;
}

juce::int64 OpenFile::read (void* data, size_t numBytes)
{
    for (;;)
    {
        const auto got = ::read ((int) handle, data, numBytes);

        if (got < 0 && errno == EINTR)
            continue;

        // One read, retried only on EINTR; a short count is no end, only 0 is.
        return got < 0 ? -1 : (juce::int64) got;
    }
}

Error OpenFile::sync() { return errorOf (::fsync ((int) handle) == 0); }

EntryInfo OpenFile::info() const
{
    EntryInfo entry;
    struct stat info;

    if (handle >= 0 && ::fstat ((int) handle, &info) == 0)
    {
        entry.exists = true;
        describeInto (entry, info);
    }

    return entry;
}

// flock locks belong to the open file, so two OpenFile objects on the same path in one process
// refuse each other too.
bool OpenFile::tryLock()
{
    // Polled by the callers that wait: a holder that hangs must not hang us.
    return handle >= 0 && ::flock ((int) handle, LOCK_EX | LOCK_NB) == 0;
}

void OpenFile::unlock()
{
    if (handle >= 0)
        ::flock ((int) handle, LOCK_UN);
}

// fchown is tried only when the model's owner or group differs from this process's effective ones;
// neither result is checked.
void OpenFile::takeOwnerAndPermissionsOf (const EntryInfo& model)
{
    // Best effort: an owner we may not give leaves the file ours, with the old bits.
    if (model.owner != ::geteuid() || model.group != ::getegid())
        [[maybe_unused]] const auto given = ::fchown ((int) handle, model.owner, model.group);

    // The mask drops the setuid, setgid and sticky bits: a model of 04755 gives 0755.
    [[maybe_unused]] const auto kept = ::fchmod ((int) handle, model.permissions & 0777);
}

Error OpenFile::close()
{
    if (handle < 0)
        return 0;

    // Closing the last descriptor of the open file releases its lock.
    const auto closed = ::close ((int) std::exchange (handle, -1)) == 0;
    // The handle is set to -1 before close runs, so a second call returns 0 even when the first
    // close failed.
    return closed ? 0 : errno;
}

//==============================================================================
FolderListing::FolderListing (const juce::String& folderPath)
    : path (folderPath), dir (::opendir (folderPath.toRawUTF8()))
{
    if (dir == nullptr)
        return;

    // The folder stays open after the scan, so lookAt resolves names in this same folder even if
    // its path is later renamed or replaced.
    while (const auto* found = ::readdir (static_cast<DIR*> (dir)))
    {
        juce::String name (juce::CharPointer_UTF8 (found->d_name));

        if (name != "." && name != "..")
            items.push_back ({ std::move (name), found->d_type == DT_REG });
    }
}

FolderListing::~FolderListing()
{
    if (dir != nullptr)
        ::closedir (static_cast<DIR*> (dir));
}

EntryInfo FolderListing::lookAt (const juce::String& name) const
{
    return dir != nullptr ? lookAtEntry (::dirfd (static_cast<DIR*> (dir)), name.toRawUTF8()) : EntryInfo();
}
} // namespace vl::system
