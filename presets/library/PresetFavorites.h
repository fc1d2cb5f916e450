#pragma once

#include <juce_core/juce_core.h>

namespace vl
{
/** The user's favourite presets: paths relative to the presets folder, in the order they were
    marked, kept in "favorites.xml" in the presets folder:

        <Favorites version="1.0"><Favorite path="User/Bright.vlpreset"/></Favorites>

    The file is the reference: the list follows it at every load. Message thread only. */
class PresetFavorites
{
public:
    explicit PresetFavorites (const juce::File& presetsFolder);

    /** Replaces the list with the file's entries (tags ignoring case, non-empty "path"s, in
        order, duplicates kept), then prunes. A missing file, or one that is not XML or not a
        "Favorites" document, gives an empty list and is left as it is. */
    void loadFavorites();

    /** Writes the list to the file. False when it could not be written. */
    bool saveFavorites() const;

    /** Keeps the entries that name a preset file (favoriteFile); when any were dropped, writes
        the file again without them. */
    void pruneFavorites();

    /** Adds the preset (its path relative to the presets folder) at the end of the list, or
        removes every entry equal to it, then saves. A file that is not a preset inside the
        presets folder is left alone (false). */
    bool toggleFavorite (const juce::File& presetFile);

    /** True when the file's relative path is in the list (compared case-sensitively). */
    bool isFavorite (const juce::File& presetFile) const;

    /** The preset file an entry names, or an empty file when the entry is absolute, holds
        "..", resolves outside the presets folder (links included), lacks the ".vlpreset"
        extension, or names no regular file (a link is none). */
    juce::File favoriteFile (const juce::String& entry) const;

    const juce::File presetsFolder;
    const juce::File favoritesFile;   ///< "favorites.xml" in the presets folder
    juce::StringArray favorites;
};
} // namespace vl
