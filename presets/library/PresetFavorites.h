#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace vl
{
/** The user's favourite presets: paths relative to the presets folder, in the order they were
    marked, kept in "favorites.xml" in the presets folder:

        <Favorites version="1.0"><Favorite path="User/Bright.vlpreset"/></Favorites>

    Entries are held in their plain form (normalisedRelativePath: "./User//P3.vlpreset" and
    "User\\P3.vlpreset" are both "User/P3.vlpreset"), so that each preset is one entry whichever
    way the file wrote it. An entry names a preset by its relative path alone: a link of the
    user's on the way is followed wherever it leads.

    The file is the reference, shared by every instance on the library, in this process or
    another: the list follows it at every load, and each change reads the file again, changes
    its one entry and writes it back, holding an advisory lock (flock on ".favorites.lock"
    beside it) for that short while, so no instance writes over another's stars. Message
    thread only (any thread for separate objects). */
class PresetFavorites
{
public:
    explicit PresetFavorites (const juce::File& presetsFolder);

    /** Replaces the list with the file's entries (tags ignoring case, non-empty "path"s in
        their plain form, in order, duplicates kept), then prunes. A missing file, or one that
        is not XML or not a "Favorites" document, gives an empty list and is left as it is. */
    void loadFavorites();

    /** Writes the list whole to the file, under the lock (what another instance starred since
        this one loaded is lost: changes go through toggleFavorite). A file there that cannot
        be read as favourites is first kept beside it as "favorites-unreadable.xml" (or
        "favorites-unreadable(2).xml", ..., whichever is free), never written over; when it
        cannot be kept, nothing is written. False when the list was not written. */
    bool saveFavorites() const;

    /** Drops the entries that isStale finds; when any were dropped, drops the stale entries
        of the file as it is now and writes it again, when the lock is free at once (else a
        later load does). */
    void pruneFavorites();

    /** Adds the preset (its path relative to the presets folder) at the end of the file's
        list, or removes every entry equal to it when the file holds it, and writes the file;
        the list becomes the file's. A file that is not a preset below the presets folder is
        left alone (false). A file that cannot be locked within 100 ms or written stays as it
        was, and the list becomes what it holds (false). */
    bool toggleFavorite (const juce::File& presetFile);

    /** True for an entry that pruning drops: refused (see favoriteFile's paths), or naming
        no preset where nothing on its way is away: its file or a folder above it was deleted
        or moved, or it names a folder or another kind of file. An entry below a link whose
        target is missing (a drive not mounted) stays, not shown, for when it is back. */
    bool isStale (const juce::String& entry) const;

    /** True when the file's relative path is in the list (compared case-sensitively). */
    bool isFavorite (const juce::File& presetFile) const;

    /** The preset file an entry names, or an empty file when the entry is absolute, holds
        "..", lacks the ".vlpreset" extension, or names no regular file (links followed). */
    juce::File favoriteFile (const juce::String& entry) const;

    /** The entries of a favourites file in their plain form, or nothing when it is missing,
        not XML to the strict reader, or not a "Favorites" document. */
    static std::optional<juce::StringArray> readFavoritesFile (const juce::File& file);

    const juce::File presetsFolder;
    const juce::File favoritesFile;   ///< "favorites.xml" in the presets folder
    const juce::File lockFile;        ///< ".favorites.lock" in the presets folder
    juce::StringArray favorites;

private:
    juce::String entryFor (const juce::File& presetFile) const;
    bool writeEntries (const juce::StringArray& entries) const;
};
} // namespace vl
