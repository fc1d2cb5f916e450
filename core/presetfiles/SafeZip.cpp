#include "core/presetfiles/SafeZip.h"

#include "core/presetfiles/PathSafety.h"
#include "core/state/AtomicFileWrite.h"
#include "core/state/Leftovers.h"
#include "core/state/SafeFileRead.h"
#include "core/state/SafeXml.h"
#include "core/state/StagingFolder.h"
#include "platform/system/SystemFiles.h"

#include <set>

namespace vl
{
namespace
{
struct StagedEntry
{
    bool included = true; // false: left out by the options' include
    juce::String relativePath;
    juce::File staged;   // empty for a folder entry
    juce::Time fileTime; // the entry's time in the archive
};

juce::Result refused (const juce::String& entryName, const juce::String& why)
{
    return juce::Result::fail ("Zip entry \"" + entryName + "\" refused: " + why);
}

/** Copies the entry's data into the staging file, counting what is really read: the sizes in
    an archive's directory may lie. */
juce::Result copyEntry (juce::InputStream& in, const juce::File& destination, juce::int64 entryLimit,
                        juce::int64& totalLeft, const juce::String& entryName)
{
    auto refusal = juce::Result::ok();
    juce::int64 written = 0;

    const auto copied = writeNewFile (destination, [&] (juce::OutputStream& out)
    {
        juce::HeapBlock<char> buffer (65536);

        for (;;)
        {
            const auto got = in.read (buffer, 65536);

            if (got < 0)
                refusal = juce::Result::fail ("Zip entry \"" + entryName + "\" could not be read");
            else if (written + got > entryLimit || written + got > totalLeft)
                refusal = refused (entryName, "too large");

            if (got <= 0 || refusal.failed())
                return refusal.wasOk();

            written += got;

            if (! out.write (buffer, (size_t) got))
                return false;
        }
    });

    if (refusal.failed())
        return refusal;

    if (copied.failed())
        return copied;

    totalLeft -= written;
    return juce::Result::ok();
}

juce::Result stopped()
{
    return juce::Result::fail ("Zip extraction stopped");
}

bool shouldStop (const SafeZipOptions& options)
{
    return options.shouldStop && options.shouldStop();
}

juce::Result stageEntry (juce::ZipFile& archive, int index, const InsideFolder& target, const juce::File& staging,
                         const SafeZipOptions& options, juce::int64& totalLeft, StagedEntry& staged)
{
    const auto* entry = archive.getEntry (index);
    const auto name = entry->filename;

    // Before anything reads the name; the message gives the entry's number instead.
    if (! isValidUtf8 (name))
        return juce::Result::fail ("Zip entry " + juce::String (index + 1) + " refused: its name is not UTF-8 text");

    const auto path = name.replaceCharacter ('\\', '/');

    if (name.isEmpty())
        return refused (name, "no name");

    if (entry->isSymbolicLink)
        return refused (name, "links are not unpacked");

    // An archive's separator is '/': a backslash is one only to Windows, a name elsewhere.
    if (name.containsChar ('\\'))
        return refused (name, "a backslash in its name");

    const auto destination = target.resolve (path);

    if (destination == juce::File())
        return refused (name, "outside the target folder");

    // In its plain form ("./A//b" is "A/b"), so that mayReplace sees the path it will write.
    staged.relativePath = normalisedRelativePath (path);
    staged.fileTime = entry->fileTime;

    const auto isFolder = path.endsWithChar ('/');

    if (! isFolder && (entry->uncompressedSize > options.maxEntryBytes || entry->uncompressedSize > totalLeft))
        return refused (name, "too large");

    staged.included = ! options.include || options.include (staged.relativePath, isFolder);

    if (isFolder || ! staged.included)
        return juce::Result::ok();

    std::unique_ptr<juce::InputStream> in (archive.createStreamForEntry (index));

    if (in == nullptr)
        return juce::Result::fail ("Zip entry \"" + name + "\" could not be opened");

    // The staging folder was made empty for this extraction: the entry's number is a free name.
    staged.staged = childFile (staging, juce::String (index) + ".tmp");
    return copyEntry (*in, staged.staged, options.maxEntryBytes, totalLeft, name);
}

/** Moves one staged entry to its place in the target. */
juce::Result install (const StagedEntry& entry, const InsideFolder& target, const SafeZipOptions& options,
                      SafeZipResult& outcome, std::set<juce::String>& madeFolders)
{
    // Checked again: folders made by earlier entries (or by someone else) may have changed
    // what the path resolves to.
    const auto destination = target.resolve (entry.relativePath);

    if (destination == juce::File())
        return refused (entry.relativePath, "outside the target folder");

    if (entry.staged == juce::File())
    {
        if (destination.isDirectory())
            return juce::Result::ok();

        madeFolders.insert (destination.getFullPathName());
        return destination.createDirectory();
    }

    if (destination.isSymbolicLink() || destination.isDirectory())
        return refused (entry.relativePath, "a folder or link is in the way");

    if (destination.existsAsFile() && options.mayReplace && ! options.mayReplace (entry.relativePath))
        return juce::Result::ok();

    const auto folderMade = destination.getParentDirectory().createDirectory();

    if (folderMade.failed())
        return folderMade;

    // Renamed over a file it replaces: the old one stays until the new one is in place.
    if (system::renameReplacing (entry.staged.getFullPathName(), destination.getFullPathName()) != 0)
        return juce::Result::fail ("Could not write " + destination.getFullPathName());

    // As the framework's own extraction does: the file carries the time of its entry.
    system::setModificationTime (destination.getFullPathName(), entry.fileTime.toMilliseconds());
    outcome.installedFiles.add (destination);
    return juce::Result::ok();
}
/** The top-level names an archive's entries would take in the target, which the staging
    folder must not take: an archive may hold a ".unpacking" of its own. */
std::set<juce::String> topLevelNamesOf (juce::ZipFile& archive, const InsideFolder& inside)
{
    std::set<juce::String> names;

    for (int i = 0; i < archive.getNumEntries(); ++i)
    {
        const auto& name = archive.getEntry (i)->filename;

        if (! isValidUtf8 (name))
            continue;

        if (inside.resolve (name.replaceCharacter ('\\', '/')) != juce::File())
            names.insert (normalisedRelativePath (name).upToFirstOccurrenceOf ("/", false, false));
    }

    return names;
}

/** Syncs the folders that received the installed files and the folders made, so that the
    renames and the folders made survive a power cut. The first failure, if any. */
juce::Result syncReceivingFolders (const juce::File& target, const SafeZipResult& outcome,
                                   const std::set<juce::String>& madeFolders)
{
    juce::Array<juce::File> received (outcome.installedFiles);

    for (const auto& folder : madeFolders)
        received.add (juce::File (folder));

    return syncFoldersDownTo (target, received);
}
} // namespace

SafeZipResult extractZipSafely (juce::ZipFile& archive, const juce::File& target, const SafeZipOptions& options)
{
    SafeZipResult outcome;

    if (archive.getNumEntries() > options.maxEntries)
    {
        outcome.result = juce::Result::fail ("Zip archive refused: too many entries");
        return outcome;
    }

    if (const auto made = makeFoldersDurably (target); made.failed())
    {
        outcome.result = made;
        return outcome;
    }

    const InsideFolder inside (target);
    const auto topLevelNames = topLevelNamesOf (archive, inside);

    // What an extraction that died here left, unless it is still going on elsewhere, or is a
    // folder of this archive's own that an earlier pass over it installed.
    removeAbandonedIn (target, [&topLevelNames] (const juce::String& name)
                       { return isStagingFolderName (name) && topLevelNames.count (name) == 0; });
    const StagingFolder stage (target, ".unpacking", [&topLevelNames] (const juce::String& name)
                               { return topLevelNames.count (name) > 0; });
    const auto& staging = stage.getFolder();

    if (! stage.isValid())
    {
        outcome.result = juce::Result::fail ("Could not make a folder in " + target.getFullPathName());
        return outcome;
    }

    juce::Array<StagedEntry> staged;
    std::set<juce::String> madeFolders;
    auto totalLeft = options.maxTotalBytes;
    auto stopAsked = false;

    for (int i = 0; i < archive.getNumEntries(); ++i)
    {
        if (shouldStop (options))
        {
            stopAsked = true;
            outcome.result = stopped();
            break;
        }

        StagedEntry entry;
        outcome.result = stageEntry (archive, i, inside, staging, options, totalLeft, entry);

        if (outcome.result.failed())
            break;

        if (entry.included)
            staged.add (entry);
    }

    // Every staged file on the disk before the first is moved into place, so that a file that
    // was installed is whole after a power cut; one that cannot be synced installs nothing.
    juce::Array<juce::File> stagedFiles;

    for (const auto& entry : staged)
        if (entry.staged != juce::File())
            stagedFiles.add (entry.staged);

    if (const auto synced = stopAsked ? juce::Result::ok() : syncFiles (stagedFiles); synced.failed())
    {
        if (outcome.result.wasOk())
            outcome.result = synced;

        staged.clear();
    }

    for (const auto& entry : staged)
    {
        if (stopAsked || shouldStop (options))
        {
            outcome.result = stopped();
            break;
        }

        const auto installed = install (entry, inside, options, outcome, madeFolders);

        if (installed.failed())
        {
            outcome.result = installed;
            break;
        }

        ++outcome.entriesInstalled;
    }

    staging.deleteRecursively();

    if (const auto synced = syncReceivingFolders (target, outcome, madeFolders); synced.failed() && outcome.result.wasOk())
        outcome.result = synced;

    return outcome;
}

SafeZipResult extractZipFileSafely (const juce::File& archiveFile, const juce::File& target, const SafeZipOptions& options)
{
    SafeZipResult outcome;

    // Checked before the file is opened: opening a FIFO would wait for a writer.
    if (! isRegularFile (archiveFile))
    {
        outcome.result = juce::Result::fail ("Zip archive refused: not a regular file");
        return outcome;
    }

    if (archiveFile.getSize() > options.maxTotalBytes)
    {
        outcome.result = juce::Result::fail ("Zip archive refused: too large");
        return outcome;
    }

    auto stream = std::make_unique<juce::FileInputStream> (archiveFile);

    if (! stream->openedOk())
    {
        outcome.result = juce::Result::fail ("Zip archive could not be opened");
        return outcome;
    }

    juce::ZipFile archive (stream.release(), true);
    return extractZipSafely (archive, target, options);
}
} // namespace vl
