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
    user's on the way is followed wherever it leads. The file is the reference: the list
    follows it at every load. Message thread only. */
class PresetFavorites
{
public:
    explicit PresetFavorites (const juce::File& presetsFolder);

    /** Replaces the list with the file's entries (tags ignoring case, non-empty "path"s in
        their plain form, in order, duplicates kept), then prunes. A missing file, or one that
        is not XML or not a "Favorites" document, gives an empty list and is left as it is. */
    void loadFavorites();

    /** Writes the list to the file. A file there that cannot be read as favourites is first
        kept beside it as "favorites-unreadable.xml" (or "favorites-unreadable(2).xml", ...,
        whichever is free), never written over; when it cannot be kept, nothing is written.
        False when the list was not written. */
    bool saveFavorites() const;

    /** Keeps the entries that name a preset file (favoriteFile); when any were dropped, writes
        the file again without them. */
    void pruneFavorites();

    /** Adds the preset (its path relative to the presets folder) at the end of the list, or
        removes every entry equal to it, then saves. A file that is not a preset below the
        presets folder is left alone, and a list that cannot be saved stays as it was (false). */
    bool toggleFavorite (const juce::File& presetFile);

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
    juce::StringArray favorites;

private:
    juce::String entryFor (const juce::File& presetFile) const;
};
} // namespace vl
