/*
 * Win32 calls behind the declarations of SystemFiles.h, with GetLastError as the Error. Each path
 * passes through wide, which turns slashes into backslashes and prefixes long paths, before
 * CreateFileW or a path call. lookAt, OpenFile::info and FolderListing::lookAt all describe an
 * entry from an open handle through describeInto. OpenFile locks a file with LockFileEx over its
 * whole range but a folder with a named mutex, recorded by identity in heldFolderLocks so one
 * folder is held at most once in this process; close unlocks before it closes.
 */
#include "platform/system/SystemFiles.h"

#include <mutex>
#include <set>
#include <string>

#include <windows.h>

namespace vl::system
{
namespace
{
// Every open shares reading, writing and deleting, so a handle of ours never keeps another
// process, or our own rename, from using or replacing the file.
constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

/** The path as the system takes it: wide, with backslashes, and a full path too long for the
    plain form gets the long-path prefix. */
std::wstring wide (const juce::String& path)
{
    auto text = path.replaceCharacter ('/', '\\');

    // From 248 characters (MAX_PATH - 12) a path gets a prefix: a 250-character "C:\..." becomes
    // "\\?\C:\...", and "\\server\share\..." becomes "\\?\UNC\server\share\..."; one already
    // starting "\\?\" stays as it is.
    if (text.length() >= MAX_PATH - 12 && ! text.startsWith ("\\\\"))
        text = "\\\\?\\" + text;
    else if (text.length() >= MAX_PATH - 12 && ! text.startsWith ("\\\\?\\"))
        text = "\\\\?\\UNC\\" + text.substring (2);

    return std::wstring (text.toWideCharPointer());
}

HANDLE openHandle (const juce::String& path, DWORD access, DWORD disposition, DWORD flags)
{
    return ::CreateFileW (wide (path).c_str(), access, shareAll, nullptr, disposition, flags, nullptr);
}

struct ScopedHandle
{
    explicit ScopedHandle (HANDLE h) noexcept : handle (h) {}
    ~ScopedHandle()
    {
        if (handle != INVALID_HANDLE_VALUE)
            ::CloseHandle (handle);
    }

    ScopedHandle (const ScopedHandle&) = delete;
    ScopedHandle& operator= (const ScopedHandle&) = delete;

