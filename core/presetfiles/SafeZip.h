#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace vl
{
/** Limits and choices for extractZipSafely. */
struct SafeZipOptions
{
    /** Largest uncompressed size of one entry, as declared and as actually read. */
    juce::int64 maxEntryBytes = 16 * 1024 * 1024;

    /** Largest uncompressed size of all entries together. */
    juce::int64 maxTotalBytes = 256 * 1024 * 1024;

    /** Largest number of entries an archive may have. */
    int maxEntries = 10000;

    /** Asked for every file that would replace an existing one (its path relative to the
        target, with "/" separators); false keeps the existing file. Empty: replace all. */
    std::function<bool (const juce::String& relativePath)> mayReplace;

    /** Asked for every entry that passed the checks (its path relative to the target, "/"
        separators, a folder without its trailing "/"): false leaves the entry out. Empty:
        unpack all. */
    std::function<bool (const juce::String& relativePath, bool isFolder)> include;

    /** Asked before each entry is unpacked and before each is moved into place: true ends the
        extraction as a failure (what was installed stays, the staging folder goes). Empty:
        never stop. May be called on any thread. */
    std::function<bool()> shouldStop;
};

/** What extractZipSafely did. */
struct SafeZipResult
{
    juce::Result result = juce::Result::ok();   ///< the first failure, if any
    int entriesInstalled = 0;                   ///< entries before the failure (all on success)
    juce::Array<juce::File> installedFiles;     ///< files written into the target, in order
};

/** The one way every zip archive is unpacked (factory presets, imports).

    Entries are taken in the archive's order. Each must be a plain file or folder whose path is
    relative, holds no "..", resolves inside the target (vl::resolveInsideFolder) and stays
    within the size limits; links are refused. Entries are unpacked into a hidden staging
    folder inside the target and then moved into place, so a refused or broken entry never
    leaves a half-written file. Extraction stops at the first failing entry; the entries before
    it are installed. Existing files are replaced unless the options' mayReplace says no.
    Each file written carries its entry's time, as with the framework's own extraction. The
    time taken grows with the number of entries, not with its square. */
SafeZipResult extractZipSafely (juce::ZipFile& archive, const juce::File& target, const SafeZipOptions& options = {});

/** Opens an archive file and unpacks it with extractZipSafely. Only a regular file (a link to
    one counts) no larger than the options' maxTotalBytes is opened; anything else fails before
    anything is written. */
SafeZipResult extractZipFileSafely (const juce::File& archiveFile, const juce::File& target,
                                    const SafeZipOptions& options = {});
} // namespace vl
