#include "core/state/AtomicFileWrite.h"

#include "core/state/Leftovers.h"
#include "core/state/SafeFileRead.h"
#include "platform/system/SystemFiles.h"

#include <cstring>
#include <atomic>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace vl
{
namespace
{
/** An output stream over an open file that buffers small writes (a zip is written four
    bytes at a time) and remembers the first failure: callers such as the zip writer ignore
    what each write returns. */
class DescriptorOutputStream final : public juce::OutputStream
{
public:
    explicit DescriptorOutputStream (system::OpenFile& fileIn) : file (fileIn) {}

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
        failedErrno = file.writeAll (bytes, numBytes);
        return failedErrno == 0;
    }

    static constexpr size_t capacity = 65536;
    system::OpenFile& file;
    juce::HeapBlock<char> buffer { capacity };
    size_t used = 0;
    juce::int64 position = 0;
    system::Error failedErrno = 0;
};

juce::Result writeFailed (const juce::File& target, system::Error error)
{
    return juce::Result::fail ("Could not write " + target.getFullPathName()
                               + (error > 0 ? ": " + system::describe (error) : juce::String()));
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
    std::optional<system::EntryInfo> replaced;  ///< the file that is replaced, if any
    juce::String refusal;
};

/** A file may be replaced when a plain write could open it and its permissions leave some
    write access: a file made read-only (chmod a-w) is refused to root too, who could
    otherwise write it. */
WriteDestination writeDestination (const juce::File& target)
{
    const auto path = target.getFullPathName();
    const auto info = system::lookAt (path);

    if (! info.exists)
        return { target, std::nullopt, {} };

    auto real = target;

    if (info.isLink)
    {
        const auto resolved = system::realPath (path);

        if (resolved.isEmpty() || info.kind == system::EntryKind::missing)
            return { {}, std::nullopt, path + " is a link that leads to no file" };

        real = juce::File (resolved);
    }

    if (info.kind == system::EntryKind::folder)
        return { {}, std::nullopt, path + " is a folder" };

    if (info.kind != system::EntryKind::file)
        return { {}, std::nullopt, path + " is not a file that can be written" };

    if (! system::mayReplace (real.getFullPathName(), info))
        return { {}, std::nullopt, path + " is read-only" };

    return { real, info, {} };
}

/** What writeContent answers when the content writer gave up without a failed write, and
    when the file's size is not what was written. */
constexpr system::Error gaveUp = -1;
constexpr system::Error sizeDiffers = -2;

/** Writes what `write` writes into the open file, syncs it to the disk when `sync` is true,
    and checks its size: 0 when every write, the sync and the final size were right, else
    the error (or gaveUp). */
system::Error writeContent (system::OpenFile& file, const ContentWriter& write, bool sync)
{
    DescriptorOutputStream out (file);

    if (! (write (out) && out.drain()))
        return out.failure() != 0 ? out.failure() : gaveUp;

    if (sync)
        if (const auto error = file.sync(); error != 0)
            return error;

    // The size on the disk, after the sync, is what was handed over: a file system that
    // accepts writes it cannot keep tells at the latest here.
    const auto info = file.info();

    if (! info.exists || info.size != out.getPosition())
        return sizeDiffers;

    return 0;
}

/** Most syncs that run at once. A journalling file system commits syncs that wait together in
    one go: a thousand small files synced eight at a time take a small part of the time they
    take one after the other (0.3 s against 5 s on ext4 here). */
constexpr size_t maxSyncsAtOnce = 8;

/** Syncs every entry (files, or folders when `folders`), several at once. The index of the
    first that failed and its error, or -1. */
std::pair<int, system::Error> syncEach (const std::vector<juce::String>& paths, bool folders)
{
    std::atomic<size_t> next { 0 };
    std::mutex lock;
    auto firstFailed = std::make_pair (-1, system::Error (0));

    // Only system calls on the helper threads: the paths are plain copies.
    const auto work = [&]
    {
        for (auto i = next++; i < paths.size(); i = next++)
        {
            const auto error = system::syncEntry (paths[i], folders);

            if (error == 0)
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
    // Plain copies: the helper threads touch no shared string.
    std::vector<juce::String> plain;

    for (const auto& path : paths)
        plain.push_back (juce::String (path.toRawUTF8()));

    const auto [failed, error] = syncEach (plain, folders);
    return failed < 0 ? juce::Result::ok() : writeFailed (juce::File (paths[failed]), error);
}
} // namespace

juce::File temporaryFileBeside (const juce::File& target, const juce::String& tag)
{
    const auto path = target.getFullPathName();
    const auto slash = path.lastIndexOfChar (system::separator());

    if (! system::isFullPath (path) || slash < 0 || slash == path.length() - 1)
        return {};

    // A prefix of the name only: the tag and the dots must still fit in a name's 255 bytes.
    const auto name = path.substring (slash + 1).substring (0, 40);
    return juce::File (path.substring (0, slash + 1) + "." + name + "." + tag + ".tmp");
}

juce::Result syncFolder (const juce::File& folder)
{
    const auto error = system::syncEntry (folder.getFullPathName(), true);
    return error == 0 ? juce::Result::ok() : writeFailed (folder, error);
}

juce::Result syncFoldersDownTo (const juce::File& root, const juce::Array<juce::File>& entries)
{
    std::set<juce::String> folders;

    for (const auto& entry : entries)
        for (auto folder = entry.getParentDirectory(); folder.isAChildOf (root) || folder == root;
             folder = folder.getParentDirectory())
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
    if (! system::isFullPath (target.getFullPathName()))
        return juce::Result::fail ("There is no folder to write " + target.getFullPathName() + " into");

    const auto destination = writeDestination (target);

    if (destination.file == juce::File())
        return juce::Result::fail (destination.refusal);

    const auto& real = destination.file;
    const auto folder = real.getParentDirectory();

    if (! folder.isDirectory())
        return juce::Result::fail ("There is no folder to write " + target.getFullPathName() + " into");

    juce::File temporary;
    system::OpenFile file;
    system::Error openError = 0;

    for (int attempt = 0; attempt < 16 && ! file.isOpen(); ++attempt)
    {
        temporary = temporaryFileBeside (real, randomTag());
        file = system::OpenFile (temporary.getFullPathName(), system::OpenFile::Mode::createNew);
        openError = file.error();

        if (! file.isOpen() && ! system::isAlreadyThere (openError))
            break;

        // Locked while it is written, so that no cleaner takes it for a crashed write's; one
        // that came between the creation and the lock has removed it, and another name is tried.
        if (file.isOpen() && ! lockIfStillThere (file, temporary))
            file.close();
    }

    if (! file.isOpen())
        return writeFailed (target, openError);

    // The file that is replaced keeps its owner (where we may give it) and permission bits.
    if (destination.replaced)
        file.takeOwnerAndPermissionsOf (*destination.replaced);

    auto error = writeContent (file, write, true);
    auto ok = error == 0;

    // Renamed while still locked (closing releases the lock); what close could report the
    // sync has reported already.
    if (ok)
        if ((error = system::renameReplacing (temporary.getFullPathName(), real.getFullPathName())) != 0)
            ok = false;

    if (! ok)
        system::removeFile (temporary.getFullPathName());

    file.close();

    if (! ok)
        return writeFailed (target, error);

    return syncFolder (folder);
}

juce::Result writeNewFile (const juce::File& file, const ContentWriter& write)
{
    const auto path = file.getFullPathName();
    system::OpenFile created (path, system::OpenFile::Mode::createNew);

    if (! created.isOpen())
        return writeFailed (file, created.error());

    auto error = writeContent (created, write, false);

    if (const auto closeError = created.close(); closeError != 0 && error == 0)
        error = closeError;

    if (error == 0)
        return juce::Result::ok();

    system::removeFile (path);
    return writeFailed (file, error);
}

juce::Result makeFolderDurably (const juce::File& folder)
{
    const auto path = folder.getFullPathName();

    if (const auto error = system::makeFolder (path); error != 0)
        return writeFailed (folder, error);

    // Taken back when it may not outlive a power cut: whole or nothing.
    const auto synced = syncFolder (folder.getParentDirectory());

    if (synced.failed())
        system::removeFolder (path);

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