    bool isOpen() const noexcept { return handle != INVALID_HANDLE_VALUE; }
    const HANDLE handle;
};

/** 100 ns ticks since 1601 to nanoseconds since 1970. */
juce::int64 nanosecondsOf (juce::int64 ticks) { return (ticks - 116444736000000000LL) * 100; }

bool isNotThereError (DWORD error)
{
    // Errors meaning a part of the path is missing, malformed, too long or not a folder all read
    // as nothing there; any other failure, such as access denied, leaves notThere false.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME
        || error == ERROR_FILENAME_EXCED_RANGE || error == ERROR_DIRECTORY;
}

/** What an open handle is, as lookAt and OpenFile::info describe it. */
bool describeInto (EntryInfo& entry, HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION info {};
    FILE_BASIC_INFO times {};

    if (! ::GetFileInformationByHandle (handle, &info))
        return false;

    const auto isFolder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const auto isDisk = isFolder || ::GetFileType (handle) == FILE_TYPE_DISK;
    // A folder is a folder; a disk file without the device attribute is a file; a pipe, console or
    // device handle is other.
    entry.kind = isFolder ? EntryKind::folder : isDisk && (info.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) == 0
                                                    ? EntryKind::file : EntryKind::other;
    // The 64-bit file index is rebuilt from its halves: high 1 and low 2 give 0x100000002.
    entry.identity = { (std::uint64_t) info.dwVolumeSerialNumber,
                       ((std::uint64_t) info.nFileIndexHigh << 32) | info.nFileIndexLow };
    entry.size = ((juce::int64) info.nFileSizeHigh << 32) | info.nFileSizeLow;
    // Only the read-only attribute is mapped, to 0444, anything else to 0666, so the write-bit
    // check in mayReplace works as on POSIX; owner and group stay 0.
    entry.permissions = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666;

    if (::GetFileInformationByHandleEx (handle, FileBasicInfo, &times, sizeof (times)))
    {
        entry.modifiedNs = nanosecondsOf (times.LastWriteTime.QuadPart);
        entry.changedNs = nanosecondsOf (times.ChangeTime.QuadPart);
    }

    return true;
}

/** The folder locks this process holds, by identity: a folder cannot be locked with
    LockFileEx, and a named mutex is its owning thread's again and again. */
std::mutex heldFolderLocksGuard;
std::set<std::pair<std::uint64_t, std::uint64_t>> heldFolderLocks;

std::wstring folderLockName (const std::pair<std::uint64_t, std::uint64_t>& identity)
{
    // The name joins volume serial and file index in decimal under the session-local namespace, so
    // every process in a session meets one mutex per folder.
    return L"Local\\Ombrex.folder-lock." + std::to_wstring (identity.first) + L"." + std::to_wstring (identity.second);
}
} // namespace

juce::String describe (Error error)
{
    wchar_t* text = nullptr;
    // FORMAT_MESSAGE_ALLOCATE_BUFFER has the system allocate the text, freed by LocalFree; trim
    // drops the trailing line break, and a code with no message reads as "error" and its number.
    const auto length = ::FormatMessageW (FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                              | FORMAT_MESSAGE_IGNORE_INSERTS,
                                          nullptr, (DWORD) error, 0, reinterpret_cast<wchar_t*> (&text), 0, nullptr);
    const auto described = length > 0 && text != nullptr ? juce::String (text, (size_t) length).trim()
                                                          : "error " + juce::String (error);
    ::LocalFree (text);
    return described;
}

// CREATE_NEW on an existing file fails with ERROR_FILE_EXISTS, CreateDirectoryW with
// ERROR_ALREADY_EXISTS, so both count.
bool isAlreadyThere (Error error) { return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS; }

juce::juce_wchar separator() noexcept { return '\\'; }

bool isFullPath (const juce::String& path)
{
    const auto isSlash = [] (juce::juce_wchar c) { return c == '\\' || c == '/'; };
    // "C:\x" and "C:/x" are full, "C:x" (relative to the drive's folder) and "\x" are not; any
    // start of two slashes, "\\server" or "\\?\", counts; both need three characters.
    return (path.length() >= 3 && juce::CharacterFunctions::isLetter (path[0]) && path[1] == ':' && isSlash (path[2]))
        || (path.length() >= 3 && isSlash (path[0]) && isSlash (path[1]));
}

bool isWithinPathLimit (const juce::String& path)
{
    return path.startsWith ("\\\\?\\") || path.length() < MAX_PATH;
}

EntryInfo lookAt (const juce::String& path)
{
    EntryInfo entry;
    // FILE_FLAG_BACKUP_SEMANTICS lets a folder be opened, and FILE_FLAG_OPEN_REPARSE_POINT opens a
    // link or junction itself rather than its target.
    ScopedHandle itself (openHandle (path, FILE_READ_ATTRIBUTES, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT));

    if (! itself.isOpen())
    {
        entry.notThere = isNotThereError (::GetLastError());
        return entry;
    }

    entry.exists = true;
    FILE_ATTRIBUTE_TAG_INFO tag {};
    entry.isLink = ::GetFileInformationByHandleEx (itself.handle, FileAttributeTagInfo, &tag, sizeof (tag))
                && (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;

    if (! entry.isLink)
    {
        describeInto (entry, itself.handle);
        return entry;
    }

    // This open follows the reparse point; a dangling one fails here, leaving the entry existing,
    // a link, and of kind missing.
    ScopedHandle target (openHandle (path, FILE_READ_ATTRIBUTES, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS));

    if (target.isOpen())
        describeInto (entry, target.handle);

    return entry;
}

juce::String realPath (const juce::String& path)
{
    ScopedHandle target (openHandle (path, FILE_READ_ATTRIBUTES, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS));

    if (! target.isOpen())
        return {};

    // 32768 wide characters hold the longest prefixed path; a return of the buffer size or more is
    // the size needed, so the path did not fit.
    std::wstring buffer (32768, L'\0');
    const auto length = ::GetFinalPathNameByHandleW (target.handle, buffer.data(), (DWORD) buffer.size(),
                                                     FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);

    if (length == 0 || length >= buffer.size())
        return {};

    const juce::String resolved (buffer.c_str(), (size_t) length);

    // The prefix that VOLUME_NAME_DOS adds is stripped: "\\?\C:\a" gives "C:\a", and
    // "\\?\UNC\srv\share\a" gives "\\srv\share\a".
    if (resolved.startsWith ("\\\\?\\UNC\\"))
        return "\\\\" + resolved.substring (8);

    return resolved.startsWith ("\\\\?\\") ? resolved.substring (4) : resolved;
}

bool mayReplace (const juce::String& path, const EntryInfo& info)
{
    if ((info.permissions & 0222) == 0)
        return false;

    // Writability is found by opening for writing, closed again at once; the open follows links,
    // and a file held elsewhere without write sharing fails it too.
    const ScopedHandle writable (openHandle (path, GENERIC_WRITE, OPEN_EXISTING, 0));
    return writable.isOpen();
}

Error renameReplacing (const juce::String& from, const juce::String& to)
{
    // MOVEFILE_WRITE_THROUGH returns only once the move is on disk, which is why syncEntry has
    // nothing to do for a folder.
    constexpr DWORD flags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
    const auto moved = ::MoveFileExW (wide (from).c_str(), wide (to).c_str(), flags);
    return moved ? 0 : (Error) ::GetLastError();
}

Error removeFile (const juce::String& path) { return ::DeleteFileW (wide (path).c_str()) ? 0 : (Error) ::GetLastError(); }

Error makeFolder (const juce::String& path)
{
    return ::CreateDirectoryW (wide (path).c_str(), nullptr) ? 0 : (Error) ::GetLastError();
}

Error removeFolder (const juce::String& path)
{
    return ::RemoveDirectoryW (wide (path).c_str()) ? 0 : (Error) ::GetLastError();
}

Error setModificationTime (const juce::String& path, juce::int64 millis)
{
    const ScopedHandle file (openHandle (path, FILE_WRITE_ATTRIBUTES, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS));

    if (! file.isOpen())
        return (Error) ::GetLastError();

    // Milliseconds to 100 ns ticks since 1601: 1000 ms gives 10000000 ticks past the 1970 offset,
    // 116444736010000000 in all.
    const auto ticks = (juce::uint64) (millis * 10000 + 116444736000000000LL);
    FILETIME time { (DWORD) ticks, (DWORD) (ticks >> 32) };
    return ::SetFileTime (file.handle, nullptr, nullptr, &time) ? 0 : (Error) ::GetLastError();
}

Error syncEntry (const juce::String& path, bool isFolder)
{
    // A folder's entries were written through by the rename that changed them.
    if (isFolder)
        return lookAt (path).kind == EntryKind::folder ? 0 : ERROR_PATH_NOT_FOUND;

    const ScopedHandle file (openHandle (path, GENERIC_WRITE, OPEN_EXISTING, 0));

    if (! file.isOpen())
        return (Error) ::GetLastError();

    return ::FlushFileBuffers (file.handle) ? 0 : (Error) ::GetLastError();
}

//==============================================================================
OpenFile::OpenFile (const juce::String& path, Mode mode)
{
    constexpr DWORD itself = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;
    HANDLE h = INVALID_HANDLE_VALUE;

    switch (mode)
    {
        case Mode::createNew: h = openHandle (path, GENERIC_WRITE, CREATE_NEW, FILE_ATTRIBUTE_NORMAL); break;
        case Mode::read:      h = openHandle (path, GENERIC_READ, OPEN_EXISTING, 0); break;
        case Mode::entry:
        case Mode::folder:    h = openHandle (path, GENERIC_READ, OPEN_EXISTING, itself); break;
        case Mode::lockFile:
            h = openHandle (path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, FILE_FLAG_OPEN_REPARSE_POINT);
            break;
    }

    if (h == INVALID_HANDLE_VALUE)
    {
        openError = (Error) ::GetLastError();
        return;
    }

    handle = reinterpret_cast<std::intptr_t> (h);

    // Only entry, folder and lock files get the reparse check; a new or read file keeps
    // isFolderEntry false and locks with LockFileEx.
    if (mode == Mode::createNew || mode == Mode::read)
        return;

    // Never through a link: a reparse point is refused as a link is by O_NOFOLLOW.
    FILE_ATTRIBUTE_TAG_INFO tag {};
    const auto known = ::GetFileInformationByHandleEx (h, FileAttributeTagInfo, &tag, sizeof (tag));
    isFolderEntry = known && (tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;

    // A failed tag query, any reparse point, or anything but a folder in folder mode is refused:
    // close drops the handle, then openError reads ERROR_CANT_ACCESS_FILE.
    if (! known || (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || (mode == Mode::folder && ! isFolderEntry))
    {
        close();
        openError = ERROR_CANT_ACCESS_FILE;
    }
}

OpenFile::~OpenFile() { close(); }

// The folder mutex moves with the object, and its identity stays in heldFolderLocks, since the
// lock is still held, now by the new owner.
OpenFile::OpenFile (OpenFile&& other) noexcept
    : handle (std::exchange (other.handle, -1)),
      openError (other.openError),
      folderLock (std::exchange (other.folderLock, 0)),
      isFolderEntry (other.isFolderEntry)
{
}

OpenFile& OpenFile::operator= (OpenFile&& other) noexcept
{
    close();
    handle = std::exchange (other.handle, -1);
    folderLock = std::exchange (other.folderLock, 0);
    openError = other.openError;
    isFolderEntry = other.isFolderEntry;
    return *this;
}

bool OpenFile::isOpen() const noexcept { return handle != -1; }

Error OpenFile::writeAll (const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const char*> (data);

    while (numBytes > 0)
    {
        // WriteFile takes a DWORD count, so data goes in pieces of at most 1 GiB: 3 GiB takes
        // three calls, more if a call writes short.
        const auto chunk = (DWORD) std::min<size_t> (numBytes, 1u << 30);
        DWORD written = 0;

        if (! ::WriteFile (reinterpret_cast<HANDLE> (handle), bytes, chunk, &written, nullptr))
            return (Error) ::GetLastError();

        if (written == 0)
            return ERROR_WRITE_FAULT;

        bytes += written;
        numBytes -= written;
    }

    return 0;
}

juce::int64 OpenFile::read (void* data, size_t numBytes)
{
    DWORD got = 0;
    // One call of at most 1 GiB, the caller looping for more; the end of the file reads as 0,
    // whether the call succeeds with no bytes or fails with ERROR_HANDLE_EOF.
    const auto chunk = (DWORD) std::min<size_t> (numBytes, 1u << 30);

    if (! ::ReadFile (reinterpret_cast<HANDLE> (handle), data, chunk, &got, nullptr))
        return ::GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;

    return (juce::int64) got;
}

Error OpenFile::sync()
{
    return ::FlushFileBuffers (reinterpret_cast<HANDLE> (handle)) ? 0 : (Error) ::GetLastError();
}

EntryInfo OpenFile::info() const
{
    EntryInfo entry;

    if (isOpen() && describeInto (entry, reinterpret_cast<HANDLE> (handle)))
        entry.exists = true;

    return entry;
}

bool OpenFile::tryLock()
{
    if (! isOpen())
        return false;

    if (! isFolderEntry)
    {
        OVERLAPPED whole {};
        // A zeroed OVERLAPPED starts the range at offset 0 and MAXDWORD twice covers every byte;
        // LOCKFILE_FAIL_IMMEDIATELY keeps it from waiting, as LOCK_NB does.
        return ::LockFileEx (reinterpret_cast<HANDLE> (handle), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                             MAXDWORD, MAXDWORD, &whole) != 0;
    }

    if (folderLock != 0)
        return true;

    // A folder: held once in this process, and across processes as a named mutex, which a
    // process that dies gives up (abandoned) as it does its file locks.
    const auto identity = info().identity;
    const std::lock_guard<std::mutex> guard (heldFolderLocksGuard);

    // Another OpenFile in this process holds this folder; the mutex is not asked, since the thread
    // that owns it could take it again.
    if (heldFolderLocks.count (identity) != 0)
        return false;

    const auto mutex = ::CreateMutexW (nullptr, FALSE, folderLockName (identity).c_str());

    if (mutex == nullptr)
        return false;

    // A zero timeout never waits; WAIT_ABANDONED means the last owner ended without releasing, and
    // the lock is taken all the same.
    const auto waited = ::WaitForSingleObject (mutex, 0);

    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED)
    {
        ::CloseHandle (mutex);
        return false;
    }

    heldFolderLocks.insert (identity);
    folderLock = reinterpret_cast<std::intptr_t> (mutex);
    return true;
}

void OpenFile::unlock()
{
    if (! isOpen())
        return;

    if (! isFolderEntry)
    {
        OVERLAPPED whole {};
        ::UnlockFileEx (reinterpret_cast<HANDLE> (handle), 0, MAXDWORD, MAXDWORD, &whole);
        return;
    }

    if (folderLock == 0)
        return;

    const auto identity = info().identity;
    const auto mutex = reinterpret_cast<HANDLE> (std::exchange (folderLock, 0));
    ::ReleaseMutex (mutex);
    ::CloseHandle (mutex);

    const std::lock_guard<std::mutex> guard (heldFolderLocksGuard);
    heldFolderLocks.erase (identity);
}

void OpenFile::takeOwnerAndPermissionsOf (const EntryInfo&)
{
    // A new file takes its folder's permissions, as the file it replaces did.
}

Error OpenFile::close()
{
    if (! isOpen())
        return 0;

    // Unlocking first releases a folder's named mutex, which closing the handle alone would leave
    // held.
    unlock();
    const auto closed = ::CloseHandle (reinterpret_cast<HANDLE> (std::exchange (handle, -1)));
    return closed ? 0 : (Error) ::GetLastError();
}

//==============================================================================
FolderListing::FolderListing (const juce::String& folderPath) : path (folderPath)
{
    WIN32_FIND_DATAW found {};
    const auto pattern = wide (folderPath.trimCharactersAtEnd ("\\/") + "\\*");
    const auto search = ::FindFirstFileExW (pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                            FIND_FIRST_EX_LARGE_FETCH);

    if (search == INVALID_HANDLE_VALUE)
        return;

    do
    {
        const juce::String name (found.cFileName);
        constexpr DWORD notPlain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;

        if (name != "." && name != "..")
            items.push_back ({ name, (found.dwFileAttributes & notPlain) == 0 });
    }
    while (::FindNextFileW (search, &found));

    ::FindClose (search);
    // No handle stays open; dir set to this only marks a successful scan, so lookAt resolves each
    // name by its full path at the time of the call.
    dir = this;
}

FolderListing::~FolderListing() = default;

EntryInfo FolderListing::lookAt (const juce::String& name) const
{
    return dir != nullptr ? system::lookAt (path.trimCharactersAtEnd ("\\/") + "\\" + name) : EntryInfo();
}
} // namespace vl::system
