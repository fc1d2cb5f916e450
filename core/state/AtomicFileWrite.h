#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace vl
{
/** Writing a file whole or not at all, for every file the library writes (presets, favourites,
    the preset cache, the globals file, exports). The content goes to a new hidden file in the
    target's own folder, locked (flock) while it is written so that no cleaner takes it for a
    crashed write's leftover (Leftovers.h); every write, the sync of the file to the disk and
    the final size are checked, and only then is the file renamed over the target and the
    folder synced too, so that what was reported written survives a power cut. On any failure
    the temporary file is removed and the target is left as it was.

    A target that is a link is written where the link leads (the link stays a link). A file
    that is replaced keeps its permission bits, and its owner where this process may give it;
    one this process could not open for writing, or whose mode gives no one write permission
    (root too is refused a read-only file), is refused and left as it is.

    The temporary file's path is the folder's full path joined with its name as text, never the
    framework's child-file or temporary-file rules: those read a name starting with '~' as a
    home folder, which lands the file in the working directory. */

/** Writes the content into the stream it is given; false to give up. Failed writes need not
    be reported: the stream remembers them. */
using ContentWriter = std::function<bool (juce::OutputStream&)>;

/** The hidden temporary file a write of `target` goes through, with `tag` in its name:
    "<folder>/.<name>.<tag>.tmp". An empty File when the target is not a full path. */
juce::File temporaryFileBeside (const juce::File& target, const juce::String& tag);

/** Replaces (or creates) `target` with what `write` writes, as described above. Fails when the
    target's folder does not exist, the target is a folder, a link that leads to no file, some
    other kind of entry, or read-only; also when the folder cannot be synced after the rename
    (the new content is then in place, but may not outlive a power cut). */
juce::Result replaceFileAtomically (const juce::File& target, const ContentWriter& write);

/** Syncs a folder after an entry in it was renamed, made or removed, so that the change
    survives a power cut. */
juce::Result syncFolder (const juce::File& folder);

/** Syncs every folder on the way from `root` down to each of `entries` (files or folders
    renamed or made below it), each once, so that those entries survive a power cut. The first
    failure, if any; every folder is tried. */
juce::Result syncFoldersDownTo (const juce::File& root, const juce::Array<juce::File>& entries);

/** Makes `file`, which must not exist yet, with what `write` writes, every write and the final
    size checked; on any failure it is removed again. Not synced: for files that are renamed
    into place later, after one syncFiles for all of them. */
juce::Result writeNewFile (const juce::File& file, const ContentWriter& write);

/** Syncs files to the disk before they are renamed into place (their folders are synced after
    that), several at once: the file system then commits them together, much sooner than one
    after the other. The first failure, if any; every file is tried. */
juce::Result syncFiles (const juce::Array<juce::File>& files);

/** Makes one folder whose parent exists and syncs the parent, so that the folder survives a
    power cut; when the parent cannot be synced the folder is removed again. */
juce::Result makeFolderDurably (const juce::File& folder);

/** Makes `folder` and every missing folder above it, the highest first, each with
    makeFolderDurably. A folder that someone else makes at the same moment counts as made. */
juce::Result makeFoldersDurably (const juce::File& folder);

/** replaceFileAtomically with the UTF-8 bytes of `text`. */
juce::Result replaceFileWithText (const juce::File& target, const juce::String& text);

/** replaceFileAtomically with a byte-for-byte copy of `source`, which must be a regular file
    whose size does not change while it is copied. */
juce::Result replaceFileWithCopy (const juce::File& target, const juce::File& source);
} // namespace vl
