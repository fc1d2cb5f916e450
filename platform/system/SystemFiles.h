#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <utility>
#include <vector>

/** The file system as the library needs it, in the words of each system: what the rules of
    our own (the durable write, the leftovers, the path gate, the folder scan) call, written
    once and the same for every system. `SystemFilesPosix.cpp` and `SystemFilesWin32.cpp`
    hold only system calls. Paths are full paths as the framework writes them; on Windows they
    meet the system as wide (UTF-16) text. */
namespace vl::system
{
/** A system error code (errno, or GetLastError on Windows); 0 is none. */
using Error = int;

juce::String describe (Error error);
bool isAlreadyThere (Error error);

/** The path separator and what counts as a full path: "/..." here, "C:\..." or "\\server\..."
    on Windows. A path starting with '~' is no full path on either. */
juce::juce_wchar separator() noexcept;
bool isFullPath (const juce::String& path);

/** False for a full path longer than the system takes: PATH_MAX bytes here, 259 characters on
    Windows unless it is written with the long-path prefix "\\?\". */
bool isWithinPathLimit (const juce::String& path);

enum class EntryKind { missing, file, folder, other };

/** What is at a path. The entry itself is looked at first (`exists`, `isLink`: a symbolic
    link, or on Windows any reparse point, junctions too); the rest describes what it leads
    to, a dangling link being of kind `missing`. */
struct EntryInfo
{
    bool exists = false;
    bool isLink = false;
    /** Nothing is at the path (nor on the way to it), rather than a look that failed. */
    bool notThere = false;
    EntryKind kind = EntryKind::missing;
    std::pair<std::uint64_t, std::uint64_t> identity {};   ///< device and inode, volume and file index
    juce::int64 size = 0;
    juce::int64 modifiedNs = 0;
    juce::int64 changedNs = 0;
    std::uint32_t owner = 0, group = 0, permissions = 0;   ///< POSIX only
};

EntryInfo lookAt (const juce::String& path);

/** The path with every link resolved; empty when it cannot be (missing, dangling, a loop). */
juce::String realPath (const juce::String& path);

/** True when this process may replace the file: a write to it would be allowed, and its
    permissions leave someone write access (root too is refused a read-only file). */
bool mayReplace (const juce::String& path, const EntryInfo& info);

Error renameReplacing (const juce::String& from, const juce::String& to);
Error removeFile (const juce::String& path);
Error makeFolder (const juce::String& path);
Error removeFolder (const juce::String& path);
Error setModificationTime (const juce::String& path, juce::int64 millisecondsSinceEpoch);

/** Syncs a file's content, or a folder's entries, to the disk. On Windows a folder's entries
    are made durable by the write-through rename, and there is nothing left to sync. */
Error syncEntry (const juce::String& path, bool isFolder);

/** An open file or folder (a descriptor, a handle), closed with the object. */
class OpenFile
{
public:
    enum class Mode
    {
        createNew,    ///< a new file, for writing; fails when anything is at the path
        read,         ///< an existing file, for reading; never waits (a FIFO's writer)
        entry,        ///< the entry itself, a file or a folder, never through a link
        folder,       ///< an existing folder, never through a link
        lockFile      ///< a file to lock, made when missing, never through a link
    };

    OpenFile() = default;
    OpenFile (const juce::String& path, Mode mode);
    ~OpenFile();
    OpenFile (OpenFile&& other) noexcept;
    OpenFile& operator= (OpenFile&& other) noexcept;

    bool isOpen() const noexcept;
    /** Why the file could not be opened. */
    Error error() const noexcept { return openError; }

    /** Writes every byte; 0 or the error. */
    Error writeAll (const void* data, size_t numBytes);
    /** Reads up to numBytes: the count, 0 at the end, -1 on a failure. */
    juce::int64 read (void* data, size_t numBytes);
    Error sync();
    EntryInfo info() const;

    /** Takes the exclusive lock without waiting: false when another holder has it. */
    bool tryLock();
    void unlock();

    /** Gives the open file the owner (where this process may) and permissions of `model`. */
    void takeOwnerAndPermissionsOf (const EntryInfo& model);

    Error close();

private:
    std::intptr_t handle = -1;
    Error openError = 0;
    // Windows only: a folder's lock, which LockFileEx cannot take, is a named mutex.
    [[maybe_unused]] std::intptr_t folderLock = 0;
    [[maybe_unused]] bool isFolderEntry = false;
};

/** A folder's names (all but "." and ".."), each with whether the listing says it is a plain
    file, no link, which needs no look of its own. Entries are looked at relative to the
    folder, from any thread. A folder that cannot be opened has no names. */
class FolderListing
{
public:
    struct Item
    {
        juce::String name;
        bool isPlainFile = false;
    };

    explicit FolderListing (const juce::String& folderPath);
    ~FolderListing();

    EntryInfo lookAt (const juce::String& name) const;

    std::vector<Item> items;

private:
    juce::String path;
    void* dir = nullptr;

    JUCE_DECLARE_NON_COPYABLE (FolderListing)
};
} // namespace vl::system
